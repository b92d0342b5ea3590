#include "platform/WindowFrames.h"

#include <QWindow>
#include <algorithm>
#include <cmath>

namespace quillet::platform
{

namespace
{

// As Qt asks the window manager for decorations: none for a frameless window, all unless the
// flags customise them, else a title bar where they ask for one.
bool titled(const WindowKind &kind)
{
    if (kind.frameless())
        return false;
    return !kind.flags.testFlag(Qt::CustomizeWindowHint) ||
           kind.flags.testFlag(Qt::WindowTitleHint);
}

// To the nearest whole pixel; a half goes towards `towards`.
int nearest(qreal v, qreal towards)
{
    const qreal down = std::floor(v);
    if (v - down != 0.5)
        return static_cast<int>(std::floor(v + 0.5));
    return static_cast<int>(towards < v ? down : down + 1);
}

} // namespace

bool WindowKind::framedAlike(const WindowKind &other) const
{
    return titled(*this) == titled(other) && fixedSize == other.fixedSize;
}

WindowKind kindOf(const QWindow &window)
{
    return {window.flags(), window.minimumSize() == window.maximumSize()};
}

bool plausibleFrame(const QMargins &frame)
{
    return frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0 &&
           std::max({frame.left(), frame.top(), frame.right(), frame.bottom()}) < 256;
}

QMarginsF frameToCount(const QMargins &held, const std::optional<QMarginsF> &expected)
{
    // Whatever Qt read around a window of a kind without a frame, it was while the window was
    // being put in place. No frame at all is what Qt holds before the window manager framed it.
    if ((expected && expected->isNull()) || held.isNull() || !plausibleFrame(held))
        return expected.value_or(QMarginsF());
    // Qt rounds the frame it read to whole logical pixels.
    if (expected && expected->toMargins() == held)
        return *expected;
    return held.toMarginsF();
}

QPoint centredPosition(const QRectF &area, const QRectF &desk, const QSize &size,
                       const QMarginsF &frame)
{
    const qreal width = size.width() + frame.left() + frame.right();
    const qreal height = size.height() + frame.top() + frame.bottom();
    qreal x = area.x() + (area.width() - width) / 2;
    qreal y = area.y() + (area.height() - height) / 2;
    if (desk.isValid()) {
        x = std::max(desk.left(), std::min(x, desk.right() - width));
        y = std::max(desk.top(), std::min(y, desk.bottom() - height));
    }
    // A half pixel left over goes towards the area's corner, the frame's corner on it.
    return {nearest(x + frame.left(), area.x() + frame.left()),
            nearest(y + frame.top(), area.y() + frame.top())};
}

QPoint centringMove(const QRect &geometry, const QRect &frameGeometry,
                    const std::optional<QMarginsF> &expected, const QRectF &area,
                    const QRectF &desk)
{
    const QMargins held(
        geometry.left() - frameGeometry.left(), geometry.top() - frameGeometry.top(),
        frameGeometry.right() - geometry.right(), frameGeometry.bottom() - geometry.bottom());
    // Qt takes the position as that of the frame it holds.
    return centredPosition(area, desk, geometry.size(), frameToCount(held, expected)) -
           QPoint(held.left(), held.top());
}

void FrameBook::learn(const WindowKind &kind, const QMarginsF &frame)
{
    const auto it = std::find_if(frames_.begin(), frames_.end(),
                                 [&](const auto &entry) { return entry.first == kind; });
    if (it == frames_.end())
        frames_.emplace_back(kind, frame);
    else
        it->second = frame;
}

bool FrameBook::knows(const WindowKind &kind) const
{
    return kind.frameless() || std::any_of(frames_.begin(), frames_.end(), [&](const auto &entry) {
               return entry.first.framedAlike(kind);
           });
}

std::optional<QMarginsF> FrameBook::frameOf(const WindowKind &kind) const
{
    if (kind.frameless())
        return QMarginsF(); // nothing to ask: no frame is put around it
    const auto exact = std::find_if(frames_.begin(), frames_.end(),
                                    [&](const auto &entry) { return entry.first == kind; });
    if (exact != frames_.end())
        return exact->second;
    const auto alike = std::find_if(frames_.begin(), frames_.end(), [&](const auto &entry) {
        return entry.first.framedAlike(kind);
    });
    if (alike != frames_.end())
        return alike->second;
    if (!titled(kind))
        return std::nullopt;
    const auto titledToo = std::find_if(frames_.begin(), frames_.end(), [&](const auto &entry) {
        return titled(entry.first) && !entry.second.isNull();
    });
    return titledToo != frames_.end() ? std::optional(titledToo->second) : std::nullopt;
}

} // namespace quillet::platform
