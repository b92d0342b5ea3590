#include "platform/WindowSystem.h"

#include "platform/WindowFrames.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QScreen>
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
// The width a probe is changed to after its question, in device pixels: one it does not have.
constexpr uint16_t kPassedWidth = 1;

// The X server counts in device pixels, Qt's geometry in logical ones (a screen's corner is the
// same in both): what the server says is converted where it is read.
QMarginsF logical(const QMargins &frame, const QWindow &window)
{
    return frame.toMarginsF() / window.devicePixelRatio();
}

QPointF logical(const QPoint &point, const QWindow &window)
{
    const QScreen *screen = window.screen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    return origin + QPointF(point - origin) / window.devicePixelRatio();
}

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
        for (const Question &question : questions_)
            delete question.probe.data();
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
        case XCB_CONFIGURE_NOTIFY: {
            auto *configured = reinterpret_cast<xcb_configure_notify_event_t *>(event);
            questionPassed(*configured);
            return placeTold(configured);
        }
        case XCB_PROPERTY_NOTIFY:
            propertyChanged(*reinterpret_cast<xcb_property_notify_event_t *>(event));
            return false;
        default:
            return false;
        }
    }

    std::optional<QMarginsF> expected(const QWindow &window)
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

    // Where the window stands as the server has it (Qt holds it rounded to whole logical pixels).
    std::optional<QRectF> placeOnServer(const QWindow &window)
    {
        const std::optional<ServerPlace> place =
            serverPlace(static_cast<xcb_window_t>(window.winId()));
        if (!place)
            return std::nullopt;
        return QRectF(logical(place->origin, window),
                      QSizeF(place->width, place->height) / window.devicePixelRatio());
    }

    // Where Qt last asked the window manager to put the window: the position and gravity it
    // wrote into the window's size hints (ICCCM WM_NORMAL_HINTS); nullopt when it left the place
    // to the window manager.
    std::optional<QRectF> askedPlace(const QWindow &window)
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
        QRectF place(logical(QPoint(hints[X], hints[Y]), window), window.size());
        // Static gravity places the window itself; any other, as Qt asks, its frame's corner.
        if ((flags & gravityGiven) && hints[Gravity] != XCB_GRAVITY_STATIC) {
            const QMarginsF frame = expected(window).value_or(QMarginsF());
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

    void askAboutKind(const WindowKind &kind)
    {
        const bool beingAsked =
            std::any_of(questions_.begin(), questions_.end(),
                        [&](const Question &q) { return q.kind.framedAlike(kind); });
        if (beingAsked || settled(kind))
            return;
        // A window of the kind that is never shown: the window manager reads its properties.
        auto *probe = new QWindow;
        probe->setFlags(kind.flags);
        probe->resize(200, 100);
        if (kind.fixedSize) {
            probe->setMinimumSize(probe->size());
            probe->setMaximumSize(probe->size());
        }
        probe->create();
        QTimer::singleShot(kProbeLifeMs, probe, [probe] { probe->deleteLater(); });
        const auto id = static_cast<xcb_window_t>(probe->winId());
        ask(id, kind); // unless a window of the kind was asked about already
        // Then a change of its size, which the window manager passes on to the server as it
        // takes requests in turn: once the server has made it, the question was answered before
        // or never will be (fluxbox says it answers, and does not).
        const uint32_t width = kPassedWidth;
        xcb_configure_window(connection_, id, XCB_CONFIG_WINDOW_WIDTH, &width);
        xcb_flush(connection_);
        questions_.push_back({id, probe, kind});
    }

    // Calls `then` from the event loop once the frame of the kind is known or the window manager
    // is known not to tell it; after `limitMs` at most; not at all once `context` is gone.
    void whenSettled(const WindowKind &kind, int limitMs, QObject *context,
                     std::function<void()> then)
    {
        askAboutKind(kind);
        if (settled(kind)) {
            QTimer::singleShot(0, context, std::move(then));
            return;
        }
        auto waiter = std::make_shared<Waiter>(Waiter{kind, context, std::move(then)});
        waiters_.push_back(waiter);
        QTimer::singleShot(limitMs, context, [waiter] {
            if (!std::exchange(waiter->called, true))
                waiter->then();
        });
    }

  private:
    struct Waiter {
        WindowKind kind;
        QPointer<QObject> context;
        std::function<void()> then;
        bool called = false;
    };
    struct Question {
        xcb_window_t id;
        QPointer<QWindow> probe;
        WindowKind kind;
    };

    // The kind's frame is known, or the window manager does not tell it.
    bool settled(const WindowKind &kind) const
    {
        return frames_.knows(kind) || !answersRequests() ||
               std::any_of(unanswered_.begin(), unanswered_.end(),
                           [&](const WindowKind &one) { return one.framedAlike(kind); });
    }

    // Calls every waiter whose kind is settled now, each once.
    void callSettled()
    {
        std::vector<std::shared_ptr<Waiter>> ready;
        std::erase_if(waiters_, [&](const std::shared_ptr<Waiter> &waiter) {
            if (waiter->called)
                return true;
            if (!settled(waiter->kind))
                return false;
            ready.push_back(waiter);
            return true;
        });
        for (const std::shared_ptr<Waiter> &waiter : ready) {
            waiter->called = true;
            if (waiter->context)
                QTimer::singleShot(0, waiter->context, std::move(waiter->then));
        }
    }

    // The server made the size change asked after a question: the window manager has taken the
    // question, and answered it if it ever will.
    void questionPassed(const xcb_configure_notify_event_t &event)
    {
        if ((event.response_type & 0x80) || event.event != event.window ||
            event.width != kPassedWidth)
            return;
        const auto it = std::find_if(questions_.begin(), questions_.end(),
                                     [&](const Question &q) { return q.id == event.window; });
        if (it == questions_.end())
            return;
        if (!frames_.knows(it->kind))
            unanswered_.push_back(it->kind);
        if (it->probe)
            it->probe->deleteLater();
        questions_.erase(it);
        callSettled();
    }

    // Where a window stands on the screen, and its size, as the server has them (its pixels).
    struct ServerPlace {
        QPoint origin;
        uint16_t width;
        uint16_t height;
        uint16_t border;
    };
    // nullopt when the window is gone: an error taken here, which is no error of Qt's.
    std::optional<ServerPlace> serverPlace(xcb_window_t id) const
    {
        const auto originCookie = xcb_translate_coordinates(connection_, id, root_, 0, 0);
        const auto sizeCookie = xcb_get_geometry(connection_, id);
        xcb_generic_error_t *error = nullptr;
        const Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(connection_, originCookie, &error));
        std::free(std::exchange(error, nullptr));
        const Reply<xcb_get_geometry_reply_t> size(
            xcb_get_geometry_reply(connection_, sizeCookie, &error));
        std::free(error);
        if (!origin || !size)
            return std::nullopt;
        return ServerPlace{
            {origin->dst_x, origin->dst_y}, size->width, size->height, size->border_width};
    }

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
        std::erase_if(questions_, [id](const Question &q) { return q.id == id; });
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
        const std::optional<ServerPlace> place = serverPlace(id);
        xcb_generic_error_t *error = nullptr;
        const Reply<xcb_get_window_attributes_reply_t> state(
            xcb_get_window_attributes_reply(connection_, stateCookie, &error));
        std::free(error);
        // A window not shown yet in its frame is told on the expose that comes when it shows.
        if (!state || !place || !managedWindow(id) || state->map_state != XCB_MAP_STATE_VIEWABLE)
            return true;
        std::erase(toTell_, id);
        told_.push_back(id);
        event->x = static_cast<int16_t>(place->origin.x());
        event->y = static_cast<int16_t>(place->origin.y());
        event->width = place->width;
        event->height = place->height;
        event->border_width = place->border;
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
        frames_.learn(kindOf(*window), logical(frame, *window));
        callSettled();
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
    std::vector<Question> questions_;        // probes asked with, the size change not made yet
    std::vector<WindowKind> unanswered_;     // asked about, and the window manager did not tell
    std::vector<std::shared_ptr<Waiter>> waiters_;
};

namespace
{

// At a device pixel ratio other than 1, Qt 6.4 asks the window manager to size each window in
// steps of whole device pixels from a base size that is its unset one scaled: -2 by -2 at a ratio
// of 2. fluxbox then reports every window 65534 pixels wide and high, and Qt paints that much for
// minutes. A window's base size is none until it is set.
class BaseSizes final : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::PlatformSurface ||
            static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() !=
                QPlatformSurfaceEvent::SurfaceCreated)
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || !window->isTopLevel())
            return false;
        const QSize base = window->baseSize();
        if (base.width() < 0 || base.height() < 0)
            window->setBaseSize(base.expandedTo(QSize(0, 0)));
        return false;
    }
};

} // namespace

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
    baseSizes_ = std::make_unique<BaseSizes>();
    app.installEventFilter(baseSizes_.get());
}

WindowPlaces::~WindowPlaces() = default; // the filter takes itself out as it goes

std::optional<QMarginsF> expectedFrame(const QWindow &window)
{
    if (WindowWatch *watch = WindowWatch::instance())
        return watch->expected(window);
    return kindOf(window).frameless() ? std::optional(QMarginsF()) : std::nullopt;
}

QRectF intendedFrameGeometry(const QWindow &window)
{
    WindowWatch *watch = WindowWatch::instance();
    std::optional<QRectF> place;
    if (watch && window.handle())
        place = watch->told(window) ? watch->placeOnServer(window) : watch->askedPlace(window);
    return place.value_or(QRectF(window.geometry()))
        .marginsAdded(frameToCount(window.frameMargins(), expectedFrame(window)));
}

void whenFrameSettled(const QWindow &window, int limitMs, QObject *context,
                      std::function<void()> then)
{
    if (WindowWatch *watch = WindowWatch::instance())
        watch->whenSettled(kindOf(window), limitMs, context, std::move(then));
    else
        QTimer::singleShot(0, context, std::move(then));
}

void askFrameOfKind(Qt::WindowFlags flags, bool fixedSize)
{
    if (WindowWatch *watch = WindowWatch::instance())
        watch->askAboutKind({flags, fixedSize});
}

} // namespace quillet::platform
