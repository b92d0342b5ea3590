#pragma once
// The keyboard alike on every desktop, as a Windows user has it: what Enter presses, Tab in a
// multi-line field, and where the keyboard goes when a dialog or wait window closes.
#include "platform/KeyboardFocus.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QCoreApplication;
class QWidget;
class QWindow;

namespace quillet::ui
{

// Where the window system has the keyboard, and moving it to a window of the program.
struct KeyboardWindowSystem {
    std::function<platform::KeyboardPlace()> place = platform::keyboardPlace;
    std::function<bool(QWindow *)> moveTo = platform::moveKeyboardTo;
    // Calls the function with the window whenever the window system gives a window of the
    // program the keyboard or the user presses a key or button in one, as long as what it
    // returns lives; it returns true where it passed the keyboard on from the window itself.
    using Arrived = std::function<bool(QWindow *, platform::Arrival)>;
    std::function<std::unique_ptr<platform::KeyboardArrivals>(Arrived)> watchArrivals =
        [](Arrived arrived) {
            return std::make_unique<platform::KeyboardArrivals>(std::move(arrived));
        };
    std::function<void(QWindow *)> letGoOfOwner = platform::letGoOfOwner;
    std::function<void(QWindow *, bool)> askForAttention = platform::askForAttention;
};

// A program makes one with its application object; while it lives:
// - Enter (Return or the keypad's Enter) on a focused push button presses that button; anywhere
//   else it presses the default button the window's code named (setDefault), and nothing where
//   it named none. Qt makes no push button the default by itself (the first of a dialog, or the
//   one with the focus), and a tick box, radio button or group box never takes Enter (GNOME's
//   theme has them take it as Space). In an editable drop-down list Enter is what it is in a line
//   field; an open list still takes it to choose its item.
// - Tab and Shift+Tab move the focus on from a multi-line field; Ctrl+Tab types a tab there.
// - The keyboard goes back to the window under a dialog or wait window that closes only where the
//   program had it as it closed: in that window or one over it (a box). It is decided as the
//   window goes, from where the window system has the keyboard then (Qt's news of it may wait
//   behind work done in this thread), and handed over before the window goes, so the window
//   manager never hands it to another program in between; the window under gets it with the
//   focus where it had it. Where the window system gives a window under a modal one the keyboard
//   (a window manager's choice of the window to focus next, the user's click or window switcher),
//   it goes on to the modal window, as Qt would pass it, but as of the user's last event, so the
//   window system refuses it where the user went on since. Where
//   the user put it elsewhere meanwhile (another program, the desktop, the program minimised or on
//   another workspace), no window is asked for; a dialog, box or wait window that comes up
//   meanwhile stays off the screen until the user comes back to a window of the program, by the
//   window manager's doing or a key or button pressed in it (shown, Qt would ask the window
//   manager for a modal one, which gives it the keyboard, brings the program back from minimised
//   or changes workspace; a compositor that focuses every new window gives it the keyboard). The
//   program asks the desktop for the user's attention while it waits. A window manager passing
//   through the program's windows on its way elsewhere (Alt+Tab) is not the user coming back.
//   Windows of the program that are not Qt's (GTK's file chooser) are the program's.
// - A window Qt says lost the keyboard while the window system keeps it there is asked for
//   again.
// Off X11 the keyboard is not moved; where a window shows is decided by the compositor's word on
// Wayland (asked: Qt's comes late after the program's thread was busy), elsewhere by Qt's (no
// window of the program active: the user is elsewhere), and the keyboard is given back on the next
// turn of the event loop.
class KeyboardRules final : public QObject
{
  public:
    explicit KeyboardRules(QCoreApplication &app, KeyboardWindowSystem system = {});
    ~KeyboardRules() override;
    KeyboardRules(const KeyboardRules &) = delete;
    KeyboardRules &operator=(const KeyboardRules &) = delete;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    bool enter(QObject *watched, QEvent *event);
    bool controlTab(QObject *watched, QEvent *event);
    void shown(QWidget *window);
    bool elsewhere(const platform::KeyboardPlace &place) const;
    void hold(QWidget *window);
    void stopAskingForAttention();
    bool news(QWindow *window, platform::Arrival arrival);
    void keyboardArrived();
    bool keyboardArrivedIn(QWindow *window);
    void showHeld();
    void windowVisibilityChanged(bool visible);
    void closing(QWidget *window);
    void closedWithoutWindowSystem(QWidget *window);
    void giveKeyboardBack();
    void postCheckKeyboardLost();
    void checkKeyboardLost();

    QCoreApplication &app_;
    KeyboardWindowSystem system_;
    QPointer<QWidget> keyboard_;  // the window that has the keyboard, or had it as it closed
    QPointer<QWidget> owner_;     // gets the keyboard back on the next turn of the event loop
    QPointer<QWidget> lastShown_; // the window shown last
    QPointer<QWidget> decided_;   // closing, and decided as the window system said
    unsigned shownSince_ = 0;     // windows shown since owner_ was chosen
    bool handBackPosted_ = false;
    bool checkPosted_ = false;
    // Shown while the user was elsewhere: kept off the screen until they come back.
    std::vector<QPointer<QWidget>> held_;
    bool showHeldPosted_ = false;
    QPointer<QWidget> alerted_; // asked for the user's attention while windows are held
    bool hadKeyboard_ = false;  // a window of the program has had the keyboard
    // A window of the program that had it closed with no window under it to take it (the window
    // manager hands it on): the program's still, until a window of it has it.
    bool inFlight_ = false;
    std::unique_ptr<platform::KeyboardArrivals> arrivals_;
};

} // namespace quillet::ui
