#pragma once
// Where windows stand: the centring every window of ours uses, and what the window system itself
// says of a window where Qt's own idea can lag behind it or is not there yet.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWindow;

namespace quillet::platform
{

// Where to move() a window of `size` (without its frame) so that the window and its frame stand
// centred on `area` and, when `desk` is valid, inside it; a window larger than the desk keeps its
// top-left corner on it. `frameKnown`: Qt already knows the frame the window manager put around
// the window, so a position is the frame's; before that it is the window's own.
QPoint centredPosition(const QRect &area, const QRect &desk, const QSize &size,
                       const QMargins &frame, bool frameKnown);

// The top-left of the window's contents on the screen, as the display server has it now (a
// round trip to it). nullopt where it cannot be asked: another platform than X11, or a window
// that has no native window yet.
std::optional<QPoint> windowSystemOrigin(const QWindow &window);

// The frame the window manager will put around the window, asked of it before the window is
// shown (the window's native window must exist). nullopt where it cannot be asked: another
// platform than X11, a window manager that does not offer it, or no answer within a moment.
std::optional<QMargins> windowManagerFrame(const QWindow &window);

} // namespace quillet::platform
