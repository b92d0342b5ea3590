#pragma once
// Another program's window beside the program's own, as a person at a desk has one (xmessage,
// from x11-utils), and what the person does away from the program while it waits on the service:
// goes to that window, minimises the program, changes workspace or clicks the desktop.
#include "common/UiWait.h"
#include "common/X11Desk.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>

namespace quillet::test
{

// xmessage showing a line, without buttons (a click on it does not end it), at `at` (logical
// pixels); it ends with the object.
class OtherProgram
{
  public:
    explicit OtherProgram(X11Desk &desk, QPoint at) : desk_(desk)
    {
        static int shown = 0;
        title_ = QStringLiteral("quillet-other-program-%1-%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(++shown);
        const QPoint corner = X11Desk::onServer(at);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("xmessage"),
                       {QStringLiteral("-buttons"), QString(), QStringLiteral("-title"), title_,
                        QStringLiteral("-geometry"),
                        QStringLiteral("+%1+%2").arg(corner.x()).arg(corner.y()),
                        QStringLiteral("another program")});
    }
    ~OtherProgram()
    {
        process_.kill();
        process_.waitForFinished(kEventWaitMs);
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // Its window came and the window manager shows it; or why not, once it cannot come.
    ::testing::AssertionResult shown()
    {
        const bool ended = waitUntil([&] {
            if (process_.state() == QProcess::NotRunning)
                return true;
            if (!window_)
                window_ = desk_.windowNamed(title_);
            return window_ && desk_.wmState(window_) == 1 && desk_.viewable(window_);
        });
        if (process_.state() == QProcess::NotRunning)
            return ::testing::AssertionFailure()
                   << "xmessage ended (exit code " << process_.exitCode() << ", "
                   << process_.errorString().toStdString() << ") before its window was shown";
        if (!ended)
            return ::testing::AssertionFailure()
                   << "xmessage's window " << (window_ ? "was not shown" : "never came")
                   << " within " << kEventWaitMs / 1000 << " s";
        return ::testing::AssertionSuccess();
    }

    xcb_window_t window() const { return window_; }
    // Its middle, on the server.
    QPoint middle() const { return desk_.geometry(window_).center(); }

  private:
    X11Desk &desk_;
    QString title_;
    QProcess process_;
    xcb_window_t window_ = XCB_NONE;
};

// Where the person goes while the program waits on the service.
enum class Away {
    Stays,            // stays in the program
    ActivatesOther,   // activates the other program from a task bar or window list
    ClicksOther,      // clicks the other program's window
    MinimisesProgram, // minimises the program's window
    OtherWorkspace,   // changes to the second workspace
    ClicksDesktop,    // clicks the desktop's background
};

inline const char *nameOf(Away away)
{
    switch (away) {
    case Away::Stays:
        return "the user stays";
    case Away::ActivatesOther:
        return "another program activated";
    case Away::ClicksOther:
        return "another program clicked";
    case Away::MinimisesProgram:
        return "the program minimised";
    case Away::OtherWorkspace:
        return "another workspace";
    case Away::ClicksDesktop:
        return "the desktop clicked";
    }
    return "?";
}

// The person, on a connection of their own: a move may be made from another thread (the stand-in's,
// while the program's is held in the call), one at a time.
class Person
{
  public:
    // The marker a move sends to the root window once it is done, for those who listen there.
    static constexpr const char *kMovedMarker = "QUILLET_TEST_PERSON_MOVED";

    // `desktopSpot`: a point of the desktop's background, in logical pixels.
    Person(const OtherProgram &other, QPoint desktopSpot)
        : other_(other.window()), otherMiddle_(other.middle()),
          desktopSpot_(X11Desk::onServer(desktopSpot))
    {
    }

    bool available() const { return desk_.available(); }

    // Makes the move away from `program` (the program's outermost window) once `settled` holds
    // (the program is where the person expects it: asked again as the desktop changes, or on
    // nudge()), and returns once the window manager has done it. What went wrong, if anything,
    // is kept for `failure()`.
    void moveAway(Away away, xcb_window_t program, const std::function<bool()> &settled = {})
    {
        const std::lock_guard lock(mutex_);
        std::string wrong;
        desk_.watch(program);
        const auto waitFor = [&](const char *what, const std::function<bool()> &done) {
            if (!desk_.waitForChange(done, [this] { return stopped_.load(); }))
                wrong = std::string(nameOf(away)) +
                        (stopped_ ? ": stopped by the test's end"
                                  : std::string(": the window manager never ") + what);
        };
        if (settled)
            waitFor("let the program settle", settled);
        if (!wrong.empty()) {
            failure_ = wrong;
            return;
        }
        switch (away) {
        case Away::Stays:
            break;
        case Away::ActivatesOther:
            desk_.activate(other_);
            waitFor("gave the other program the keyboard",
                    [&] { return desk_.keyboardWithin(other_); });
            break;
        case Away::ClicksOther:
            desk_.movePointer(otherMiddle_);
            desk_.click(1);
            waitFor("gave the clicked program the keyboard",
                    [&] { return desk_.keyboardWithin(other_); });
            break;
        case Away::MinimisesProgram:
            desk_.minimise(program);
            waitFor("minimised the program and took the keyboard from it",
                    [&] { return desk_.wmState(program) == 3 && !keyboardInTheProgram(); });
            break;
        case Away::OtherWorkspace:
            desk_.showDesktop(1);
            waitFor("showed the second workspace and took the keyboard from the program", [&] {
                return desk_.desktop() == 1 && !desk_.viewable(program) && !keyboardInTheProgram();
            });
            break;
        case Away::ClicksDesktop:
            desk_.movePointer(desktopSpot_);
            desk_.click(1);
            break;
        }
        // It also handled what the move made it do (where the keyboard goes next).
        if (wrong.empty() &&
            !desk_.windowManagerCaughtUp(other_, kEventWaitMs, [this] { return stopped_.load(); }))
            wrong = std::string(nameOf(away)) + ": the window manager never caught up";
        placed_ = desk_.focus();
        failure_ = wrong;
        desk_.tellRoot(kMovedMarker, placed_);
    }

    // Back to the program: a click at `into` (a bare point of the program's window, on the
    // server) where it can be seen; else from the task bar, which shows its workspace and brings
    // it back from minimised.
    void comeBack(xcb_window_t program, QPoint into)
    {
        const std::lock_guard lock(mutex_);
        if (desk_.desktop() == 0 && desk_.viewable(program)) {
            desk_.movePointer(into);
            desk_.click(1);
            return;
        }
        if (desk_.desktop() != 0)
            desk_.showDesktop(0);
        desk_.activate(program);
    }

    // Where the move left the keyboard, as the X server said.
    xcb_window_t placed() const
    {
        const std::lock_guard lock(mutex_);
        return placed_;
    }
    std::string failure() const
    {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

    // On the program's thread, between moves.
    X11Desk &desk() { return desk_; }

    // What `settled` asks of the program may have changed.
    void nudge() const { desk_.wake(); }

    // A move under way and every later one ends at once (the test is ending).
    void stop()
    {
        stopped_ = true;
        desk_.wake();
    }

  private:
    // The keyboard is in a window of the program's (this process's) own.
    bool keyboardInTheProgram() const
    {
        const xcb_window_t focus = desk_.focus();
        return focus > 1 && desk_.processOf(focus) == pid_;
    }

    mutable std::mutex mutex_;
    std::atomic<bool> stopped_{false};
    X11Desk desk_{X11Desk::OwnConnection{}};
    const qint64 pid_ = QCoreApplication::applicationPid();
    xcb_window_t other_;
    QPoint otherMiddle_;
    QPoint desktopSpot_;
    xcb_window_t placed_ = XCB_NONE;
    std::string failure_;
};

} // namespace quillet::test
