#pragma once
// The frames a window manager puts around windows, as the window placing counts them: which
// kinds of window share a frame, which frame to count around a window, and where a window goes to
// stand centred with it. Nothing here asks the window system, so it can be checked without one.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <Qt>
#include <optional>
#include <utility>
#include <vector>

class QWindow;

namespace quillet::platform
{

// What decides the frame a window manager puts around a window: the decorations and type Qt
// derives from the flags, and whether the window can be resized (a fixed one may lose a handle).
struct WindowKind {
    Qt::WindowFlags flags;
    bool fixedSize = false;
    bool operator==(const WindowKind &) const = default;

    // Window managers frame windows alike whatever their type and buttons: only a title bar
    // (none without one) and being fixed in size or not change the frame. openbox, fluxbox and
    // icewm all do so.
    bool framedAlike(const WindowKind &other) const;
};

WindowKind kindOf(const QWindow &window);

// A frame a window manager can have put around a window; not a leftover of one being built, where
// Qt read a frame smaller than the window or an outlandish one.
bool plausibleFrame(const QMargins &frame);

// The frame to count around a window: the one Qt holds, where it is one a window manager put
// around the window; else the one expected for the window's kind; none around a frameless window.
QMargins frameToCount(const QMargins &held, const std::optional<QMargins> &expected,
                      bool frameless);

// Where to move() a window at `geometry` within the frame Qt holds of it (`frameGeometry`; Qt
// takes a position as that frame's) so that it stands centred on `area`, inside `desk`, with the
// frame frameToCount() gives.
QPoint centringMove(const QRect &geometry, const QRect &frameGeometry,
                    const std::optional<QMargins> &expected, bool frameless, const QRect &area,
                    const QRect &desk);

// The frames said for kinds of window, the last word for each kind kept.
class FrameBook
{
  public:
    void learn(const WindowKind &kind, const QMargins &frame);
    // The frame of the kind is known: one was said for it or a kind framed alike, or it has none.
    bool knows(const WindowKind &kind) const;
    // The frame said for the kind; else one said for a kind framed alike; else, for a kind with a
    // title bar, one said for such a kind of the other size (a handle apart, the same frame).
    // None for a frameless window; nullopt while nothing fits.
    std::optional<QMargins> frameOf(const WindowKind &kind) const;

  private:
    std::vector<std::pair<WindowKind, QMargins>> frames_;
};

} // namespace quillet::platform
