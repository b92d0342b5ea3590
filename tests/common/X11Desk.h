#pragma once
// The X server behind the xcb platform, asked and driven directly, as a person at the desk would
// see and use it: where a window really stands, whether a window manager runs, what another
// program's window shows, and a pointer and keys that act through the server (XTEST), so the
// events come back to Qt as real ones.
// Programs that include this link xcb and xcb-xtest.
#include "common/FakeInput.h"
#include "common/UiWait.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSocketNotifier>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace quillet::test
{

// The keys the tests press, by the symbol a key gives (X11's keysyms).
namespace keysym
{
constexpr xcb_keysym_t Tab = 0xff09;
constexpr xcb_keysym_t Return = 0xff0d;
constexpr xcb_keysym_t KeypadEnter = 0xff8d;
constexpr xcb_keysym_t Escape = 0xff1b;
constexpr xcb_keysym_t Space = 0x20;
constexpr xcb_keysym_t Down = 0xff54;
constexpr xcb_keysym_t F4 = 0xffc1;
constexpr xcb_keysym_t Shift = 0xffe1;
constexpr xcb_keysym_t Alt = 0xffe9;
} // namespace keysym

// A connection of the test's own to the X server, apart from Qt's: the events the server sends
// it come to `handle` from the event loop, in the order the server sent them. Events are chosen
// per window (xcb_change_window_attributes with XCB_CW_EVENT_MASK on connection()); each
// connection's choice is its own, so Qt's stays as Qt made it.
class X11Events
{
  public:
    explicit X11Events(std::function<void(const xcb_generic_event_t &)> handle)
        : handle_(std::move(handle)), connection_(xcb_connect(nullptr, nullptr)),
          notifier_(QSocketNotifier::Read)
    {
        if (!connected())
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        notifier_.setSocket(xcb_get_file_descriptor(connection_));
        notifier_.setEnabled(true);
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { take(true); });
    }
    ~X11Events()
    {
        notifier_.setEnabled(false);
        xcb_disconnect(connection_);
    }
    X11Events(const X11Events &) = delete;
    X11Events &operator=(const X11Events &) = delete;

    bool connected() const { return !xcb_connection_has_error(connection_); }
    xcb_connection_t *connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

    xcb_atom_t atom(const char *name) const
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<uint16_t>(qstrlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    void select(xcb_window_t window, uint32_t events)
    {
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &events);
    }

    // Once the server has handled every request sent before, hands over every event it sent
    // until then (also those read while waiting for a reply elsewhere).
    void sync()
    {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        take(false);
    }

    // Hands over what the server sends until `seen` holds of what was handed over, or the
    // connection is lost.
    bool waitFor(const std::function<bool()> &seen, int limitMs = kEventWaitMs)
    {
        bool held = false;
        waitUntil(
            [&] {
                take(true);
                held = seen();
                return held || !connected();
            },
            limitMs);
        return held;
    }

  private:
    void take(bool read)
    {
        // A handler may ask the server and so have more events queued: they are taken too.
        while (xcb_generic_event_t *event = read ? xcb_poll_for_event(connection_)
                                                 : xcb_poll_for_queued_event(connection_)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event,
                                                                                   &std::free);
            if (event->response_type != 0) // errors of requests asked without a reply are ignored
                handle_(*event);
        }
    }

    std::function<void(const xcb_generic_event_t &)> handle_;
    xcb_connection_t *connection_;
    xcb_window_t root_ = XCB_NONE;
    QSocketNotifier notifier_;
};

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

    // On a connection of its own, apart from Qt's: it may be used from another thread (one at a
    // time), and reads the events it chose itself (windowManagerCaughtUp). Its static members,
    // which ask Qt, stay on the program's thread.
    struct OwnConnection {
    };
    explicit X11Desk(OwnConnection)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        xcb_connection_t *own = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(own)) {
            xcb_disconnect(own);
            return;
        }
        connection_ = own;
        owned_ = true;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    ~X11Desk()
    {
        if (owned_)
            xcb_disconnect(connection_);
        if (wake_ >= 0)
            ::close(wake_);
    }
    X11Desk(const X11Desk &) = delete;
    X11Desk &operator=(const X11Desk &) = delete;

    // The tests run on the xcb platform (else they skip).
    bool available() const { return connection_ != nullptr; }

    // The server counts in device pixels, Qt's geometry in logical ones: a point of one in the
    // other, rounded as Qt rounds it (a screen's corner is the same in both; the display has one).
    static qreal ratio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }
    static QPoint logical(QPoint server) { return (QPointF(server) / ratio()).toPoint(); }
    static QPoint onServer(QPoint logical) { return (QPointF(logical) * ratio()).toPoint(); }

    // A window manager holds the screen's manager selection, or names its check window on the
    // root window (fluxbox does only that). The check window names itself as long as it exists:
    // a window manager that ended leaves the root's word behind (fluxbox does), not the window.
    bool windowManagerRuns() const
    {
        const xcb_atom_t selection = atom("WM_S0");
        const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection), nullptr));
        if (owner && owner->owner != XCB_NONE)
            return true;
        const auto checkWindow = [this](xcb_window_t window) -> xcb_window_t {
            const Reply<xcb_get_property_reply_t> check =
                property(window, "_NET_SUPPORTING_WM_CHECK");
            return check && check->type == XCB_ATOM_WINDOW &&
                           xcb_get_property_value_length(check.get()) == 4
                       ? *static_cast<const xcb_window_t *>(xcb_get_property_value(check.get()))
                       : static_cast<xcb_window_t>(XCB_NONE);
        };
        const xcb_window_t check = checkWindow(root_);
        return check != XCB_NONE && checkWindow(check) == check;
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
        const xcb_window_t top = topLevelOf(window);
        if (top == XCB_NONE)
            return {};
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
    // (_NET_REQUEST_FRAME_EXTENTS), asked for a window of the test's own. A window manager takes
    // its requests in turn: once it has shown a second window, mapped after the question, it has
    // answered the question or never will. The wait ends too once no window manager runs (a
    // window mapped then is shown without one) or the connection is lost. A failure says which,
    // and what the server told of both windows.
    bool windowManagerAnswersFrameRequests() const
    {
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS");
        xcb_window_t asked = XCB_NONE;
        xcb_window_t after = XCB_NONE;
        bool answered = false;
        bool afterShown = false;
        std::string told; // what the server said of both windows, in order
        X11Events events([&](const xcb_generic_event_t &event) {
            const uint8_t type = event.response_type & 0x7f;
            if (type == XCB_PROPERTY_NOTIFY) {
                const auto &changed = reinterpret_cast<const xcb_property_notify_event_t &>(event);
                answered = answered || (changed.window == asked && changed.atom == extents &&
                                        changed.state == XCB_PROPERTY_NEW_VALUE);
                told += " property " + atomName(changed.atom) + " of the window asked about;";
            } else if (type == XCB_MAP_NOTIFY) {
                afterShown =
                    afterShown ||
                    reinterpret_cast<const xcb_map_notify_event_t &>(event).window == after;
                told += " the window mapped after shown;";
            } else if (type == XCB_REPARENT_NOTIFY) {
                told += " the window mapped after framed;";
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                told += " the window mapped after placed;";
            }
        });
        xcb_connection_t *c = events.connection();
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        asked = xcb_generate_id(c);
        after = xcb_generate_id(c);
        const uint32_t askedEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
        const uint32_t afterEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (const auto &[window, mask] : {std::pair(asked, &askedEvents), {after, &afterEvents}})
            xcb_create_window(c, XCB_COPY_FROM_PARENT, window, events.root(), 0, 0, 100, 100, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                              mask);
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = asked;
        message.type = request;
        xcb_send_event(c, 0, events.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
        xcb_map_window(c, after);
        xcb_flush(c);
        bool managed = true;
        events.waitFor([&] {
            managed = windowManagerRuns();
            return answered || afterShown || !managed;
        });
        if (!answered) {
            std::string why;
            if (!events.connected())
                why = "The connection to the X server was lost while the window manager was "
                      "asked about a window's frame";
            else if (!managed || !windowManagerRuns())
                why = "No window manager runs any more (none holds WM_S0 or has a check "
                      "window): it was asked about a window's frame";
            else if (!afterShown)
                why = "The window manager neither answered a question about a window's frame "
                      "nor showed a window mapped after it, in " +
                      std::to_string(kEventWaitMs / 1000) + " s";
            if (!why.empty())
                ADD_FAILURE() << why << "; the server told of them:"
                              << (told.empty() ? std::string(" nothing") : told);
        }
        xcb_destroy_window(c, asked);
        xcb_destroy_window(c, after);
        events.sync();
        return answered;
    }

    // Puts the window, before it is shown, on the workspace `desktop` (from 0), as the window
    // manager would for a window another workspace asked for.
    void putOnDesktop(xcb_window_t window, uint32_t desktop)
    {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_DESKTOP"),
                            XCB_ATOM_CARDINAL, 32, 1, &desktop);
        sync();
    }

    // Shows the workspace `desktop`, as a person switching to it does.
    void showDesktop(uint32_t desktop)
    {
        sendToRoot(root_, "_NET_CURRENT_DESKTOP", {desktop, XCB_CURRENT_TIME});
    }

    // The workspace shown, as the window manager says.
    uint32_t desktop() const
    {
        const Reply<xcb_get_property_reply_t> shown = property(root_, "_NET_CURRENT_DESKTOP");
        return shown && shown->format == 32 && xcb_get_property_value_length(shown.get()) == 4
                   ? *static_cast<const uint32_t *>(xcb_get_property_value(shown.get()))
                   : 0;
    }

    // The window is mapped, whether or not it can be seen.
    bool mapped(xcb_window_t window) const
    {
        xcb_generic_error_t *error = nullptr;
        const Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), &error));
        std::free(error);
        return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    }

    // Puts the window, before it is shown, inside a window of the test's own that is not
    // mapped and that no window manager handles; the holder, at 100,100 (logical pixels) and
    // 600x400, is returned.
    xcb_window_t holdInUnmappedWindow(xcb_window_t window)
    {
        const xcb_window_t holder = xcb_generate_id(connection_);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const uint32_t overrideRedirect = 1;
        const QPoint corner = onServer({100, 100});
        const QPoint size = onServer({600, 400});
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, holder, root_,
                          static_cast<int16_t>(corner.x()), static_cast<int16_t>(corner.y()),
                          static_cast<uint16_t>(size.x()), static_cast<uint16_t>(size.y()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        xcb_reparent_window(connection_, window, holder, 0, 0);
        sync();
        return holder;
    }

    void mapWindow(xcb_window_t window)
    {
        xcb_map_window(connection_, window);
        sync();
    }

    // Has the server send the window an Expose for all of it, as when it comes into sight.
    void expose(xcb_window_t window)
    {
        xcb_clear_area(connection_, 1, window, 0, 0, 0, 0);
        sync();
    }

    // Waits until this program has handled every event the server sent it so far: it hears of
    // a change to a property of its window `ours` after them.
    bool caughtUp(xcb_window_t ours)
    {
        struct Mark final : QAbstractNativeEventFilter {
            xcb_window_t window = XCB_NONE;
            bool seen = false;
            bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
            {
                const auto *e = static_cast<const xcb_property_notify_event_t *>(message);
                seen = seen || ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                                e->window == window && e->atom == XCB_ATOM_CUT_BUFFER0);
                return false;
            }
        } mark;
        mark.window = ours;
        qApp->installNativeEventFilter(&mark);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, ours, XCB_ATOM_CUT_BUFFER0,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection_);
        const bool caught = waitUntil([&] { return mark.seen; });
        qApp->removeNativeEventFilter(&mark);
        return caught;
    }

    void destroyWindow(xcb_window_t window)
    {
        xcb_destroy_window(connection_, window);
        sync();
    }

    // The window is no longer a child of the screen's root: a window manager framed it.
    bool framed(xcb_window_t window) const
    {
        const xcb_window_t parent = parentOf(window);
        return parent != XCB_NONE && parent != root_;
    }

    // The child of the screen's root that holds the window: the window manager's frame around it,
    // or the window itself where it has none. XCB_NONE when the window is gone.
    xcb_window_t topLevelOf(xcb_window_t window) const
    {
        for (;;) {
            const xcb_window_t parent = parentOf(window);
            if (parent == XCB_NONE)
                return XCB_NONE;
            if (parent == root_)
                return window;
            window = parent;
        }
    }

    QPoint pointer() const
    {
        const Reply<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
        return reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
    }

    // The top-level window under the pointer (a window manager's frame, or a window without
    // one); XCB_NONE over the bare root.
    xcb_window_t underThePointer() const
    {
        const Reply<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
        return reply ? reply->child : static_cast<xcb_window_t>(XCB_NONE);
    }

    void movePointer(QPoint to)
    {
        fake(XCB_MOTION_NOTIFY, 0, to);
        sync();
    }

    // Presses and releases the button (1 left, 3 right) where the pointer is, `times` times in
    // one go: the server handles them together, however busy the machine (a double click is two
    // clicks within the desktop's interval).
    void click(int button, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            fake(XCB_BUTTON_PRESS, static_cast<uint8_t>(button), {});
            fake(XCB_BUTTON_RELEASE, static_cast<uint8_t>(button), {});
        }
        sync();
    }

    static xcb_window_t idOf(const QWidget *widget)
    {
        return static_cast<xcb_window_t>(widget->winId());
    }

    // Another program's windows, as the server has them.

    // The part of the screen the window manager leaves to windows (_NET_WORKAREA of the first
    // workspace), in the server's pixels; the whole screen where it says none.
    QRect workArea() const
    {
        const Reply<xcb_get_property_reply_t> area = property(root_, "_NET_WORKAREA");
        if (area && area->format == 32 && xcb_get_property_value_length(area.get()) >= 16) {
            const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(area.get()));
            return QRect(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                         static_cast<int>(v[3]));
        }
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        return {0, 0, screen->width_in_pixels, screen->height_in_pixels};
    }

    // The process that made the window, as it says (_NET_WM_PID); 0 when it does not say.
    qint64 processOf(xcb_window_t window) const
    {
        const Reply<xcb_get_property_reply_t> owner = property(window, "_NET_WM_PID");
        return owner && owner->format == 32 && xcb_get_property_value_length(owner.get()) == 4
                   ? *static_cast<const uint32_t *>(xcb_get_property_value(owner.get()))
                   : 0;
    }

    // The window of process `pid` with the title `title`, wherever the window manager put it;
    // XCB_NONE when there is none.
    xcb_window_t windowOf(qint64 pid, const QString &title) const
    {
        return find(root_, [&](xcb_window_t w) {
            return processOf(w) == pid && nameOf(w, "_NET_WM_NAME") == title;
        });
    }

    // The window whose title (WM_NAME) is `title`, wherever the window manager put it, for a
    // program that does not say which process it is; XCB_NONE when there is none.
    xcb_window_t windowNamed(const QString &title) const
    {
        return find(root_, [&](xcb_window_t w) { return nameOf(w, "WM_NAME") == title; });
    }

    // Sends a message of the type to the root window, heard by every client that chose the
    // root's structure events: a mark in the order of what the server handled.
    void tellRoot(const char *type, uint32_t data = 0, uint32_t more = 0)
    {
        sendToRoot(root_, type, {data, more});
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

    // Presses and releases the key that gives `keysym` (see namespace keysym)
    // for the window that has the keyboard. False when no key gives it.
    bool pressKey(xcb_keysym_t keysym) { return pressKeys({keysym}); }

    // Presses and releases the keys one after the other, all for the window that has the
    // keyboard as the first is pressed: the server handles no other program meanwhile. False,
    // pressing none, when no key gives one of them.
    bool pressKeys(std::initializer_list<xcb_keysym_t> keysyms)
    {
        std::vector<uint8_t> keys;
        for (const xcb_keysym_t keysym : keysyms) {
            const uint8_t key = keycodeOf(keysym);
            if (!key)
                return false;
            keys.push_back(key);
        }
        xcb_grab_server(connection_);
        for (const uint8_t key : keys) {
            fake(XCB_KEY_PRESS, key, {});
            fake(XCB_KEY_RELEASE, key, {});
        }
        xcb_ungrab_server(connection_);
        sync();
        return true;
    }

    // Gives the window the keyboard, as a window manager does.
    void setKeyboard(xcb_window_t window)
    {
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        sync();
    }

    // Tells this program, as the X server would, that its window `ours` lost the keyboard to
    // another top-level window, while the server leaves the keyboard where it is.
    void tellFocusOut(xcb_window_t ours)
    {
        xcb_focus_out_event_t event{};
        event.response_type = XCB_FOCUS_OUT;
        event.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
        event.event = ours;
        event.mode = XCB_NOTIFY_MODE_NORMAL;
        xcb_send_event(connection_, 0, ours, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        sync();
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

    // What a person does elsewhere, through the window manager.

    // Activates the window as a task bar or a window list does on a click (_NET_ACTIVE_WINDOW
    // from a pager): on its workspace, brought back from minimised.
    void activate(xcb_window_t window) { sendToRoot(window, "_NET_ACTIVE_WINDOW", {2}); }

    // Minimises the window, as its frame's button does (WM_CHANGE_STATE to IconicState).
    void minimise(xcb_window_t window) { sendToRoot(window, "WM_CHANGE_STATE", {3}); }

    // The window's ICCCM state as its window manager set it: 1 normal, 3 minimised; 0 for none.
    uint32_t wmState(xcb_window_t window) const
    {
        const Reply<xcb_get_property_reply_t> state = property(window, "WM_STATE");
        return state && state->format == 32 && xcb_get_property_value_length(state.get()) >= 4
                   ? *static_cast<const uint32_t *>(xcb_get_property_value(state.get()))
                   : 0;
    }

    // The workspace the window is on, as its window manager says (_NET_WM_DESKTOP); -1 for none.
    qint64 desktopOf(xcb_window_t window) const
    {
        const Reply<xcb_get_property_reply_t> on = property(window, "_NET_WM_DESKTOP");
        return on && on->format == 32 && xcb_get_property_value_length(on.get()) == 4
                   ? *static_cast<const uint32_t *>(xcb_get_property_value(on.get()))
                   : -1;
    }

    // The keyboard is in the window or one inside it.
    bool keyboardWithin(xcb_window_t window) const
    {
        for (xcb_window_t w = focus(); w != XCB_NONE && w != root_ && w > 1; w = parentOf(w)) {
            if (w == window)
                return true;
        }
        return false;
    }

    // Presses (`down`) or lets go of the key that gives `keysym`, alone, as a finger does: other
    // programs go on between (a window manager's grab of Alt+Tab takes the keys after it once it
    // has handled the press). False when no key gives it.
    bool key(xcb_keysym_t keysym, bool down)
    {
        const uint8_t code = keycodeOf(keysym);
        if (!code)
            return false;
        fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, {});
        sync();
        return true;
    }

    // Another client (a window manager switching windows) holds the keyboard grabbed: this
    // connection's try to grab it is refused. A grab it gets is let go at once.
    bool keyboardGrabbed()
    {
        const Reply<xcb_grab_keyboard_reply_t> grab(
            xcb_grab_keyboard_reply(connection_,
                                    xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr));
        if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
            sync();
            return false;
        }
        return grab && grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    }

    // Waits until no other client holds the keyboard grabbed (a window switcher ended its round):
    // asked again whenever anything comes on this connection, and at least every few
    // milliseconds, as there is no event for it. False when `giveUp` held or the wait ran out.
    bool waitUntilKeyboardFree(const std::function<bool()> &giveUp = {}, int limitMs = kEventWaitMs)
    {
        const QDeadlineTimer deadline(limitMs);
        while (keyboardGrabbed()) {
            if ((giveUp && giveUp()) || deadline.hasExpired())
                return false;
            awaitEvents(QDeadlineTimer(5), [](const xcb_generic_event_t &) {});
        }
        return true;
    }

    // The window asks the desktop for the user's attention, as the X server shows it: the
    // window manager put _NET_WM_STATE_DEMANDS_ATTENTION into its _NET_WM_STATE, or its WM_HINTS
    // has the urgency flag.
    bool demandsAttention(xcb_window_t window) const
    {
        const xcb_atom_t demands = atom("_NET_WM_STATE_DEMANDS_ATTENTION");
        if (const Reply<xcb_get_property_reply_t> state = property(window, "_NET_WM_STATE");
            state && state->format == 32) {
            const auto *atoms =
                static_cast<const xcb_atom_t *>(xcb_get_property_value(state.get()));
            const int count = xcb_get_property_value_length(state.get()) / 4;
            if (std::find(atoms, atoms + count, demands) != atoms + count)
                return true;
        }
        constexpr uint32_t kUrgency = 1u << 8;
        const Reply<xcb_get_property_reply_t> hints = property(window, "WM_HINTS");
        return hints && hints->format == 32 && xcb_get_property_value_length(hints.get()) >= 4 &&
               (*static_cast<const uint32_t *>(xcb_get_property_value(hints.get())) & kUrgency);
    }

    // Changes the property `name` of the window (to nothing), for a program that prints its
    // window's property changes: a mark after what the server sent it before.
    void markWindow(xcb_window_t window, const char *name)
    {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_STRING,
                            8, 0, nullptr);
        sync();
    }

    // What holds the keyboard when it is in `window`, for a person to read: "no window" (none,
    // the root or the keyboard following the pointer), "the window manager's" (a window of its
    // own: a frame with no program's window in it, its check window), or the window of a
    // program in the top-level window that holds it, by its title (its _NET_WM_NAME or WM_NAME,
    // found walking down from the window manager's frame) and id.
    std::string holderOf(xcb_window_t window) const
    {
        if (window <= XCB_INPUT_FOCUS_POINTER_ROOT || window == root_)
            return "no window";
        const xcb_window_t top = topLevelOf(window);
        const xcb_window_t client =
            top == XCB_NONE ? XCB_NONE
                            : find(top, [this](xcb_window_t w) { return wmState(w) != 0; });
        if (client == XCB_NONE)
            return top == XCB_NONE ? "a window that is gone" : "the window manager's";
        QString title = nameOf(client, "_NET_WM_NAME");
        if (title.isEmpty())
            title = nameOf(client, "WM_NAME");
        char id[16];
        std::snprintf(id, sizeof id, "0x%x", client);
        return "the window \"" + title.toStdString() + "\" (" + id + ")";
    }

    // Presses `key` while `modifier` is held (Shift+Tab), for the window that has the keyboard.
    bool pressChord(xcb_keysym_t modifier, xcb_keysym_t key)
    {
        const uint8_t held = keycodeOf(modifier);
        const uint8_t pressed = keycodeOf(key);
        if (!held || !pressed)
            return false;
        xcb_grab_server(connection_);
        fake(XCB_KEY_PRESS, held, {});
        fake(XCB_KEY_PRESS, pressed, {});
        fake(XCB_KEY_RELEASE, pressed, {});
        fake(XCB_KEY_RELEASE, held, {});
        xcb_ungrab_server(connection_);
        sync();
        return true;
    }

    // On a connection of its own: waits until the window manager has handled everything sent
    // to it before, by asking it to configure `managed`, a window it manages, as it is (it
    // answers each such request with a ConfigureNotify, real or sent). False when it never did,
    // the window went, the connection was lost, or `giveUp` held as it was woken (wake()).
    bool windowManagerCaughtUp(xcb_window_t managed, int limitMs = kEventWaitMs,
                               const std::function<bool()> &giveUp = {})
    {
        if (!owned_)
            return false;
        select(managed, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        xcb_generic_error_t *error = nullptr;
        const Reply<xcb_get_geometry_reply_t> size(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, managed), &error));
        std::free(error);
        if (!size)
            return false;
        const uint32_t asIs[] = {size->width, size->height};
        xcb_configure_window(connection_, managed,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, asIs);
        xcb_flush(connection_);
        enum { Waiting, Answered, Gone } state = Waiting;
        const QDeadlineTimer deadline(limitMs);
        while (state == Waiting) {
            if ((giveUp && giveUp()) || !awaitEvents(deadline, [&](const xcb_generic_event_t &e) {
                    const uint8_t type = e.response_type & 0x7f;
                    if (type == XCB_CONFIGURE_NOTIFY &&
                        reinterpret_cast<const xcb_configure_notify_event_t &>(e).window == managed)
                        state = state == Waiting ? Answered : state;
                    else if (type == XCB_DESTROY_NOTIFY &&
                             reinterpret_cast<const xcb_destroy_notify_event_t &>(e).window ==
                                 managed)
                        state = Gone;
                }))
                return false;
        }
        return state == Answered;
    }

    // On a connection of its own: waits until `done` holds, asked again whenever the desktop
    // changes (the keyboard goes to another top-level window or the root, a top-level window
    // comes, goes or changes a property, the root or a window given to watch() changes a
    // property) or wake() is called. False when `giveUp` held or the limit passed first.
    bool waitForChange(const std::function<bool()> &done, const std::function<bool()> &giveUp = {},
                       int limitMs = kEventWaitMs)
    {
        if (!owned_)
            return false;
        watchDesktop();
        const QDeadlineTimer deadline(limitMs);
        for (;;) {
            if (done())
                return true;
            if ((giveUp && giveUp()) || !awaitEvents(deadline, [](const xcb_generic_event_t &) {}))
                return false;
        }
    }

    // waitForChange() also wakes when the window changes a property (a window in a frame, whose
    // WM_STATE the window manager sets).
    void watch(xcb_window_t window) { select(window, XCB_EVENT_MASK_PROPERTY_CHANGE); }

    // Wakes a wait of the connection's own thread, from any thread (what it waits for may have
    // come about elsewhere, or it is to give up).
    void wake() const
    {
        const uint64_t one = 1;
        if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0)
            return; // the count is full: a wake is pending anyway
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

    std::string atomName(xcb_atom_t atom) const
    {
        const Reply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
        return reply ? std::string(xcb_get_atom_name_name(reply.get()),
                                   static_cast<size_t>(xcb_get_atom_name_name_length(reply.get())))
                     : std::to_string(atom);
    }

    // A window property of any type (its first 4 KiB); null when the window is gone.
    Reply<xcb_get_property_reply_t> property(xcb_window_t window, const char *name) const
    {
        // A window that is gone has none; its error is not left for Qt to report.
        xcb_generic_error_t *error = nullptr;
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, atom(name),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                   &error));
        std::free(error);
        return reply;
    }

    // The text of a name property (UTF-8 or Latin-1), empty where the window has none.
    QString nameOf(xcb_window_t window, const char *property_) const
    {
        const Reply<xcb_get_property_reply_t> name = property(window, property_);
        return name ? QString::fromUtf8(
                          static_cast<const char *>(xcb_get_property_value(name.get())),
                          xcb_get_property_value_length(name.get()))
                    : QString();
    }

    // The first window under `parent` (itself first) that `is` holds of; XCB_NONE for none.
    xcb_window_t find(xcb_window_t parent, const std::function<bool(xcb_window_t)> &is) const
    {
        if (is(parent))
            return parent;
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr));
        if (!tree)
            return XCB_NONE;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (const xcb_window_t found = find(children[i], is))
                return found;
        }
        return XCB_NONE;
    }

    void sendToRoot(xcb_window_t window, const char *type, std::initializer_list<uint32_t> data)
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(type);
        int i = 0;
        for (const uint32_t value : data)
            message.data.data32[i++] = value;
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
        sync();
    }

    // The key that gives `keysym`; 0 when none does.
    uint8_t keycodeOf(xcb_keysym_t keysym) const { return test::keycodeOf(connection_, keysym); }

    void fake(uint8_t type, uint8_t detail, QPoint at)
    {
        fakeInput(connection_, root_, type, detail, at);
    }

    // The window's parent; XCB_NONE when the window is gone.
    xcb_window_t parentOf(xcb_window_t window) const
    {
        // A window that is gone has none; its error is not left for Qt to report.
        xcb_generic_error_t *error = nullptr;
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), &error));
        std::free(error);
        return tree ? tree->parent : static_cast<xcb_window_t>(XCB_NONE);
    }

    // Adds `events` to those this connection chose for the window.
    void select(xcb_window_t window, uint32_t events)
    {
        uint32_t &chosen = chosen_[window];
        if ((chosen | events) == chosen)
            return;
        chosen |= events;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &chosen);
    }

    // Chooses the root's and every top-level window's changes, and those of each top-level
    // window as it comes (a window manager's frame gets the keyboard's comings and goings of the
    // window in it).
    void watchDesktop()
    {
        select(root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE |
                          XCB_EVENT_MASK_FOCUS_CHANGE);
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
        if (!tree)
            return;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            select(children[i], kTopLevelEvents);
        xcb_flush(connection_);
    }
    static constexpr uint32_t kTopLevelEvents =
        XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE;

    // Blocks until the server sends something or wake() is called, then hands every event that
    // came to `handle` (choosing the changes of a top-level window that came): false when the
    // deadline passed first or the connection was lost.
    bool awaitEvents(const QDeadlineTimer &deadline,
                     const std::function<void(const xcb_generic_event_t &)> &handle)
    {
        for (;;) {
            bool came = false;
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
                const std::unique_ptr<xcb_generic_event_t, Free> owned(event);
                came = true;
                if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
                    const auto *created =
                        reinterpret_cast<const xcb_create_notify_event_t *>(event);
                    if (created->parent == root_ && chosen_.count(root_))
                        select(created->window, kTopLevelEvents);
                }
                if (event->response_type == 0) { // an error of a request without a reply
                    chosen_.erase(
                        reinterpret_cast<const xcb_generic_error_t *>(event)->resource_id);
                    continue;
                }
                handle(*event);
            }
            if (came)
                return true;
            if (xcb_connection_has_error(connection_) || deadline.hasExpired())
                return false;
            pollfd fds[] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wake_, POLLIN, 0}};
            const qint64 left = deadline.remainingTime();
            ::poll(fds, wake_ >= 0 ? 2 : 1,
                   left < 0 ? -1 : static_cast<int>(std::min<qint64>(left, INT_MAX)));
            if (wake_ >= 0 && (fds[1].revents & POLLIN)) {
                uint64_t count = 0;
                if (::read(wake_, &count, sizeof count) > 0)
                    return true;
            }
        }
    }

    // The server has handled what was sent before the next question.
    void sync() const
    {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t *connection_ = nullptr;
    bool owned_ = false;
    xcb_window_t root_ = XCB_NONE;
    int wake_ = -1;                           // an eventfd, on a connection of its own
    std::map<xcb_window_t, uint32_t> chosen_; // the events chosen per window
};

} // namespace quillet::test
