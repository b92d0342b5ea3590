#pragma once
// The frames a window manager puts around windows, as the window placing counts them: which
// kinds of window share a frame, which frame to count around a window, and where a window goes to
// stand centred with it. Nothing here asks the window system, so it can be checked without one.
//
// Places and frames are in Qt's logical pixels. A frame the window manager says is in device
// pixels and, on a screen of a fractional ratio or one of 2, is no whole number of logical ones:
// it is kept as it is (QMarginsF), and a place is rounded only once it is final.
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

    // No window manager puts a frame around it.
    bool frameless() const { return flags.testFlag(Qt::FramelessWindowHint); }

    // Window managers frame windows alike whatever their type and buttons: only a title bar
    // (none without one) and being fixed in size or not change the frame. openbox, fluxbox and
    // icewm all do so.
    bool framedAlike(const WindowKind &other) const;
};

WindowKind kindOf(const QWindow &window);

// A frame a window manager can have put around a window; not a leftover of one being built, where
// Qt read a frame smaller than the window or an outlandish one.
bool plausibleFrame(const QMargins &frame);

// The frame to count around a window, from the one Qt holds (`held`, rounded to whole logical
// pixels) and the one expected for its kind: none where the kind has none; Qt's where it is one a
// window manager put around the window, exactly as expected where that rounds to it; else the
// expected one.
QMarginsF frameToCount(const QMargins &held, const std::optional<QMarginsF> &expected);

// Where a window of `size` (without its frame) goes, its own corner, so that the window and
// `frame` around it stand centred on `area` and, when `desk` is valid, inside it; a window larger
// than the desk keeps its frame's corner on it. A half pixel left over goes towards the area's
// corner.
QPoint centredPosition(const QRectF &area, const QRectF &desk, const QSize &size,
                       const QMarginsF &frame);

// Where to move() a window at `geometry` within the frame Qt holds of it (`frameGeometry`; Qt
// takes a position as that frame's) so that it stands centred on `area`, inside `desk`, with the
// frame frameToCount() gives.
QPoint centringMove(const QRect &geometry, const QRect &frameGeometry,
                    const std::optional<QMarginsF> &expected, const QRectF &area,
                    const QRectF &desk);

// The frames said for kinds of window, the last word for each kind kept.
class FrameBook
{
  public:
    void learn(const WindowKind &kind, const QMarginsF &frame);
    // The frame of the kind is known: one was said for it or a kind framed alike, or it has none.
    bool knows(const WindowKind &kind) const;
    // The frame said for the kind; else one said for a kind framed alike; else, for a kind with a
    // title bar, one said for such a kind of the other size (a handle apart, the same frame).
    // None for a frameless window; nullopt while nothing fits.
    std::optional<QMarginsF> frameOf(const WindowKind &kind) const;

  private:
    std::vector<std::pair<WindowKind, QMarginsF>> frames_;
};

} // namespace quillet::platform
