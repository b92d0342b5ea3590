#include "platform/KeyboardFocus.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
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
    place.known = true;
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

bool moveKeyboardTo(QWindow *window)
{
    xcb_connection_t *connection = x11();
    if (!connection || !window || !window->handle())
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // A window the window manager hides (minimised, on another workspace) is not viewable; the
    // server would refuse it the keyboard.
    xcb_generic_error_t *error = nullptr;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id),
                                        &error),
        &std::free);
    std::free(error);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    // Back to the window's parent (the window manager's frame) should it go: as Qt sets it.
    error = xcb_request_check(
        connection,
        xcb_set_input_focus_checked(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME));
    const bool moved = error == nullptr;
    std::free(error);
    return moved;
}

void letGoOfOwner(QWindow *window)
{
    xcb_connection_t *connection = x11();
    if (!connection || !window || !window->handle())
        return;
    xcb_delete_property(connection, static_cast<xcb_window_t>(window->winId()),
                        XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(connection);
}

class KeyboardArrivals::Filter final : public QAbstractNativeEventFilter
{
  public:
    explicit Filter(std::function<void(QWindow *)> arrived) : arrived_(std::move(arrived)) {}

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_FOCUS_IN)
            return false;
        const auto *in = static_cast<const xcb_focus_in_event_t *>(message);
        // Not the pointer's window under a window that has it, nor a keyboard grab coming or
        // going (a menu): the keyboard itself came.
        if (in->detail == XCB_NOTIFY_DETAIL_POINTER || in->mode == XCB_NOTIFY_MODE_GRAB ||
            in->mode == XCB_NOTIFY_MODE_UNGRAB)
            return false;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->handle() && static_cast<xcb_window_t>(window->winId()) == in->event) {
                arrived_(window);
                break;
            }
        }
        return false;
    }

  private:
    std::function<void(QWindow *)> arrived_;
};

KeyboardArrivals::KeyboardArrivals(std::function<void(QWindow *)> arrived)
{
    if (!x11())
        return;
    filter_ = std::make_unique<Filter>(std::move(arrived));
    qGuiApp->installNativeEventFilter(filter_.get());
}

KeyboardArrivals::~KeyboardArrivals()
{
    if (filter_ && qGuiApp)
        qGuiApp->removeNativeEventFilter(filter_.get());
}

} // namespace quillet::platform
