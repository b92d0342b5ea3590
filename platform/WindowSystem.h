#pragma once
// Where windows stand: what Qt believes of a window's place kept in step with the window system,
// and the frames the window manager puts around each kind of window, learned without ever waiting
// for it. Places and frames are in Qt's logical pixels, as exactly as the window system has them
// (see WindowFrames.h, which centres windows with them).
#include <QMargins>
#include <QRect>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>

class QGuiApplication;
class QObject;
class QWindow;

namespace quillet::platform
{

class WindowWatch;

// While it lives, Qt is told where the window manager put each top-level window once it is
// mapped (Qt can miss it), and the frames the window manager sets around the program's windows
// are kept, one per kind of window. Telling never moves a window, and nothing waits for the
// window manager. The size steps each window asks the window manager for start from nothing (Qt
// leaves their start below it on high-DPI screens). Each program makes one right after its
// application object; on platforms other than X11 it does nothing.
class WindowPlaces
{
  public:
    explicit WindowPlaces(QGuiApplication &app);
    ~WindowPlaces();
    WindowPlaces(const WindowPlaces &) = delete;
    WindowPlaces &operator=(const WindowPlaces &) = delete;

  private:
    std::unique_ptr<WindowWatch> watch_;
    std::unique_ptr<QObject> baseSizes_;
};

// The frame the window manager puts around windows of this one's kind (the same flags, and fixed
// or free in size), as it said for one of them; else that of a known kind alike in size; nullopt
// while no frame is known; none for a frameless window. It never waits: a kind not known yet is
// asked about here, and the answer is there for the next window of the kind. nullopt also without
// WindowPlaces or X11, but for a frameless window.
std::optional<QMarginsF> expectedFrame(const QWindow &window);

// Where the shown window stands with its frame. From its showing until the window manager has
// framed, placed and shown it, Qt may hold an interim place of it: meanwhile it is where Qt asked
// the window manager to put it, which the window manager keeps (where Qt left that to the window
// manager, Qt's interim place is all there is). Once it is shown, where the window system has it.
// The frame is the one frameToCount() gives.
QRectF intendedFrameGeometry(const QWindow &window);

// Calls `then` from the event loop (never blocking it) once expectedFrame() knows the frame of
// windows of the kind of `window`, or the window manager has shown it will not tell it (it takes
// requests in turn: one asked after the question was passed on, and no answer came), or after
// `limitMs` where the window manager does not get that far; at once where it cannot be asked; not
// at all once `context` is gone. For a program's first window, shown before any frame can be known
// otherwise.
void whenFrameSettled(const QWindow &window, int limitMs, QObject *context,
                      std::function<void()> then);

// Asks the window manager now, without waiting, what frame it puts around windows with these
// flags, fixed or free in size, so that the first such window already knows it. Does nothing
// without WindowPlaces, or where the window manager does not answer such questions.
void askFrameOfKind(Qt::WindowFlags flags, bool fixedSize);

} // namespace quillet::platform
