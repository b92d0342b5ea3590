#pragma once
// A box as the person at the desk meets it, on a display of the test's own (the xcb platform):
// on the screen, as the X server says, with the keyboard; or waiting off the screen while the
// program asks the desktop for the user's attention (common/WindowManagerRequests.h hears it ask).
// Programs that include this link xcb and xcb-xtest.
#include "common/UiWait.h"
#include "common/X11Desk.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace quillet::test
{

// Notes each message box that was kept off the screen as it came up (the program decided the
// user was elsewhere), with where the X server had the keyboard and the pointer as it came:
// looked at once the program handled its showing.
class BoxesKeptOffTheScreen : public QObject
{
  public:
    explicit BoxesKeptOffTheScreen(X11Desk &desk) : desk_(desk) { qApp->installEventFilter(this); }
    ~BoxesKeptOffTheScreen() override { qApp->removeEventFilter(this); }

    std::string texts; // of the boxes kept off the screen, in order

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (!box || event->type() != QEvent::Show || event->spontaneous())
            return false;
        const xcb_window_t focus = desk_.focus();
        std::ostringstream then;
        then << " (the keyboard in 0x" << std::hex << focus << ", " << desk_.holderOf(focus)
             << "; the pointer over " << desk_.holderOf(desk_.underThePointer()) << ")";
        QMetaObject::invokeMethod(
            this,
            [this, shown = QPointer<QMessageBox>(box), then = then.str()] {
                if (shown && shown->isVisible() && shown->testAttribute(Qt::WA_DontShowOnScreen))
                    texts += " \"" + shown->text().toStdString() + "\"" + then;
            },
            Qt::QueuedConnection);
        return false;
    }

  private:
    X11Desk &desk_;
};

// The box waits off the screen: Qt holds it shown (modal), the X server has not mapped it.
inline bool keptOffTheScreen(X11Desk &desk, QWidget *box)
{
    return box->isVisible() && box->testAttribute(Qt::WA_DontShowOnScreen) &&
           !desk.mapped(X11Desk::idOf(box));
}

// Waits until the box is on the screen with the keyboard: mapped and viewable as the X server
// says, the server's focus in it and Qt's active window. Ends at once when the box went, or waits
// off the screen once everything the server had was handled (only the person coming back brings
// it): by the program, and by the window manager where `windowManagerCaughtUp` is given (it
// returns once the window manager has handled everything sent to it before; a click it has still
// to act on may yet give the program the keyboard).
inline ::testing::AssertionResult
onTheScreenWithTheKeyboard(X11Desk &desk, QWidget *box,
                           const std::function<bool()> &windowManagerCaughtUp = {})
{
    const QPointer<QWidget> alive(box);
    const xcb_window_t id = X11Desk::idOf(box);
    const auto there = [&] {
        return alive && desk.viewable(id) && desk.keyboardWithin(id) &&
               QApplication::activeWindow() == alive;
    };
    // Kept once the program handled what the server sent it, and what the server sent it for the
    // requests it made meanwhile (Qt asks for the keyboard for a window clicked).
    const auto kept = [&] {
        for (int round = 0; round < 2; ++round) {
            if (!alive || !keptOffTheScreen(desk, alive))
                return false;
            if (windowManagerCaughtUp && !windowManagerCaughtUp())
                return false;
            desk.caughtUp(id);
            QCoreApplication::sendPostedEvents();
        }
        return alive && keptOffTheScreen(desk, alive);
    };
    bool keptOff = false;
    waitUntil([&] {
        keptOff = kept();
        return there() || !alive || !alive->isVisible() || keptOff;
    });
    if (there())
        return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << (!alive                ? "the box went"
            : !alive->isVisible() ? "the box was hidden"
            : keptOff             ? "the box waits off the screen, as if the user were elsewhere"
            : !desk.viewable(id)  ? "the box never came on the screen"
                                  : "the box never had the keyboard")
        << "; the X server's focus on 0x" << std::hex << desk.focus() << " ("
        << desk.holderOf(desk.focus()) << "), the box 0x" << id << std::dec
        << ", Qt's active window "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                         : "none");
    return ::testing::AssertionFailure() << out.str();
}

} // namespace quillet::test
