#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace quillet::platform
{

namespace
{

struct Free {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, Free>;

// Qt's connection to the X server, and the root window of its first screen; null elsewhere.
struct X11 {
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;
};

X11 x11For(const QWindow &window)
{
    const auto *app = qobject_cast<const QGuiApplication *>(QCoreApplication::instance());
    // The offscreen platform answers for X11 too, without a connection.
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb") || !window.handle())
        return {};
    const auto *native = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = native ? native->connection() : nullptr;
    if (!connection)
        return {};
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? X11{connection, screen->root} : X11{};
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a property, empty when it is not there.
std::vector<uint32_t> cardinals(xcb_connection_t *connection, xcb_window_t window,
                                xcb_atom_t property, xcb_atom_t type, uint32_t count)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, count), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

} // namespace

QPoint centredPosition(const QRect &area, const QRect &desk, const QSize &size,
                       const QMargins &frame, bool frameKnown)
{
    const int width = size.width() + frame.left() + frame.right();
    const int height = size.height() + frame.top() + frame.bottom();
    QPoint pos(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
    if (desk.isValid()) {
        pos.setX(qBound(desk.left(), pos.x(), qMax(desk.left(), desk.right() + 1 - width)));
        pos.setY(qBound(desk.top(), pos.y(), qMax(desk.top(), desk.bottom() + 1 - height)));
    }
    // A window's position is that of its frame once Qt knows the frame. Before the window manager
    // framed it, Qt puts the window itself at the position, and the frame would sit above it.
    return frameKnown ? pos : pos + QPoint(frame.left(), frame.top());
}

std::optional<QPoint> windowSystemOrigin(const QWindow &window)
{
    const X11 x = x11For(window);
    if (!x.connection)
        return std::nullopt;
    const Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        x.connection,
        xcb_translate_coordinates(x.connection, static_cast<xcb_window_t>(window.winId()), x.root,
                                  0, 0),
        nullptr));
    if (!reply)
        return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

std::optional<QMargins> windowManagerFrame(const QWindow &window)
{
    const X11 x = x11For(window);
    if (!x.connection)
        return std::nullopt;
    // Only a window manager that says it answers is asked, so none is waited for in vain.
    const xcb_atom_t request = atom(x.connection, "_NET_REQUEST_FRAME_EXTENTS");
    const std::vector<uint32_t> supported =
        cardinals(x.connection, x.root, atom(x.connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
    if (request == XCB_ATOM_NONE ||
        std::find(supported.begin(), supported.end(), request) == supported.end())
        return std::nullopt;

    const auto id = static_cast<xcb_window_t>(window.winId());
    // An answer to an earlier request may be out of date: the window's size hints, which decide
    // whether it gets a resize handle, may have come since.
    const xcb_atom_t extents = atom(x.connection, "_NET_FRAME_EXTENTS");
    xcb_delete_property(x.connection, id, extents);
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(x.connection, 0, x.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(x.connection);
    // The window manager sets the window's _NET_FRAME_EXTENTS (left, right, top, bottom) as it
    // reads the request; a window manager at work answers within milliseconds.
    for (int tries = 0; tries < 50; ++tries) {
        const std::vector<uint32_t> v = cardinals(x.connection, id, extents, XCB_ATOM_CARDINAL, 4);
        if (v.size() == 4)
            return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                            static_cast<int>(v[3]));
        QThread::msleep(2);
    }
    return std::nullopt;
}

} // namespace quillet::platform
