#pragma once
// Where windows stand: the centring every window of ours uses, what Qt believes of a window's
// place kept in step with the window system, and the frames the window manager puts around each
// kind of window, learned without ever waiting for it.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>

class QGuiApplication;
class QObject;
class QWindow;

namespace quillet::platform
{

// Where to move() a window of `size` (without its frame) so that the window and its frame stand
// centred on `area` and, when `desk` is valid, inside it; a window larger than the desk keeps its
// top-left corner on it. `frameKnown`: Qt already knows the frame the window manager put around
// the window, so a position is the frame's; before that it is the window's own.
QPoint centredPosition(const QRect &area, const QRect &desk, const QSize &size,
                       const QMargins &frame, bool frameKnown);

class WindowWatch;

// While it lives, Qt is told where the window manager put each top-level window once it is
// mapped (Qt can miss it), and the frames the window manager sets around the program's windows
// are kept, one per kind of window. Telling never moves a window, and nothing waits for the
// window manager. Each program makes one right after its application object; on platforms other
// than X11 it does nothing.
class WindowPlaces
{
  public:
    explicit WindowPlaces(QGuiApplication &app);
    ~WindowPlaces();
    WindowPlaces(const WindowPlaces &) = delete;
    WindowPlaces &operator=(const WindowPlaces &) = delete;

  private:
    std::unique_ptr<WindowWatch> watch_;
};

// The frame the window manager puts around windows of this one's kind (the same flags, and fixed
// or free in size), as it said for one of them; else that of a known kind alike in size; nullopt
// while no frame is known; none for a frameless window. It never waits: a kind not known yet is
// asked about here, and the answer is there for the next window of the kind. nullopt also without
// WindowPlaces or X11.
std::optional<QMargins> expectedFrame(const QWindow &window);

// Where the shown window stands, its frame aside. From its showing until the window manager has
// framed, placed and shown it, Qt may hold an interim place of it: meanwhile it is where Qt asked
// the window manager to put it, which the window manager keeps (where Qt left that to the window
// manager, Qt's interim place is all there is).
QRect intendedGeometry(const QWindow &window);

// Where the shown window stands with its frame: its intendedGeometry() within the frame Qt holds
// of it, or, where that is no frame a window manager puts around a window (Qt can read one while
// the window is still being framed), the one expected for its kind; no frame around a frameless
// window.
QRect intendedFrameGeometry(const QWindow &window);

// Where to move() a widget's window, `geometry` within the frame Qt holds of it (`frameGeometry`;
// Qt takes a position as that frame's), so that the window stands centred, frame and all, on
// `area` and inside `desk` as centredPosition() places it. Qt's frame is believed where it is one
// a window manager puts around a window; else the one expected for the window's kind is used.
QPoint centringMove(const QWindow &window, const QRect &geometry, const QRect &frameGeometry,
                    const QRect &area, const QRect &desk);

// Calls `then` from the event loop (never blocking it) once expectedFrame() knows the frame of
// `window` (its native window is made here), or after `limitMs`, or at once where the window
// manager cannot be asked; not at all once `context` is gone. For a program's first window, shown
// before any frame can be known otherwise.
void whenFrameKnown(QWindow &window, int limitMs, QObject *context, std::function<void()> then);

// Asks the window manager now, without waiting, what frame it puts around windows with these
// flags, fixed or free in size, so that the first such window already knows it. Does nothing
// without WindowPlaces, or where the window manager does not answer such questions.
void askFrameOfKind(Qt::WindowFlags flags, bool fixedSize);

} // namespace quillet::platform
