#include "platform/WindowSystem.h"

#include "platform/WindowFrames.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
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

// Probes asked about a kind live this long at most; a window manager at work answers at once.
constexpr int kProbeLifeMs = 5000;
// How often a frame asked about is looked for.
constexpr int kFramePollMs = 5;

} // namespace

// Watches the X events of the program's windows, before Qt handles them.
class WindowWatch final : public QAbstractNativeEventFilter
{
  public:
    WindowWatch(xcb_connection_t *connection, xcb_window_t root)
        : connection_(connection), root_(root)
    {
        // Interned once, asked together.
        const char *names[] = {"_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS",
                               "_NET_SUPPORTED"};
        xcb_intern_atom_cookie_t cookies[3];
        for (int i = 0; i < 3; ++i)
            cookies[i] = xcb_intern_atom(connection_, 0,
                                         static_cast<uint16_t>(std::strlen(names[i])), names[i]);
        xcb_atom_t *atoms[] = {&frameExtents_, &requestFrameExtents_, &supported_};
        for (int i = 0; i < 3; ++i) {
            const Reply<xcb_intern_atom_reply_t> reply(
                xcb_intern_atom_reply(connection_, cookies[i], nullptr));
            *atoms[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        }
        instance_ = this;
    }
    ~WindowWatch() override
    {
        instance_ = nullptr;
        for (const QPointer<QWindow> &probe : probes_)
            delete probe.data();
    }
    WindowWatch(const WindowWatch &) = delete;
    WindowWatch &operator=(const WindowWatch &) = delete;

    static WindowWatch *instance() { return instance_; }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        auto *event = static_cast<xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            mapped(reinterpret_cast<xcb_map_notify_event_t *>(event)->window);
            return false;
        case XCB_EXPOSE:
            exposed(*reinterpret_cast<xcb_expose_event_t *>(event));
            return false;
        case XCB_UNMAP_NOTIFY:
            forget(reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window);
            return false;
        case XCB_DESTROY_NOTIFY: // its number may be given to a window made later
            forget(reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window);
            return false;
        case XCB_CONFIGURE_NOTIFY:
            return placeTold(reinterpret_cast<xcb_configure_notify_event_t *>(event));
        case XCB_PROPERTY_NOTIFY:
            propertyChanged(*reinterpret_cast<xcb_property_notify_event_t *>(event));
            return false;
        default:
            return false;
        }
    }

    std::optional<QMargins> expected(const QWindow &window)
    {
        const WindowKind kind = kindOf(window);
        if (!frames_.knows(kind) && window.handle())
            ask(static_cast<xcb_window_t>(window.winId()), kind);
        return frames_.frameOf(kind);
    }

    // Qt has been told where the window manager put the window since it was last mapped; a
    // window Qt does not have placed by the window manager counts as told.
    bool told(const QWindow &window) const
    {
        if (!window.handle())
            return true;
        const auto id = static_cast<xcb_window_t>(window.winId());
        return std::find(told_.begin(), told_.end(), id) != told_.end() || !managedWindow(id);
    }

    // Where Qt last asked the window manager to put the window: the position and gravity it
    // wrote into the window's size hints (ICCCM WM_NORMAL_HINTS); nullopt when it left the place
    // to the window manager.
    std::optional<QRect> askedPlace(const QWindow &window)
    {
        const auto id = static_cast<xcb_window_t>(window.winId());
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, id, XCB_ATOM_WM_NORMAL_HINTS,
                                                    XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                                   nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 18 * 4)
            return std::nullopt;
        const auto *hints = static_cast<const int32_t *>(xcb_get_property_value(reply.get()));
        enum { Flags = 0, X = 1, Y = 2, Gravity = 17 };
        constexpr uint32_t userPosition = 1, programPosition = 4, gravityGiven = 512;
        const auto flags = static_cast<uint32_t>(hints[Flags]);
        if (!(flags & (userPosition | programPosition)))
            return std::nullopt;
        QRect place(QPoint(hints[X], hints[Y]), window.size());
        // Static gravity places the window itself; any other, as Qt asks, its frame's corner.
        if ((flags & gravityGiven) && hints[Gravity] != XCB_GRAVITY_STATIC) {
            const QMargins frame = expected(window).value_or(QMargins());
            place.translate(frame.left(), frame.top());
        }
        return place;
    }

    // Whether the window manager says it answers questions about frames (a round trip to the
    // server, not to the window manager). Only one that says so is asked, once per kind.
    bool answersRequests() const
    {
        if (requestFrameExtents_ == XCB_ATOM_NONE)
            return false;
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, root_, supported_, XCB_ATOM_ATOM, 0, 1024), nullptr));
        if (!reply || reply->format != 32)
            return false;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        return std::find(atoms, atoms + count, requestFrameExtents_) != atoms + count;
    }

    void askAboutKind(Qt::WindowFlags flags, bool fixedSize)
    {
        const WindowKind kind{flags, fixedSize};
        if (frames_.knows(kind) || asked(kind) || !answersRequests())
            return;
        // A window of the kind that is never shown: the window manager reads its properties.
        auto *probe = new QWindow;
        probe->setFlags(flags);
        probe->resize(200, 100);
        if (fixedSize) {
            probe->setMinimumSize(probe->size());
            probe->setMaximumSize(probe->size());
        }
        probe->create();
        probes_.emplace_back(probe);
        QTimer::singleShot(kProbeLifeMs, probe, [probe] { probe->deleteLater(); });
        ask(static_cast<xcb_window_t>(probe->winId()), kind);
    }

  private:
    // The top-level window of ours that Qt places with the window manager (not a menu or tool
    // tip, which Qt places itself), for an X window.
    static QWindow *managedWindow(xcb_window_t id)
    {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (!window->handle() || static_cast<xcb_window_t>(window->winId()) != id)
                continue;
            const Qt::WindowType type = window->type();
            if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
                window->flags().testFlag(Qt::BypassWindowManagerHint))
                return nullptr;
            return window;
        }
        return nullptr;
    }

    // A window mapped is still being framed until it can be seen; only then is Qt told. It may
    // stay mapped in a frame not shown (fluxbox keeps a window of another workspace so): then it
    // is told on the expose that comes when it can be seen, and nothing is sent meanwhile.
    void mapped(xcb_window_t id)
    {
        if (!managedWindow(id))
            return;
        std::erase(told_, id);
        if (!toBeTold(id))
            toTell_.push_back(id);
        tell(id);
    }

    void exposed(const xcb_expose_event_t &event)
    {
        // Once for a series of exposed rectangles, at its last.
        if (event.count == 0 && toBeTold(event.window))
            tell(event.window);
    }

    bool toBeTold(xcb_window_t id) const
    {
        return std::find(toTell_.begin(), toTell_.end(), id) != toTell_.end();
    }

    void forget(xcb_window_t id)
    {
        std::erase(askedWindows_, id);
        std::erase(toTell_, id);
        std::erase(told_, id);
    }

    // Qt reads a window's place from the server as it handles a ConfigureNotify, but it can
    // handle one while the window manager is still putting the window into its frame, and then
    // keeps that interim place when no later event comes. So once the window can be seen, it is
    // sent one more, to itself alone (an empty event mask), which Qt takes as the window
    // manager's word on the window's place and frame. It is marked as ours by naming the window
    // as its own sibling, something no real one does, and its place and size are read from the
    // server as it is handled, so it can never overtake a later word of the window manager's.
    //
    // This rests on three things Qt does, checked on Qt 6.4 (should an update break one, Qt's
    // idea of a window's place differs from the server's, and the window-manager tests fail):
    // - Qt takes the place in a sent ConfigureNotify as it stands, as the window manager's word
    //   (ICCCM), where it asks the server for the place of one the server made;
    // - it hands the event to native event filters before it reads it, and reads what a filter
    //   left in it;
    // - a ConfigureNotify with a later one for the same window already queued is dropped before
    //   any filter sees it: the later word wins, and ours, never handled, leaves the window to be
    //   told on its next expose.
    void tell(xcb_window_t id)
    {
        xcb_configure_notify_event_t event = {};
        event.response_type = XCB_CONFIGURE_NOTIFY;
        event.event = id;
        event.window = id;
        event.above_sibling = id;
        xcb_send_event(connection_, 0, id, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(connection_);
    }

    bool placeTold(xcb_configure_notify_event_t *event)
    {
        if (!(event->response_type & 0x80) || event->above_sibling != event->window ||
            event->event != event->window)
            return false;
        const xcb_window_t id = event->window;
        if (!toBeTold(id))
            return true; // told already, or gone
        // Errors are taken here: the window may be gone, and that is no error of Qt's.
        const auto stateCookie = xcb_get_window_attributes(connection_, id);
        const auto originCookie = xcb_translate_coordinates(connection_, id, root_, 0, 0);
        const auto sizeCookie = xcb_get_geometry(connection_, id);
        xcb_generic_error_t *error = nullptr;
        const Reply<xcb_get_window_attributes_reply_t> state(
            xcb_get_window_attributes_reply(connection_, stateCookie, &error));
        std::free(std::exchange(error, nullptr));
        const Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(connection_, originCookie, &error));
        std::free(std::exchange(error, nullptr));
        const Reply<xcb_get_geometry_reply_t> size(
            xcb_get_geometry_reply(connection_, sizeCookie, &error));
        std::free(error);
        // A window not shown yet in its frame is told on the expose that comes when it shows.
        if (!state || !origin || !size || !managedWindow(id) ||
            state->map_state != XCB_MAP_STATE_VIEWABLE)
            return true;
        std::erase(toTell_, id);
        told_.push_back(id);
        event->x = origin->dst_x;
        event->y = origin->dst_y;
        event->width = size->width;
        event->height = size->height;
        event->border_width = size->border_width;
        event->above_sibling = XCB_NONE;
        return false;
    }

    // The window manager sets a window's frame extents as it frames it, and as it answers a
    // question about it: either way they are the frame of the window's kind. What it sets on a
    // window it lets go of (openbox: no frame at all, on a wait window just hidden) is not: of a
    // window not shown, only the answer to a question (a probe's, or one asked before showing).
    void propertyChanged(const xcb_property_notify_event_t &event)
    {
        if (event.atom != frameExtents_ || event.atom == XCB_ATOM_NONE ||
            event.state != XCB_PROPERTY_NEW_VALUE)
            return;
        QWindow *window = managedWindow(event.window);
        // A maximised or full-screen window may lose its frame; that is not its kind's.
        if (!window || window->windowStates() != Qt::WindowNoState)
            return;
        const bool answer = std::erase(askedWindows_, event.window) > 0;
        if (!window->isVisible() && !answer)
            return;
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, event.window, frameExtents_, XCB_ATOM_CARDINAL, 0, 4),
            nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
            return;
        // Left, right, top, bottom.
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
        const QMargins frame(static_cast<int>(std::min<uint32_t>(v[0], 0x7fff)),
                             static_cast<int>(std::min<uint32_t>(v[2], 0x7fff)),
                             static_cast<int>(std::min<uint32_t>(v[1], 0x7fff)),
                             static_cast<int>(std::min<uint32_t>(v[3], 0x7fff)));
        if (!plausibleFrame(frame))
            return;
        frames_.learn(kindOf(*window), frame);
        for (QPointer<QWindow> &probe : probes_) {
            if (probe == window)
                probe->deleteLater();
        }
        std::erase_if(probes_, [](const QPointer<QWindow> &probe) { return probe.isNull(); });
    }

    // A kind framed alike was asked about: the answer serves for both.
    bool asked(const WindowKind &kind) const
    {
        return std::any_of(asked_.begin(), asked_.end(),
                           [&](const WindowKind &one) { return one.framedAlike(kind); });
    }

    void ask(xcb_window_t id, const WindowKind &kind)
    {
        if (asked(kind) || !answersRequests())
            return;
        asked_.push_back(kind);
        askedWindows_.push_back(id);
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = requestFrameExtents_;
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(connection_);
    }

    static inline WindowWatch *instance_ = nullptr;

    xcb_connection_t *connection_;
    xcb_window_t root_;
    xcb_atom_t frameExtents_ = XCB_ATOM_NONE;
    xcb_atom_t requestFrameExtents_ = XCB_ATOM_NONE;
    xcb_atom_t supported_ = XCB_ATOM_NONE;
    std::vector<xcb_window_t> toTell_; // mapped, Qt not told yet
    std::vector<xcb_window_t> told_;   // seen, and Qt told where
    FrameBook frames_;
    std::vector<WindowKind> asked_;
    std::vector<xcb_window_t> askedWindows_; // asked about, not answered, unmapped nor gone since
    std::vector<QPointer<QWindow>> probes_;
};

WindowPlaces::WindowPlaces(QGuiApplication &app)
{
    // The offscreen platform answers for X11 too, without a connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const auto *native = app.nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = native ? native->connection() : nullptr;
    if (!connection || WindowWatch::instance())
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    watch_ = std::make_unique<WindowWatch>(connection, screen->root);
    app.installNativeEventFilter(watch_.get());
}

WindowPlaces::~WindowPlaces() = default; // the filter takes itself out as it goes

std::optional<QMargins> expectedFrame(const QWindow &window)
{
    WindowWatch *watch = WindowWatch::instance();
    return watch ? watch->expected(window) : std::nullopt;
}

QRect intendedGeometry(const QWindow &window)
{
    WindowWatch *watch = WindowWatch::instance();
    if (!watch || watch->told(window))
        return window.geometry();
    return watch->askedPlace(window).value_or(window.geometry());
}

QRect intendedFrameGeometry(const QWindow &window)
{
    return intendedGeometry(window).marginsAdded(
        frameToCount(window.frameMargins(), expectedFrame(window),
                     window.flags().testFlag(Qt::FramelessWindowHint)));
}

QPoint centringMove(const QWindow &window, const QRect &geometry, const QRect &frameGeometry,
                    const QRect &area, const QRect &desk)
{
    return centringMove(geometry, frameGeometry, expectedFrame(window),
                        window.flags().testFlag(Qt::FramelessWindowHint), area, desk);
}

void whenFrameKnown(QWindow &window, int limitMs, QObject *context, std::function<void()> then)
{
    window.create();
    WindowWatch *watch = WindowWatch::instance();
    if (!watch || !watch->answersRequests() || expectedFrame(window)) {
        QTimer::singleShot(0, context, std::move(then));
        return;
    }
    auto *poll = new QTimer(context);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(
        poll, &QTimer::timeout, poll,
        [poll, clock, limitMs, handle = QPointer<QWindow>(&window), then = std::move(then)] {
            if (handle && !expectedFrame(*handle) && clock.elapsed() < limitMs)
                return;
            poll->deleteLater();
            poll->stop();
            then();
        });
    poll->start(kFramePollMs);
}

void askFrameOfKind(Qt::WindowFlags flags, bool fixedSize)
{
    if (WindowWatch *watch = WindowWatch::instance())
        watch->askAboutKind(flags, fixedSize);
}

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

} // namespace quillet::platform
