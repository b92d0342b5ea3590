#include "platform/KeyboardFocus.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace quillet::platform
{

namespace
{

xcb_connection_t *x11()
{
    // The offscreen platform answers for X11 too, without a connection.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->connection() : nullptr;
}

} // namespace

QWindow *keyboardWindow()
{
    xcb_connection_t *connection = x11();
    if (!connection)
        return nullptr;
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
        &std::free);
    if (!reply)
        return nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->handle() && window->isVisible() &&
            static_cast<xcb_window_t>(window->winId()) == reply->focus)
            return window;
    }
    return nullptr;
}

} // namespace quillet::platform
