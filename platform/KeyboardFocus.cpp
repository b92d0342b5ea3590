#include "platform/KeyboardFocus.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <qpa/qplatformnativeinterface.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wayland-client.h>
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

// The atoms asked about, interned once: the program has one connection.
struct Atoms {
    xcb_atom_t supportingWmCheck = XCB_ATOM_NONE;
    xcb_atom_t wmPid = XCB_ATOM_NONE;
    xcb_atom_t wmProtocols = XCB_ATOM_NONE;
    xcb_atom_t wmTakeFocus = XCB_ATOM_NONE;
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    xcb_atom_t demandsAttention = XCB_ATOM_NONE;
};

const Atoms &atoms(xcb_connection_t *connection)
{
    static const Atoms interned = [connection] {
        const char *const names[] = {"_NET_SUPPORTING_WM_CHECK",
                                     "_NET_WM_PID",
                                     "WM_PROTOCOLS",
                                     "WM_TAKE_FOCUS",
                                     "_NET_WM_STATE",
                                     "_NET_WM_STATE_DEMANDS_ATTENTION"};
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (const char *name : names)
            cookies.push_back(xcb_intern_atom(connection, 0, std::strlen(name), name));
        std::vector<xcb_atom_t> found;
        for (const xcb_intern_atom_cookie_t cookie : cookies) {
            const Reply<xcb_intern_atom_reply_t> reply(
                xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
            found.push_back(reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
        }
        return Atoms{found[0], found[1], found[2], found[3], found[4], found[5]};
    }();
    return interned;
}

// The times of the last events that came from the user (keys, buttons, the pointer moved, the
// window manager giving a window of the program the keyboard for them), and of the last event of
// any kind with a time: the X server's clock as the program last heard it. Zero: none yet.
std::atomic<xcb_timestamp_t> lastUserTime{0};
std::atomic<xcb_timestamp_t> lastServerTime{0};

void heardAt(xcb_timestamp_t time, bool fromTheUser)
{
    if (time == XCB_CURRENT_TIME)
        return;
    lastServerTime = time;
    if (fromTheUser)
        lastUserTime = time;
}

// The window of the program's, not one of Qt's, that had the keyboard last (GTK's chooser), the
// outermost window it lay in then (a window manager's frame), and every such window whose focus
// events the program hears.
xcb_window_t otherWindow = XCB_WINDOW_NONE;
xcb_window_t otherFrame = XCB_WINDOW_NONE;
std::deque<xcb_window_t> watchedOthers;

bool watched(xcb_window_t window)
{
    return window != XCB_WINDOW_NONE &&
           std::find(watchedOthers.begin(), watchedOthers.end(), window) != watchedOthers.end();
}

QWindow *qtWindowOf(xcb_window_t id)
{
    if (id == XCB_WINDOW_NONE)
        return nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->handle() && static_cast<xcb_window_t>(window->winId()) == id)
            return window;
    }
    return nullptr;
}

// `window` stands over `under`, directly or through windows between.
bool standsOver(const QWindow *window, const QWindow *under)
{
    for (const QWindow *w = window->transientParent(); w; w = w->transientParent()) {
        if (w == under)
            return true;
    }
    return false;
}

// A modal window blocks `window`, as Qt has it: the one shown last (a window under it, or any
// for one modal to the whole program), unless `window` stands over it.
bool blockedByModal(const QWindow *window)
{
    const QWindow *modal = QGuiApplication::modalWindow();
    if (!modal || modal == window || standsOver(window, modal))
        return false;
    return modal->modality() == Qt::ApplicationModal || standsOver(modal, window);
}

xcb_window_t parentOf(xcb_connection_t *connection, xcb_window_t window)
{
    // A window that went has none: the error is the request's, not the event loop's.
    xcb_generic_error_t *error = nullptr;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), &error), &std::free);
    std::free(error);
    return tree && tree->parent != tree->root ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
}

// The outermost window `window` lies in below the root: a window manager's frame around it, or
// the window itself where it has none.
xcb_window_t outermost(xcb_connection_t *connection, xcb_window_t window)
{
    constexpr int kDepth = 16;
    for (int level = 0; level < kDepth; ++level) {
        const xcb_window_t parent = parentOf(connection, window);
        if (parent == XCB_WINDOW_NONE)
            break;
        window = parent;
    }
    return window;
}

// The process that says it made the window (_NET_WM_PID), or -1 where the window says none.
long processOf(xcb_connection_t *connection, xcb_window_t window)
{
    const Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, atoms(connection).wmPid,
                                                XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        &std::free);
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 4)
        return -1;
    return *static_cast<const uint32_t *>(xcb_get_property_value(property.get()));
}

// The window names a program (WM_CLASS, which every program's top-level window carries; a window
// manager's frames carry none).
bool namesAProgram(xcb_connection_t *connection, xcb_window_t window)
{
    const Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 1),
            nullptr),
        &std::free);
    return property && xcb_get_property_value_length(property.get()) > 0;
}

// Whose window `window` lies in: one of Qt's top-level windows, another top-level window of this
// process (the first window up the tree that names a process names the program's), or another
// program's (a window on the way names another process, or a program but no process).
struct Whose {
    QWindow *qt = nullptr;
    xcb_window_t other = XCB_WINDOW_NONE;
    bool anotherProgram = false;
};

Whose whose(xcb_connection_t *connection, xcb_window_t window)
{
    constexpr int kDepth = 16;
    bool named = false;
    for (int level = 0; level < kDepth && window != XCB_WINDOW_NONE; ++level) {
        if (QWindow *qt = qtWindowOf(window))
            return {qt, XCB_WINDOW_NONE, false};
        if (const long pid = processOf(connection, window); pid >= 0) {
            const bool ours = pid == static_cast<long>(::getpid());
            return {nullptr, ours ? window : xcb_window_t{XCB_WINDOW_NONE}, !ours};
        }
        named = named || namesAProgram(connection, window);
        window = parentOf(connection, window);
    }
    return {nullptr, XCB_WINDOW_NONE, named};
}

// The innermost window under the pointer, or none when it is over the root alone.
xcb_window_t underThePointer(xcb_connection_t *connection, xcb_window_t root)
{
    xcb_window_t under = XCB_WINDOW_NONE;
    for (xcb_window_t at = root; at != XCB_WINDOW_NONE;) {
        const Reply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, at), nullptr),
            &std::free);
        if (!pointer || !pointer->same_screen)
            break;
        at = pointer->child;
        if (at != XCB_WINDOW_NONE)
            under = at;
    }
    return under;
}

bool viewable(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_generic_error_t *error = nullptr;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        &error),
        &std::free);
    std::free(error);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The window a window manager names on the root as its own (it may hold the keyboard there when
// it gives it to no program), or none.
xcb_window_t windowManagersWindow(xcb_connection_t *connection, xcb_window_t root)
{
    const xcb_atom_t check = atoms(connection).supportingWmCheck;
    if (check == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    const Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    if (!property || property->type != XCB_ATOM_WINDOW || property->format != 32 ||
        xcb_get_property_value_length(property.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(property.get()));
}

// Remembers the program's other window that has the keyboard, and hears when the keyboard comes
// to it or leaves it from then on (its focus events; the choice is this connection's own).
void rememberOtherWindow(xcb_connection_t *connection, xcb_window_t window)
{
    // A window manager frames a window once it is shown: where it lies is asked each time.
    otherFrame = outermost(connection, window);
    if (window == otherWindow)
        return;
    otherWindow = window;
    // Each file dialog is a window of its own: the oldest have long gone. The number of one that
    // went may come again for another: its choice of events is made again.
    constexpr std::size_t kWatched = 32;
    if (!watched(window)) {
        if (watchedOthers.size() == kWatched)
            watchedOthers.pop_front();
        watchedOthers.push_back(window);
    }
    const uint32_t events = XCB_EVENT_MASK_FOCUS_CHANGE;
    // It may have gone already: the error is the request's, not the event loop's.
    std::free(xcb_request_check(connection, xcb_change_window_attributes_checked(
                                                connection, window, XCB_CW_EVENT_MASK, &events)));
    // And when the keyboard leaves the root for a window, which may be another program's: once
    // it was there, the keyboard in no window is no longer the program's.
    const xcb_setup_t *setup = xcb_get_setup(connection);
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        const xcb_window_t root = screens.data->root;
        const Reply<xcb_get_window_attributes_reply_t> chosen(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root),
                                            nullptr),
            &std::free);
        if (chosen && !(chosen->your_event_mask & XCB_EVENT_MASK_FOCUS_CHANGE)) {
            const uint32_t more = chosen->your_event_mask | XCB_EVENT_MASK_FOCUS_CHANGE;
            xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &more);
        }
    }
}

bool isRoot(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        if (screens.data->root == window)
            return true;
    }
    return false;
}

// The compositor's word on the keyboard among the program's windows (Wayland). It tells every
// keyboard object of a client where the keyboard goes among that client's surfaces: one of the
// program's own, on an event queue of its own, is told as Qt's is. A round trip on that queue
// brings its news up to now and dispatches nothing of Qt's, whose news of the keyboard waits
// until the event loop runs (for a while, after work in this thread) and a round trip of its own.
class WaylandKeyboard final : public QObject
{
  public:
    // The program's, made at first use; null off Wayland, or where the compositor has no keyboard.
    static WaylandKeyboard *instance()
    {
        static QPointer<WaylandKeyboard> made;
        static bool tried = false;
        if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("wayland"))
            return nullptr;
        if (!std::exchange(tried, true)) {
            auto *display = static_cast<wl_display *>(
                QGuiApplication::platformNativeInterface()->nativeResourceForIntegration(
                    "wl_display"));
            if (display) {
                made = new WaylandKeyboard(display);
                if (!made->keyboard_)
                    delete made;
            }
        }
        return made;
    }

    ~WaylandKeyboard() override
    {
        if (keyboard_)
            wl_keyboard_destroy(keyboard_);
        if (seat_)
            wl_seat_destroy(seat_);
        if (registry_)
            wl_registry_destroy(registry_);
        wl_event_queue_destroy(queue_);
    }

    struct Word {
        bool heard = false; // the compositor answered
        QWindow *window = nullptr;
        bool wentWithIt = false;
    };

    Word ask()
    {
        Word word;
        if (!hear())
            return word;
        word.heard = true;
        if (!in_)
            return word;
        // The surface it came to is still that window's on the screen; else the window went with
        // it (its surface with it), and the compositor has told of no other since.
        if (window_ && window_->isVisible() && surfaceOf(window_) == surface_)
            word.window = window_;
        else
            word.wentWithIt = true;
        return word;
    }

  private:
    explicit WaylandKeyboard(wl_display *display)
        : QObject(qGuiApp), display_(display), queue_(wl_display_create_queue(display))
    {
        auto *onQueue = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(onQueue), queue_);
        registry_ = wl_display_get_registry(onQueue);
        wl_proxy_wrapper_destroy(onQueue);
        static const wl_registry_listener listener = {&WaylandKeyboard::global,
                                                      [](void *, wl_registry *, uint32_t) {}};
        wl_registry_add_listener(registry_, &listener, this);
        // The seat, then what it has.
        wl_display_roundtrip_queue(display_, queue_);
        wl_display_roundtrip_queue(display_, queue_);
    }

    // The window that has the keyboard goes from the screen (told before its surface goes): the
    // compositor's news until then is heard first, so that the keyboard it takes from the window
    // as it goes is told apart from the user's moving it elsewhere before.
    void visibilityChanged(bool visible)
    {
        if (!visible)
            hear();
    }

    // The compositor's news until now. A window that has the keyboard and goes from the screen
    // (Qt holds it hidden, its surface not gone yet) takes it with it.
    bool hear()
    {
        if (wl_display_roundtrip_queue(display_, queue_) < 0)
            return false;
        if (in_ && window_ && !window_->isVisible() && surfaceOf(window_) == surface_)
            goingWithIt_ = true;
        return true;
    }

    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t)
    {
        auto *self = static_cast<WaylandKeyboard *>(data);
        if (self->seat_ || std::strcmp(interface, wl_seat_interface.name) != 0)
            return;
        self->seat_ =
            static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        static const wl_seat_listener listener = {&WaylandKeyboard::capabilities,
                                                  [](void *, wl_seat *, const char *) {}};
        wl_seat_add_listener(self->seat_, &listener, self);
    }

    static void capabilities(void *data, wl_seat *seat, uint32_t capabilities)
    {
        auto *self = static_cast<WaylandKeyboard *>(data);
        if (self->keyboard_ || !(capabilities & WL_SEAT_CAPABILITY_KEYBOARD))
            return;
        self->keyboard_ = wl_seat_get_keyboard(seat);
        static const wl_keyboard_listener listener = {
            [](void *, wl_keyboard *, uint32_t, int32_t keymap, uint32_t) { ::close(keymap); },
            &WaylandKeyboard::enter,
            &WaylandKeyboard::leave,
            [](void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t) {},
            [](void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
            [](void *, wl_keyboard *, int32_t, int32_t) {}};
        wl_keyboard_add_listener(self->keyboard_, &listener, self);
    }

    static void enter(void *data, wl_keyboard *, uint32_t, wl_surface *surface, wl_array *)
    {
        auto *self = static_cast<WaylandKeyboard *>(data);
        self->goingWithIt_ = false;
        self->in_ = true;
        self->surface_ = surface;
        self->window_ = windowOf(surface);
        if (self->window_)
            connect(self->window_, &QWindow::visibleChanged, self,
                    &WaylandKeyboard::visibilityChanged, Qt::UniqueConnection);
    }

    static void leave(void *data, wl_keyboard *, uint32_t, wl_surface *)
    {
        auto *self = static_cast<WaylandKeyboard *>(data);
        // Taken from a window that went with it: the compositor has yet to give it on.
        self->in_ = std::exchange(self->goingWithIt_, false);
    }

    static void *surfaceOf(QWindow *window)
    {
        return window->handle()
                   ? QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface",
                                                                                         window)
                   : nullptr;
    }

    // The top-level window whose surface it is; null for one gone already.
    static QWindow *windowOf(wl_surface *surface)
    {
        if (!surface)
            return nullptr;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (surfaceOf(window) == surface)
                return window;
        }
        return nullptr;
    }

    wl_display *display_;
    wl_event_queue *queue_;
    wl_registry *registry_ = nullptr;
    wl_seat *seat_ = nullptr;
    wl_keyboard *keyboard_ = nullptr;
    bool in_ = false;          // a surface of the program has it, as the compositor said last
    bool goingWithIt_ = false; // its window went from the screen while it had it
    void *surface_ = nullptr;  // which one (null: gone before the news was read)
    QPointer<QWindow> window_; // whose it was as the news was read
};

} // namespace

KeyboardPlace keyboardPlace()
{
    KeyboardPlace place;
    xcb_connection_t *connection = x11();
    if (!connection) {
        if (WaylandKeyboard *compositor = WaylandKeyboard::instance()) {
            if (const WaylandKeyboard::Word word = compositor->ask(); word.heard) {
                place.asked = true;
                place.qtHears = true;
                place.window = word.window;
                place.wentWithIt = word.wentWithIt;
                return place;
            }
        }
        if (qGuiApp) {
            const QString platform = QGuiApplication::platformName();
            place.qtHears = platform != QLatin1String("offscreen") &&
                            platform != QLatin1String("minimal") &&
                            platform != QLatin1String("xcb");
            place.window = QGuiApplication::focusWindow();
        }
        return place;
    }
    const Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
        &std::free);
    if (!focus)
        return place;
    place.known = true;
    const xcb_window_t focused = focus->focus;
    Whose has;
    if (QWindow *window = qtWindowOf(focused)) {
        has.qt = window;
    } else if (focused == XCB_WINDOW_NONE) {
        place.inNoWindow = true;
    } else {
        // Where the root has it, keys go to the window under the pointer.
        xcb_window_t root = XCB_WINDOW_NONE;
        bool windowManagers = false;
        const xcb_setup_t *setup = xcb_get_setup(connection);
        for (auto screens = xcb_setup_roots_iterator(setup); screens.rem;
             xcb_screen_next(&screens)) {
            if (focused == screens.data->root ||
                (focused == XCB_INPUT_FOCUS_POINTER_ROOT && root == XCB_WINDOW_NONE))
                root = screens.data->root;
            else if (focused == windowManagersWindow(connection, screens.data->root))
                windowManagers = true;
        }
        if (root != XCB_WINDOW_NONE) {
            // Over another program's window, that one has it; over the bare root or a window
            // manager's frame, no window.
            if (const xcb_window_t under = underThePointer(connection, root);
                under != XCB_WINDOW_NONE)
                has = whose(connection, under);
            place.inNoWindow = !has.qt && has.other == XCB_WINDOW_NONE && !has.anotherProgram;
        } else if (windowManagers) {
            place.inNoWindow = true;
        } else {
            has = whose(connection, focused);
            // The window manager's frame around such a window of the program's that went with
            // it: the server gave it to the frame as the window went, and the window manager has
            // yet to hand it on.
            place.inNoWindow = !has.qt && has.other == XCB_WINDOW_NONE &&
                               otherWindow != XCB_WINDOW_NONE && focused == otherFrame;
        }
    }
    place.window = has.qt;
    if (has.other != XCB_WINDOW_NONE) {
        place.inOtherWindowOfTheProgram = true;
        rememberOtherWindow(connection, has.other);
    } else if (place.inNoWindow && otherWindow != XCB_WINDOW_NONE) {
        // Such a window that went from the screen with it left it to no one: the program's still.
        place.inOtherWindowOfTheProgram = !viewable(connection, otherWindow);
    } else {
        otherWindow = XCB_WINDOW_NONE;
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
    if (!viewable(connection, id))
        return false;
    const auto focusNow = [connection] {
        const Reply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
            &std::free);
        return focus ? focus->focus : xcb_window_t{XCB_WINDOW_NONE};
    };
    const xcb_window_t before = focusNow();
    // The program's where it is in one of its windows, or follows the pointer into one.
    const bool wasOurs = keyboardPlace().program();
    // The server ignores a change older than its last one. Where that was a window manager's
    // giving a window of the program the keyboard later than the user's last event (a window that
    // came up by itself), and the keyboard is still there, it is asked again as of the last event
    // the program heard of, then of now.
    std::vector<xcb_timestamp_t> times;
    for (const xcb_timestamp_t time : {lastUserTime.load(), lastServerTime.load()}) {
        if (time != XCB_CURRENT_TIME && (times.empty() || times.back() != time))
            times.push_back(time);
    }
    times.push_back(XCB_CURRENT_TIME);
    for (const xcb_timestamp_t time : times) {
        // Back to the window's parent (the window manager's frame) should it go: as Qt sets it.
        xcb_generic_error_t *error = xcb_request_check(
            connection, xcb_set_input_focus_checked(connection, XCB_INPUT_FOCUS_PARENT, id, time));
        if (error) {
            std::free(error);
            return false;
        }
        if (time == XCB_CURRENT_TIME)
            break;
        // Taken; or moved meanwhile by another, whose it is; or it was not the program's.
        if (const xcb_window_t now = focusNow(); now == id || now != before || !wasOurs)
            break;
    }
    return true;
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

void askForAttention(QWindow *window, bool ask)
{
    if (!window)
        return;
    if (xcb_connection_t *connection = x11(); connection && window->handle()) {
        // Qt's alert() asks for nothing while it holds the window, or one over it, active: its
        // news that the user went elsewhere may wait behind work done in this thread. The window
        // manager is asked as Qt would ask it (a _NET_WM_STATE request to the root window).
        const auto id = static_cast<xcb_window_t>(window->winId());
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr), &std::free);
        if (!tree)
            return;
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = atoms(connection).netWmState;
        message.data.data32[0] = ask ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
        message.data.data32[1] = atoms(connection).demandsAttention;
        message.data.data32[3] = 1; // from an application
        xcb_send_event(connection, 0, tree->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
        return;
    }
    if (ask) {
        window->alert(0);
        return;
    }
    // QWindow stops asking by itself only when it becomes active (or after a time given).
    QMetaObject::invokeMethod(window, "_q_clearAlert");
}

class KeyboardArrivals::Filter final : public QAbstractNativeEventFilter
{
  public:
    explicit Filter(std::function<bool(QWindow *, Arrival)> arrived) : arrived_(std::move(arrived))
    {
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_BUTTON_PRESS: {
            // The same fields in both.
            const auto *press = static_cast<const xcb_key_press_event_t *>(message);
            heardAt(press->time, true);
            pressed(press->event);
            return false;
        }
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
            heardAt(static_cast<const xcb_key_release_event_t *>(message)->time, true);
            return false;
        case XCB_PROPERTY_NOTIFY:
            heardAt(static_cast<const xcb_property_notify_event_t *>(message)->time, false);
            return false;
        case XCB_CLIENT_MESSAGE:
            return tookFocus(*static_cast<const xcb_client_message_event_t *>(message));
        case XCB_FOCUS_IN:
            return cameIn(*static_cast<const xcb_focus_in_event_t *>(message));
        case XCB_FOCUS_OUT:
            return wentOut(*static_cast<const xcb_focus_out_event_t *>(message));
        default:
            return false;
        }
    }

  private:
    // Not the pointer's window under a window that has it, nor the keyboard following the pointer:
    // the keyboard itself.
    static bool theKeyboardItself(uint8_t detail)
    {
        return detail != XCB_NOTIFY_DETAIL_POINTER && detail != XCB_NOTIFY_DETAIL_POINTER_ROOT &&
               detail != XCB_NOTIFY_DETAIL_NONE;
    }

    // True: the news is stale, and Qt is not told.
    bool cameIn(const xcb_focus_in_event_t &in)
    {
        // A keyboard grab beginning (a menu) is not the keyboard coming.
        if (!theKeyboardItself(in.detail) || in.mode == XCB_NOTIFY_MODE_GRAB)
            return false;
        QWindow *window = qtWindowOf(in.event);
        if (!window && !watched(in.event))
            return false;
        passing_ = in.mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
        // Where it is now, not where it passed while the program was busy.
        const KeyboardPlace place = keyboardPlace();
        if (!place.known)
            return false;
        const bool there =
            window ? place.window == window : place.inOtherWindowOfTheProgram && !place.inNoWindow;
        if (!there)
            return window != nullptr;
        if (in.mode == XCB_NOTIFY_MODE_WHILE_GRABBED) {
            // Another program holds the keyboard (a window switcher on its way): Qt hears of the
            // window once the user let go there, and does not ask for a modal window over it
            // meanwhile.
            arrived_(window, Arrival::Passing);
            return window != nullptr;
        }
        return arrived_(window, Arrival::Came) && window != nullptr;
    }

    // True: Qt is not told.
    bool wentOut(const xcb_focus_out_event_t &out)
    {
        QWindow *window = qtWindowOf(out.event);
        // Qt asks the window manager for the modal window over a window the keyboard leaves (for
        // a window switcher's grab too): it would take the keyboard back from where the user went
        // (another program, or on through the switcher). Qt never held a window under a modal one
        // active.
        const bool keptFromQt = window && out.detail != XCB_NOTIFY_DETAIL_POINTER &&
                                blockedByModal(window) && QGuiApplication::focusWindow() != window;
        if (out.mode == XCB_NOTIFY_MODE_GRAB || out.mode == XCB_NOTIFY_MODE_UNGRAB)
            return keptFromQt;
        // From the root to a window, which may be another program's: once it was there, no
        // window having it is no longer the program's.
        if (otherWindow != XCB_WINDOW_NONE && isRoot(x11(), out.event)) {
            keyboardPlace();
            return false;
        }
        // Where it went: a window of the program's that is not Qt's is remembered, so that it is
        // the program's when it leaves the keyboard to no one as it goes.
        if (theKeyboardItself(out.detail) && out.detail != XCB_NOTIFY_DETAIL_INFERIOR &&
            (window || watched(out.event)))
            keyboardPlace();
        return keptFromQt;
    }

    void pressed(xcb_window_t in)
    {
        QWindow *window = nullptr;
        for (QWindow *w : QGuiApplication::allWindows()) {
            if (w->handle() && static_cast<xcb_window_t>(w->winId()) == in) {
                window = w;
                break;
            }
        }
        while (window && window->parent())
            window = window->parent();
        // Where it still is the program's: read late, it may have been meant for a window the
        // user has left since.
        if (window && keyboardPlace().program())
            arrived_(window, Arrival::Pressed);
    }

    // True: Qt is not told. Qt takes the window manager's offer of the keyboard for a window under
    // a modal one as a cue to ask for the modal window, which would stop a window switcher on its
    // way (it passes through the program's windows at the user's keys) and, read late, take the
    // keyboard back from where the user went since.
    bool tookFocus(const xcb_client_message_event_t &message)
    {
        xcb_connection_t *connection = x11();
        if (!connection || message.format != 32 || message.type != atoms(connection).wmProtocols ||
            message.data.data32[0] != atoms(connection).wmTakeFocus)
            return false;
        heardAt(message.data.data32[1], true);
        QWindow *window = qtWindowOf(message.window);
        if (!window)
            return false;
        // The program passes the keyboard on from a window under a modal one itself, as it comes
        // (see Arrival::Came); a window switcher passing through is left alone.
        if (passing_ || blockedByModal(window))
            return true;
        const KeyboardPlace place = keyboardPlace();
        return place.known && place.window != window && !place.inNoWindow;
    }

    // The last news of the keyboard coming to a window of the program came while another program
    // held it grabbed.
    bool passing_ = false;

    std::function<bool(QWindow *, Arrival)> arrived_;
};

KeyboardArrivals::KeyboardArrivals(std::function<bool(QWindow *, Arrival)> arrived)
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
