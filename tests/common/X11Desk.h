#pragma once
// The X server behind the xcb platform, asked and driven directly, as a person at the desk would
// see and use it: where a window really stands, whether a window manager runs, what another
// program's window shows, and a pointer and keys that act through the server (XTEST), so the
// events come back to Qt as real ones.
// Programs that include this link xcb and xcb-xtest.
#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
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

    // A window manager holds the screen's manager selection, or names its check window on the
    // root window (fluxbox does only that).
    bool windowManagerRuns() const
    {
        const xcb_atom_t selection = atom("WM_S0");
        const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection), nullptr));
        if (owner && owner->owner != XCB_NONE)
            return true;
        const Reply<xcb_get_property_reply_t> check = property(root_, "_NET_SUPPORTING_WM_CHECK");
        return check && check->type == XCB_ATOM_WINDOW &&
               xcb_get_property_value_length(check.get()) == 4;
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

    // Another program's windows, as the server has them.

    // The window of process `pid` with the title `title`, wherever the window manager put it;
    // XCB_NONE when there is none.
    xcb_window_t windowOf(qint64 pid, const QString &title) const
    {
        return find(root_, pid, title);
    }

    QRect geometry(xcb_window_t window) const
    {
        const Reply<xcb_get_geometry_reply_t> size(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
        const Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
        return size && place ? QRect(place->dst_x, place->dst_y, size->width, size->height)
                             : QRect();
    }

    // What the window shows, as the server has it; a null image when it cannot be read.
    QImage image(xcb_window_t window) const
    {
        const QRect area = geometry(window);
        if (area.isEmpty())
            return {};
        const Reply<xcb_get_image_reply_t> reply(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              static_cast<uint16_t>(area.width()),
                                              static_cast<uint16_t>(area.height()), ~0u),
                                nullptr));
        // A 24-bit window is read as 32 bits a pixel, as Qt's RGB32 has them.
        if (!reply || reply->depth != 24 ||
            xcb_get_image_data_length(reply.get()) != area.width() * area.height() * 4)
            return {};
        return QImage(xcb_get_image_data(reply.get()), area.width(), area.height(),
                      QImage::Format_RGB32)
            .copy();
    }

    // The window that has the keyboard.
    xcb_window_t focus() const
    {
        const Reply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        return reply ? reply->focus : static_cast<xcb_window_t>(XCB_NONE);
    }

    // Presses and releases the key that gives `keysym` (XK_Escape is 0xff1b, XK_Return 0xff0d)
    // for the window that has the keyboard. False when no key gives it.
    bool pressKey(xcb_keysym_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(connection_);
        const uint8_t count = setup->max_keycode - setup->min_keycode + 1;
        const Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count),
            nullptr));
        if (!map)
            return false;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int length = xcb_get_keyboard_mapping_keysyms_length(map.get());
        for (int i = 0; i < length; ++i) {
            if (keysyms[i] != keysym)
                continue;
            const auto key =
                static_cast<uint8_t>(setup->min_keycode + i / map->keysyms_per_keycode);
            fake(XCB_KEY_PRESS, key, {});
            fake(XCB_KEY_RELEASE, key, {});
            sync();
            return true;
        }
        return false;
    }

    // Asks the window's program to close the window, as a window manager's close box does.
    void requestClose(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        sync();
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

    // A window property of any type (its first 4 KiB); null when the window is gone.
    Reply<xcb_get_property_reply_t> property(xcb_window_t window, const char *name) const
    {
        return Reply<xcb_get_property_reply_t>(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, atom(name),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                   nullptr));
    }

    xcb_window_t find(xcb_window_t parent, qint64 pid, const QString &title) const
    {
        const Reply<xcb_get_property_reply_t> owner = property(parent, "_NET_WM_PID");
        const Reply<xcb_get_property_reply_t> name = property(parent, "_NET_WM_NAME");
        if (owner && owner->format == 32 && xcb_get_property_value_length(owner.get()) == 4 &&
            *static_cast<const uint32_t *>(xcb_get_property_value(owner.get())) == pid && name &&
            QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(name.get())),
                              xcb_get_property_value_length(name.get())) == title)
            return parent;
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr));
        if (!tree)
            return XCB_NONE;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (const xcb_window_t found = find(children[i], pid, title))
                return found;
        }
        return XCB_NONE;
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
