#pragma once
// Which of the program's windows has the keyboard, as the window system says. Qt may not know:
// it passes a window's news of the keyboard on to a modal window over it, and when that closes
// before the window manager acted on it, the keyboard stays where it was and no news of it comes
// again, so Qt holds no window active while the keyboard is in one.
class QWindow;

namespace quillet::platform
{

// The program's shown top-level window that has the keyboard as the X server says; null when
// the keyboard is in another program's window or in none, or off X11.
QWindow *keyboardWindow();

} // namespace quillet::platform
