#pragma once
// Waiting in the event loop for the user interface: for a condition, or for a modal window to
// act on from inside the event loop of whoever shows it.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <qtestsupport_widgets.h>

namespace quillet::test
{

// The limit of a wait that ends by an event. It costs nothing when the event comes, so it is
// minutes, for a machine busy with other work; only a test that fails ever reaches it.
constexpr int kEventWaitMs = 180'000;

// Runs the event loop until the condition holds or the time is up. The condition is asked once
// per turn, the last time after the last events were handled, and that answer is returned: a
// condition that held is never asked again (its answer could differ).
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = kEventWaitMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Waits until the window system exposed the shown widget's window. It ends early once the
// window is hidden or gone, when no exposure can come; a failure says which.
inline ::testing::AssertionResult waitUntilExposed(QWidget *widget, int timeoutMs = kEventWaitMs)
{
    const QPointer<QWidget> window = widget->window();
    const QString name = QString::fromLatin1(window->metaObject()->className()) +
                         QStringLiteral(" \"") + window->windowTitle() + QLatin1Char('"');
    const bool ended = waitUntil(
        [&] {
            return !window || !window->isVisible() ||
                   (window->windowHandle() && window->windowHandle()->isExposed());
        },
        timeoutMs);
    if (!window)
        return ::testing::AssertionFailure()
               << "the window " << name.toStdString() << " was deleted before it was exposed";
    if (!window->isVisible())
        return ::testing::AssertionFailure()
               << "the window " << name.toStdString() << " was hidden before it was exposed";
    if (!ended)
        return ::testing::AssertionFailure() << "the window " << name.toStdString()
                                             << " was not exposed within " << timeoutMs << " ms";
    return ::testing::AssertionSuccess();
}

// For a picture of a shown widget: waits until the window system exposed its window, then
// handles what showing it and the last changes posted (layouts, deferred updates).
inline ::testing::AssertionResult waitUntilShown(QWidget *widget, int timeoutMs = kEventWaitMs)
{
    ::testing::AssertionResult exposed = waitUntilExposed(widget, timeoutMs);
    if (!exposed)
        return exposed;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return exposed;
}

// Hides every modal window, the last shown first, which ends the event loop of whoever shows
// each, and goes on hiding those the program shows after until the test ends: a test that failed
// while acting on one must not leave it, or the next, waiting for a user.
inline void closeModalWindows()
{
    const auto hideAll = [] {
        for (int i = 0; i < 100; ++i) {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            modal->hide();
        }
    };
    hideAll();
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    auto *keeper = new QTimer;
    QObject::connect(keeper, &QTimer::timeout, [keeper, test, hideAll] {
        if (::testing::UnitTest::GetInstance()->current_test_info() != test) {
            keeper->stop();
            keeper->deleteLater();
            return;
        }
        hideAll();
    });
    keeper->start(5);
}

// The modal window of type T that is active and shown now, of those `which` holds of where
// given; null for none.
template <class T> T *activeModal(const std::function<bool(const T *)> &which)
{
    auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
    return w && w->isVisible() && (!which || which(w)) ? w : nullptr;
}

// Runs `act` on the modal window; where `act` fails the test, every modal window is closed.
template <class T> void actOnModal(const std::function<void(T *)> &act, T *window)
{
    act(window);
    if (::testing::Test::HasFatalFailure())
        closeModalWindows();
}

// Runs `act` on the next modal dialog of type T (of those `which` holds of, where given) as soon
// as it is the active modal window (from the event loop of whoever shows it). A dialog that
// never comes fails the test; where `act` fails it, every modal window is closed.
template <class T>
void whenModal(std::function<void(T *)> act, int timeoutMs = kEventWaitMs,
               std::function<bool(const T *)> which = {})
{
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, timeoutMs, which] {
        if (T *w = activeModal<T>(which)) {
            timer->stop();
            timer->deleteLater();
            actOnModal<T>(act, w);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " came up";
            // One that comes later has no one to answer it: it is closed, not waited on.
            closeModalWindows();
        }
    });
    timer->start(5);
}

// While it lives, runs `act` on the next modal window of type T (of those `which` holds of) as
// whenModal does; gone, it acts on none: a test that failed before the window came leaves
// nothing behind to act on the next test's windows.
template <class T> class OnTheNextModal
{
  public:
    explicit OnTheNextModal(std::function<void(T *)> act, std::function<bool(const T *)> which = {})
    {
        QObject::connect(&poll_, &QTimer::timeout,
                         [this, act = std::move(act), which = std::move(which)] {
                             T *window = activeModal<T>(which);
                             if (!window)
                                 return;
                             poll_.stop();
                             came_ = true;
                             actOnModal<T>(act, window);
                         });
        poll_.start(5);
    }

    // The window came (and was acted on).
    bool came() const { return came_; }

  private:
    QTimer poll_;
    bool came_ = false;
};

} // namespace quillet::test
