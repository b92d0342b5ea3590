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
    // The window system said where it is (X11). Off X11, or where the server does not answer,
    // nothing below holds.
    bool known = false;
    // The program's top-level window that has it; null when it is elsewhere.
    QWindow *window = nullptr;
    // No program's window has it: none, the root window, or the window manager's own (where a
    // window manager keeps it when the user clicked the desktop).
    bool inNoWindow = false;
};

KeyboardPlace keyboardPlace();

// Gives the program's window the keyboard at once, as a program that has it may pass it between
// its windows (X11's SetInputFocus): a window about to close hands it on before it goes, so the
// window manager never has it to hand to another program. False where that cannot be done: off
// X11, the window not shown on the screen (minimised, on another workspace), or the server
// refused.
bool moveKeyboardTo(QWindow *window);

// The window, about to close while the keyboard is elsewhere, stands over no window of the
// program any more (X11's WM_TRANSIENT_FOR goes): a window manager that takes a closing window's
// owner to have the keyboard next (fluxbox) does not bring that owner back, from another
// workspace either. Qt names the owner again when it shows the window next. Off X11 it does
// nothing.
void letGoOfOwner(QWindow *window);

// While it lives, `arrived` is called with the window as the window system gives one of the
// program's top-level windows the keyboard, before Qt hears of it: Qt may never say so (it passes
// the keyboard on to a modal window over that one, or drops it where that window is not on the
// screen). Off X11 it never is.
class KeyboardArrivals
{
  public:
    explicit KeyboardArrivals(std::function<void(QWindow *)> arrived);
    ~KeyboardArrivals();
    KeyboardArrivals(const KeyboardArrivals &) = delete;
    KeyboardArrivals &operator=(const KeyboardArrivals &) = delete;

  private:
    class Filter;
    std::unique_ptr<Filter> filter_;
};

} // namespace quillet::platform
