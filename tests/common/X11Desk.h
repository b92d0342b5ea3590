#pragma once
// The X server behind the xcb platform, asked and driven directly, as a person at the desk would
// see and use it: where a window really stands, whether a window manager runs, and a pointer that
// moves and clicks through the server (XTEST), so the events come back to Qt as real ones.
// Programs that include this link xcb and xcb-xtest.
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QThread>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace quillet::test
{

class X11Desk
{
  public:
    X11Desk()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        if (const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            connection_ = x11->connection();
        if (connection_)
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }

    // The tests run on the xcb platform (else they skip).
    bool available() const { return connection_ != nullptr; }

    // A window manager holds the screen's manager selection, or names its own window on the
    // root (not every one takes the selection).
    bool windowManagerRuns() const
    {
        const xcb_atom_t selection = atom("WM_S0");
        const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection), nullptr));
        if (owner && owner->owner != XCB_NONE)
            return true;
        const Reply<xcb_get_property_reply_t> check(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, root_, atom("_NET_SUPPORTING_WM_CHECK"),
                             XCB_ATOM_WINDOW, 0, 1),
            nullptr));
        return check && xcb_get_property_value_length(check.get()) == 4;
    }

    // Where the widget's window shows its contents on the screen, as the server has it.
    QPoint origin(const QWidget *widget) const { return origin(idOf(widget)); }
    QPoint origin(xcb_window_t window) const
    {
        xcb_generic_error_t *error = nullptr;
        const Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), &error));
        std::free(error);
        return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
    }

    // The window can be seen: it and its frame are mapped.
    bool viewable(xcb_window_t window) const
    {
        xcb_generic_error_t *error = nullptr;
        const Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), &error));
        std::free(error);
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // What a person sees of the window: the window manager's frame around it with its border,
    // or the window itself where it has no frame. Empty when the window is gone.
    QRect outerRect(const QWidget *widget) const { return outerRect(idOf(widget)); }
    QRect outerRect(xcb_window_t window) const
    {
        xcb_window_t top = window;
        for (;;) {
            xcb_generic_error_t *error = nullptr;
            const Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(connection_, xcb_query_tree(connection_, top), &error));
            std::free(error);
            if (!tree)
                return {};
            if (tree->parent == root_ || tree->parent == XCB_NONE)
                break;
            top = tree->parent;
        }
        xcb_generic_error_t *error = nullptr;
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, top), &error));
        std::free(error);
        if (!geometry)
            return {};
        const int border = geometry->border_width;
        return {geometry->x, geometry->y, geometry->width + 2 * border,
                geometry->height + 2 * border};
    }

    // Whether the window manager answers a question about the frame it will put around a window
    // (_NET_REQUEST_FRAME_EXTENTS), asked here for a window of the test's own within a second.
    bool windowManagerAnswersFrameRequests() const
    {
        const xcb_window_t probe = xcb_generate_id(connection_);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                          &events);
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = probe;
        message.type = atom("_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
        bool answered = false;
        for (int tries = 0; tries < 100 && !answered; ++tries) {
            const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4),
                nullptr));
            answered = reply && xcb_get_property_value_length(reply.get()) == 16;
            if (!answered)
                QThread::msleep(10);
        }
        xcb_destroy_window(connection_, probe);
        xcb_flush(connection_);
        return answered;
    }

    QPoint pointer() const
    {
        const Reply<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
        return reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
    }

    void movePointer(QPoint to)
    {
        fake(XCB_MOTION_NOTIFY, 0, to);
        sync();
    }

    // Presses and releases the button (1 left, 3 right) where the pointer is.
    void click(int button)
    {
        fake(XCB_BUTTON_PRESS, static_cast<uint8_t>(button), {});
        fake(XCB_BUTTON_RELEASE, static_cast<uint8_t>(button), {});
        sync();
    }

    static xcb_window_t idOf(const QWidget *widget)
    {
        return static_cast<xcb_window_t>(widget->winId());
    }

  private:
    struct Free {
        void operator()(void *p) const { std::free(p); }
    };
    template <class T> using Reply = std::unique_ptr<T, Free>;

    xcb_atom_t atom(const char *name) const
    {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    void fake(uint8_t type, uint8_t detail, QPoint at)
    {
        xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME,
                            type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE,
                            static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), 0);
    }

    // The server has handled what was sent before the next question.
    void sync() const
    {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
};

} // namespace quillet::test
