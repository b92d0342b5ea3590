#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace quillet::platform
{

std::optional<QPoint> windowSystemOrigin(const QWindow &window)
{
    const auto *app = qobject_cast<const QGuiApplication *>(QCoreApplication::instance());
    // The offscreen platform answers for X11 too, without a connection.
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb") || !window.handle())
        return std::nullopt;
    const auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return std::nullopt;
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(
            connection,
            xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window.winId()),
                                      screen->root, 0, 0),
            nullptr),
        &std::free);
    if (!reply)
        return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

} // namespace quillet::platform
