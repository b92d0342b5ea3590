#pragma once
// Where the keyboard is, as the window system says. Qt may not know: it passes a window's news
// of the keyboard on to a modal window over it, and when that closes before the window manager
// acted on it, the keyboard stays where it was and no news of it comes again, so Qt holds no
// window active while the keyboard is in one. And when a window that had it closes, the X server
// hands it to no window until the window manager chooses one, which it may never do.
class QWindow;

namespace quillet::platform
{

struct KeyboardPlace {
    // The program's top-level window that has it (shown, or closing as it is asked).
    QWindow *window = nullptr;
    // No program's window has it: none, the root window, or the window manager's own.
    bool inNoWindow = false;
};

// Off X11, or where the server does not answer, the place is unknown: no window of the program,
// and not in no window either.
KeyboardPlace keyboardPlace();

} // namespace quillet::platform
