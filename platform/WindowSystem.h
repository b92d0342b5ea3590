#pragma once
// What the window system itself says of a window, for where Qt's own idea can lag behind it.
#include <QPoint>
#include <optional>

class QWindow;

namespace quillet::platform
{

// The top-left of the window's contents on the screen, as the display server has it now (a
// round trip to it). nullopt where it cannot be asked: another platform than X11, or a window
// that has no native window yet.
std::optional<QPoint> windowSystemOrigin(const QWindow &window);

} // namespace quillet::platform
