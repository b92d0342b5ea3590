#pragma once
// Where the keyboard is, as the window system says, and passing it between the program's own
// windows. Qt may not know where it is: its news of the keyboard waits while the program is busy
// in its own thread, it passes a window's news on to a modal window over it, and when that closes
// before the window manager acted on it, no news of it comes again.
#include <functional>
#include <memory>

class QWindow;

namespace quillet::platform
{

struct KeyboardPlace {
    // The window system said where it is (X11). Off X11 `window` is Qt's word (its focus
    // window), or the compositor's (`asked`), and nothing else below holds.
    bool known = false;
    // The program's top-level window that has it; null when it is elsewhere.
    QWindow *window = nullptr;
    // No program's window has it: none, the root window, or the window manager's own (where a
    // window manager keeps it when the user clicked the desktop, or the frame it kept around a
    // window of the program that went with it). Where it follows the pointer: the pointer is
    // over the root or a window manager's frame, not a program's window.
    bool inNoWindow = false;
    // A window of the program that is not one of Qt's has it (GTK's file chooser, which Qt's GTK
    // theme shows in this process), or it is in no window right after such a window went with it.
    bool inOtherWindowOfTheProgram = false;
    // Off X11: Qt hears from a window system where the keyboard is (Wayland), not from a
    // platform of its own that has none (offscreen).
    bool qtHears = false;
    // Wayland: the compositor was asked, and `window` is its word now, not Qt's (which waits
    // behind whatever this thread was busy with).
    bool asked = false;
    // Asked: the window that had it went from the screen with it, and the compositor has given it
    // to no window of the program since (it may yet, or have given it to another program).
    bool wentWithIt = false;

    // A window of the program has it.
    bool program() const { return window || inOtherWindowOfTheProgram; }
};

// Where the keyboard is now. On X11, where the keyboard follows the pointer (no window manager
// gave it a window, or it went back to the root), the window under the pointer has it.
// On Wayland the compositor is asked, with a round trip, through a keyboard of the program's own,
// which it tells where the keyboard goes among the program's windows as it tells Qt's.
KeyboardPlace keyboardPlace();

// Gives the program's window the keyboard at once, as a program that has it may pass it between
// its windows (X11's SetInputFocus): a window about to close hands it on before it goes, so the
// window manager never has it to hand to another program. Stamped with the time of the last event
// the program had from the user, so that a window manager's later change for a click the user made
// since still wins. False where that cannot be done: off X11, the window not shown on the screen
// (minimised, on another workspace), or the server refused.
bool moveKeyboardTo(QWindow *window);

// The window, about to close while the keyboard is elsewhere, stands over no window of the
// program any more (X11's WM_TRANSIENT_FOR goes): a window manager that takes a closing window's
// owner to have the keyboard next (fluxbox) does not bring that owner back, from another
// workspace either. Qt names the owner again when it shows the window next. Off X11 it does
// nothing.
void letGoOfOwner(QWindow *window);

// Asks the desktop to show that the window wants the user (on X11 the window manager is asked for
// _NET_WM_STATE_DEMANDS_ATTENTION, also while Qt still holds the window active; on Wayland the
// compositor's request), as a program on Windows flashes its task bar button; or stops.
void askForAttention(QWindow *window, bool ask);

// What the window system says of the user and a window of the program.
enum class Arrival {
    Came,    // it has the keyboard now (the user came to it, or the program gave it)
    Passing, // it has it while another program holds the keyboard (a window switcher on its way)
    Pressed, // a key or button was pressed in it
};

// While it lives, `arrived` is called as the window system gives one of the program's windows the
// keyboard, or the user presses a key or button in one, before Qt hears of it: Qt may never say so
// (it passes the keyboard on to a modal window over that one, drops it where that window is not on
// the screen, and drops keys and clicks in a window under a modal one). The window is null for a
// window of the program that is not Qt's. Only news that still holds when it is read is told, and
// Qt is not told of a window that had the keyboard meanwhile and has it no more: it would ask the
// window manager for it (or for a modal window over it) after the user went on; nor of a window
// given it while another program holds the keyboard (Passing), until the user let go there. Off
// X11 it never is called.
class KeyboardArrivals
{
  public:
    // `arrived` returns true where the program itself passed the keyboard on from a window that
    // Came: Qt is not told of that window.
    explicit KeyboardArrivals(std::function<bool(QWindow *, Arrival)> arrived);
    ~KeyboardArrivals();
    KeyboardArrivals(const KeyboardArrivals &) = delete;
    KeyboardArrivals &operator=(const KeyboardArrivals &) = delete;

  private:
    class Filter;
    std::unique_ptr<Filter> filter_;
};

} // namespace quillet::platform
