#include "platform/KeyboardFocus.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace quillet::platform
{

namespace
{

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t *x11()
{
    // The offscreen platform answers for X11 too, without a connection.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->connection() : nullptr;
}

// The window a window manager names on the root as its own (it may hold the keyboard there when
// it gives it to no program), or none.
xcb_window_t windowManagersWindow(xcb_connection_t *connection, xcb_window_t root)
{
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    const Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(name), name),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    const Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
            nullptr),
        &std::free);
    if (!property || property->type != XCB_ATOM_WINDOW || property->format != 32 ||
        xcb_get_property_value_length(property.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(property.get()));
}

} // namespace

KeyboardPlace keyboardPlace()
{
    KeyboardPlace place;
    xcb_connection_t *connection = x11();
    if (!connection)
        return place;
    const Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
        &std::free);
    if (!focus)
        return place;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->handle() && static_cast<xcb_window_t>(window->winId()) == focus->focus) {
            place.window = window;
            return place;
        }
    }
    if (focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        place.inNoWindow = true;
        return place;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection);
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        const xcb_window_t root = screens.data->root;
        if (focus->focus == root || focus->focus == windowManagersWindow(connection, root)) {
            place.inNoWindow = true;
            break;
        }
    }
    return place;
}

} // namespace quillet::platform
