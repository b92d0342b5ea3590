#pragma once
// The program-wide acts of the shell: showing the main window after a login and ending the
// program. The program's start names the main window; tests put a hook in place of the end.
#include <functional>

class QWidget;

namespace quillet::shell
{

// The window a successful login shows (the program's main window); null until the start sets it.
void setMainWindow(QWidget *window);
QWidget *mainWindow();
// Shows and raises the main window, when there is one.
void showMainWindow();

// Ends the program: every event loop returns, and windows shown afterwards close at once.
void terminateApplication();
// True once terminateApplication was called in this run (or since resetTermination).
bool applicationTerminated();

// Replaces what terminateApplication does (tests record the call instead of quitting); an empty
// hook restores the real end. Returns the hook that was in place.
using TerminateHook = std::function<void()>;
TerminateHook setTerminateHook(TerminateHook hook);
void resetTermination();

} // namespace quillet::shell
