#pragma once
// Making a windowed program's application object. Where Qt's windowing cannot reach a display
// (none named, as on a text console; one that is gone or refuses, as a stale DISPLAY over ssh; a
// Wayland display without its compositor), Qt prints lines of its own ("could not connect to
// display", "Reinstalling the application may fix this problem") and aborts. The programs say
// instead, in one line, that they need a desktop session, and end with a failure code.
//
// Some lines come from the system's libraries on stderr, not through Qt: libwayland's "error:
// XDG_RUNTIME_DIR is invalid or not set in the environment." is kept out by deciding before Qt
// starts; an X server's refusal ("Authorization required, but no authorization protocol
// specified", written by libxcb as it connects) still comes before the program's line.
#include <QStringList>
#include <memory>

namespace quillet::platform
{

// While it lives, what Qt logs is held back. Should Qt end the program (a fatal message) after
// it could not reach a display, this prints one line on stderr, "<program>: 无法连接显示器 <name>。
// 本程序需要桌面会话：请在桌面会话的终端中启动<hint>。" ("没有可用的显示器" where Qt named none),
// and ends the process with exit code 1: none of Qt's lines, no abort. Any other fatal message goes
// to the handler before, after the lines held so far, as if nothing watched. On its end the held
// lines go to the handler before, in order, and that handler is put back.
// One at a time, made by the thread that makes the application object.
class DisplayStartWatch
{
  public:
    DisplayStartWatch(const char *program, const char *hint);
    ~DisplayStartWatch();
    DisplayStartWatch(const DisplayStartWatch &) = delete;
    DisplayStartWatch &operator=(const DisplayStartWatch &) = delete;
};

// Whether the environment and the arguments (-platform) leave Qt a display to try: false only
// where none of the displays of the platforms it would try can be reached (no DISPLAY, and no
// Wayland display that libwayland can find without XDG_RUNTIME_DIR). Then *named gets the
// displays that were named (none where nothing was).
bool environmentLeavesADisplay(int argc, char **argv, QStringList *named);

// Where the environment leaves no display, prints the watch's line and ends the process with
// exit code 1, before Qt is started. Else returns.
void endIfNoDisplayCanBeReached(int argc, char **argv, const char *program, const char *hint);

// The program's application object (a QApplication, or a class derived from it taking the same
// arguments), made under a DisplayStartWatch once the environment leaves a display to try.
template <class App>
std::unique_ptr<App> makeDesktopApplication(int &argc, char **argv, const char *program,
                                            const char *hint = "")
{
    endIfNoDisplayCanBeReached(argc, argv, program, hint);
    const DisplayStartWatch watch(program, hint);
    return std::make_unique<App>(argc, argv);
}

} // namespace quillet::platform
