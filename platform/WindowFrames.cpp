#include "platform/WindowFrames.h"

#include "platform/WindowSystem.h"

#include <QWindow>
#include <algorithm>

namespace quillet::platform
{

namespace
{

// As Qt asks the window manager for decorations: none for a frameless window, all unless the
// flags customise them, else a title bar where they ask for one.
bool titled(Qt::WindowFlags flags)
{
    if (flags.testFlag(Qt::FramelessWindowHint))
        return false;
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowTitleHint);
}

} // namespace

bool WindowKind::framedAlike(const WindowKind &other) const
{
    return titled(flags) == titled(other.flags) && fixedSize == other.fixedSize;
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

QMargins frameToCount(const QMargins &held, const std::optional<QMargins> &expected, bool frameless)
{
    // Whatever Qt read around a frameless window, it was while the window was being put in place.
    if (frameless)
        return {};
    // No frame at all is what Qt holds before the window manager framed the window.
    if (!held.isNull() && plausibleFrame(held))
        return held;
    return expected.value_or(QMargins());
}

QPoint centringMove(const QRect &geometry, const QRect &frameGeometry,
                    const std::optional<QMargins> &expected, bool frameless, const QRect &area,
                    const QRect &desk)
{
    const QMargins held(
        geometry.left() - frameGeometry.left(), geometry.top() - frameGeometry.top(),
        frameGeometry.right() - geometry.right(), frameGeometry.bottom() - geometry.bottom());
    // Qt takes the position as that of the frame it holds.
    return centredPosition(area, desk, geometry.size(), frameToCount(held, expected, frameless),
                           false) -
           QPoint(held.left(), held.top());
}

void FrameBook::learn(const WindowKind &kind, const QMargins &frame)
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
    return kind.flags.testFlag(Qt::FramelessWindowHint) ||
           std::any_of(frames_.begin(), frames_.end(),
                       [&](const auto &entry) { return entry.first.framedAlike(kind); });
}

std::optional<QMargins> FrameBook::frameOf(const WindowKind &kind) const
{
    if (kind.flags.testFlag(Qt::FramelessWindowHint))
        return QMargins(); // nothing to ask: no frame is put around it
    const auto exact = std::find_if(frames_.begin(), frames_.end(),
                                    [&](const auto &entry) { return entry.first == kind; });
    if (exact != frames_.end())
        return exact->second;
    const auto alike = std::find_if(frames_.begin(), frames_.end(), [&](const auto &entry) {
        return entry.first.framedAlike(kind);
    });
    if (alike != frames_.end())
        return alike->second;
    if (!titled(kind.flags))
        return std::nullopt;
    const auto titledToo = std::find_if(frames_.begin(), frames_.end(), [&](const auto &entry) {
        return titled(entry.first.flags) && !entry.second.isNull();
    });
    return titledToo != frames_.end() ? std::optional(titledToo->second) : std::nullopt;
}

} // namespace quillet::platform
