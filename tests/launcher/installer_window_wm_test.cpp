// The installer program on a real display under a window manager (ctest's
// launcher_tests_window_manager_*: Xvfb, the xcb platform), started as the archive starts it: its
// window is mapped centred on the screen and stays put, says "安装完成", and stays until the user
// closes it; then the program ends with 0. While another installation runs, the window says so
// and closing it ends the program without installing. Elsewhere (offscreen) the test skips.
#include "common/TestEnv.h"
#include "common/UiWait.h"
#include "common/X11Desk.h"
#include "installer_test_support.h"
#include "launcher/installer/uInstallWindow.h"
#include "platform/WindowSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <xcb/xcb.h>

using quillet::test::kEventWaitMs;
using quillet::test::waitUntil;
using quillet::test::X11Desk;

namespace
{

constexpr xcb_keysym_t kEscape = 0xff1b;
constexpr xcb_keysym_t kReturn = 0xff0d;
constexpr qreal kSlack = 1; // pixels of the screen
// How long, at least, the window is watched standing still once it can be seen.
constexpr xcb_timestamp_t kStillMs = 300;

bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) <= kSlack && std::abs(a.y() - b.y()) <= kSlack;
}

// Cut to the pixels that differ from the first one.
QImage ink(const QImage &drawn)
{
    QRect ink;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) != drawn.pixel(0, 0))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return drawn.copy(ink);
}

// A picture of `widget` as the display shows it, at the display's device pixel ratio, over the
// window's background.
QImage drawn(QWidget &widget, const QColor &background)
{
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QImage drawn(widget.size() * ratio, QImage::Format_RGB32);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(background);
    widget.render(&drawn);
    return ink(drawn);
}

// The installer window's heading showing `text`, drawn by the window's own label in this
// process, cut to the text's pixels.
QImage headingShowing(const QString &text)
{
    quillet::installer::InstallWindow window(QString{});
    auto *heading = window.findChild<QLabel *>("statusLabel");
    heading->setText(text);
    heading->adjustSize();
    return drawn(*heading, window.palette().window().color());
}

// The same for the window's detail text.
QImage detailShowing(const QString &text)
{
    quillet::installer::InstallWindow window(QString{});
    window.layout()->activate();
    auto *detail = window.findChild<QTextEdit *>("detailLabel");
    detail->setPlainText(text);
    return drawn(*detail, window.palette().window().color());
}

// Whether `part` appears in `image`, pixel for pixel.
bool shows(const QImage &image, const QImage &part)
{
    if (image.isNull() || part.isNull())
        return false;
    const auto same = [&](int left, int top) {
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x) {
                if ((image.pixel(left + x, top + y) ^ part.pixel(x, y)) & 0xffffff)
                    return false;
            }
        }
        return true;
    };
    for (int top = 0; top + part.height() <= image.height(); ++top) {
        for (int left = 0; left + part.width() <= image.width(); ++left) {
            if (same(left, top))
                return true;
        }
    }
    return false;
}

// What the X server tells of the top-level windows, on a connection of the test's own that
// listens from before the installer starts, kept in the server's order: where each window is
// made and moved, when it is mapped, which the window manager takes into a frame of its own, the
// answers to pings, and marks of the server's time. A look made late can neither miss a move nor
// take a later place for the first.
class ServerEvents
{
  public:
    struct Event {
        enum Kind { Placed, Mapped, Framed, Answered, Marked } kind;
        xcb_window_t window = XCB_NONE;
        QRect place;                   // Placed: with the window's border
        bool overrideRedirect = false; // Mapped: by its program, not the window manager
        xcb_timestamp_t time = 0;      // Marked
    };

    ServerEvents() : x11_([this](const xcb_generic_event_t &event) { keep(&event); })
    {
        if (!x11_.connected())
            return;
        protocols_ = x11_.atom("WM_PROTOCOLS");
        ping_ = x11_.atom("_NET_WM_PING");
        // Top-level windows made, moved and mapped; and the answers to pings, which programs
        // send to the root window.
        x11_.select(x11_.root(),
                    XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        // A window of ours, never mapped, whose property changes carry the server's time.
        xcb_connection_t *c = x11_.connection();
        marker_ = xcb_generate_id(c);
        const uint32_t markerEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, 0, marker_, x11_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &markerEvents);
        // A window never shown whose changes of size go through the window manager.
        turn_ = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, turn_, x11_.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          xcb_setup_roots_iterator(xcb_get_setup(c)).data->root_visual, 0, nullptr);
        xcb_flush(c);
    }

    bool connected() const { return x11_.connected(); }
    const std::vector<Event> &events() const { return events_; }

    // Reads what the server sends until `seen` holds of what has been read.
    bool waitFor(const std::function<bool()> &seen) { return x11_.waitFor(seen); }

    // The server's time now.
    xcb_timestamp_t mark()
    {
        const auto marks = [this] {
            return std::count_if(events_.begin(), events_.end(),
                                 [](const Event &e) { return e.kind == Event::Marked; });
        };
        const auto before = marks();
        xcb_change_property(x11_.connection(), XCB_PROP_MODE_REPLACE, marker_, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(x11_.connection());
        EXPECT_TRUE(waitFor([&] { return marks() > before; }));
        const auto last = std::find_if(events_.rbegin(), events_.rend(),
                                       [](const Event &e) { return e.kind == Event::Marked; });
        return last != events_.rend() ? last->time : 0;
    }

    // Whether the program of `window` answers a ping from its event loop (_NET_WM_PING); false
    // at once when `over` holds (the program has ended).
    bool answers(
        xcb_window_t window, const std::function<bool()> &over = [] { return false; })
    {
        const size_t from = events_.size();
        xcb_client_message_event_t ping{};
        ping.response_type = XCB_CLIENT_MESSAGE;
        ping.format = 32;
        ping.window = window;
        ping.type = protocols_;
        ping.data.data32[0] = ping_;
        ping.data.data32[1] = XCB_CURRENT_TIME;
        ping.data.data32[2] = window;
        xcb_send_event(x11_.connection(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&ping));
        xcb_flush(x11_.connection());
        const auto answered = [&] {
            return std::any_of(
                events_.begin() + static_cast<std::ptrdiff_t>(from), events_.end(),
                [&](const Event &e) { return e.kind == Event::Answered && e.window == window; });
        };
        waitFor([&] { return answered() || over(); });
        return answered();
    }

    // Waits until the window manager has handled every request that reached the server before
    // this call: it takes them in turn, and passes on a change of size of a window of the test's
    // that is never shown, asked for now.
    bool windowManagerTookItsTurn()
    {
        turnWidth_ = turnWidth_ == 1 ? 2 : 1;
        const uint32_t width = turnWidth_;
        xcb_configure_window(x11_.connection(), turn_, XCB_CONFIG_WINDOW_WIDTH, &width);
        xcb_flush(x11_.connection());
        const size_t from = events_.size();
        return waitFor([&] {
            return std::any_of(events_.begin() + static_cast<std::ptrdiff_t>(from), events_.end(),
                               [&](const Event &e) {
                                   return e.kind == Event::Placed && e.window == turn_ &&
                                          e.place.width() == static_cast<int>(width);
                               });
        });
    }

    // Where the top-level window `top` of `window` stands once it has stood still: two turns in a
    // row in which its program answered a ping (so it had sent whatever it asked of the window
    // manager before, also in answer to what it was told) and then the window manager took its
    // turn, without `top` being moved or resized. nullopt, saying what it waited for, when the
    // program ended (`over`) or a wait ran out.
    std::optional<QRect> standingStill(xcb_window_t window, xcb_window_t top,
                                       const std::function<bool()> &over)
    {
        for (int still = 0; still < 2;) {
            const size_t from = events_.size();
            if (!answers(window, over)) {
                ADD_FAILURE() << "waited for the installer to answer a ping, in vain"
                              << (over() ? ": it has ended" : "");
                return std::nullopt;
            }
            if (!windowManagerTookItsTurn()) {
                ADD_FAILURE() << "waited for the window manager to take its turn, in vain";
                return std::nullopt;
            }
            const bool moved = std::any_of(
                events_.begin() + static_cast<std::ptrdiff_t>(from), events_.end(),
                [&](const Event &e) { return e.kind == Event::Placed && e.window == top; });
            still = moved ? 0 : still + 1;
        }
        return placeOf(top);
    }

    // Where the server last put the top-level window, with its border.
    QRect placeOf(xcb_window_t top) const
    {
        const auto last = std::find_if(events_.rbegin(), events_.rend(), [&](const Event &e) {
            return e.kind == Event::Placed && e.window == top;
        });
        return last != events_.rend() ? last->place : QRect();
    }

    // Where in the events the top-level window was first mapped, and where it stood then.
    std::optional<std::pair<size_t, QRect>> mapping(xcb_window_t top) const
    {
        QRect place;
        for (size_t i = 0; i < events_.size(); ++i) {
            const Event &e = events_[i];
            if (e.window != top)
                continue;
            if (e.kind == Event::Placed)
                place = e.place;
            else if (e.kind == Event::Mapped)
                return std::make_pair(i, place);
        }
        return std::nullopt;
    }

    // The sizes of the top-level windows their programs mapped past the window manager so far.
    std::vector<QSize> mappedPastTheWindowManager() const
    {
        std::vector<QSize> sizes;
        for (const Event &e : events_) {
            if (e.kind != Event::Mapped || !e.overrideRedirect)
                continue;
            const auto placed = std::find_if(events_.begin(), events_.end(), [&](const Event &p) {
                return p.kind == Event::Placed && p.window == e.window;
            });
            sizes.push_back(placed != events_.end() ? placed->place.size() : QSize());
        }
        return sizes;
    }

    // The windows the window manager has taken into frames of its own so far.
    std::set<xcb_window_t> framed() const
    {
        std::set<xcb_window_t> framed;
        for (const Event &e : events_) {
            if (e.kind == Event::Framed)
                framed.insert(e.window);
        }
        return framed;
    }

  private:
    void keep(const xcb_generic_event_t *event)
    {
        const bool sent = event->response_type & 0x80;
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY:
            if (const auto *e = reinterpret_cast<const xcb_create_notify_event_t *>(event);
                e->parent == x11_.root())
                placed(*e);
            break;
        case XCB_CONFIGURE_NOTIFY:
            if (const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
                !sent && e->event == x11_.root() && e->window != x11_.root())
                placed(*e);
            break;
        case XCB_MAP_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (!sent && e->event == x11_.root())
                events_.push_back({Event::Mapped, e->window, {}, e->override_redirect != 0, 0});
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            if (!sent && e->event == x11_.root() && e->parent != x11_.root())
                events_.push_back({Event::Framed, e->window, {}, false, 0});
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto *e = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (e->window == x11_.root() && e->type == protocols_ && e->data.data32[0] == ping_)
                events_.push_back({Event::Answered, e->data.data32[2], {}, false, 0});
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (e->window == marker_)
                events_.push_back({Event::Marked, marker_, {}, false, e->time});
            break;
        }
        default:
            break;
        }
    }

    // Where a top-level window is made or moved to, with its border.
    template <class Notice> void placed(const Notice &e)
    {
        events_.push_back({Event::Placed,
                           e.window,
                           {e.x, e.y, e.width + 2 * e.border_width, e.height + 2 * e.border_width},
                           false,
                           0});
    }

    xcb_window_t marker_ = XCB_NONE;
    xcb_window_t turn_ = XCB_NONE;
    uint32_t turnWidth_ = 1;
    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t ping_ = XCB_ATOM_NONE;
    std::vector<Event> events_;
    quillet::test::X11Events x11_; // last: it hands events over to the members above
};

class InstallerUnderAWindowManager : public quillet::test::QuilletTest
{
  protected:
    struct Closing {
        const char *how;
        std::function<void(xcb_window_t)> close;
    };

    void SetUp() override
    {
        QuilletTest::SetUp();
        if (!desk.available())
            GTEST_SKIP() << "needs the xcb platform under a window manager";
        // The entry starts the program once its window manager has taken the screen.
        ASSERT_TRUE(desk.windowManagerRuns()) << "no window manager runs on this display";
        answers = desk.windowManagerAnswersFrameRequests();
        // Only a window manager seen never to answer counts as one that does not.
        ASSERT_FALSE(HasFailure()) << "whether the window manager answers is not known";
        stage = quillet::test::makeInstallerStage(env().root() + "/stage", "client program", true);
    }

    // Each way a user closes the window.
    std::vector<Closing> closings()
    {
        return {
            {"Escape",
             [this](xcb_window_t window) {
                 focus(window);
                 EXPECT_TRUE(desk.pressKey(kEscape));
             }},
            {"Enter, which presses the close button",
             [this](xcb_window_t window) {
                 focus(window);
                 EXPECT_TRUE(desk.pressKey(kReturn));
             }},
            {"the window manager's close box",
             [this](xcb_window_t window) { desk.requestClose(window); }},
        };
    }

    // Starts the installer program as the archive does, installing into `data`.
    void start(QProcess &installer, const QString &data)
    {
        installer.setProcessEnvironment(
            quillet::test::installerEnvironment({{"XDG_DATA_HOME", data},
                                                 {"DISPLAY", qEnvironmentVariable("DISPLAY")},
                                                 {"QT_QPA_PLATFORM", "xcb"}}));
        installer.start(stage + "/quillet-installer", {});
        ASSERT_TRUE(installer.waitForStarted(kEventWaitMs));
    }

    // The installer's window, once it can be seen; XCB_NONE, saying what the installer did
    // instead (it ended or said it goes on without one) or what was seen when the wait ran out.
    xcb_window_t windowOf(QProcess &installer)
    {
        xcb_window_t window = XCB_NONE;
        QByteArray said;
        const auto shown = [&] {
            window = desk.windowOf(installer.processId(), "安装 Quillet 企业名片管理");
            return window != XCB_NONE && desk.viewable(window);
        };
        const auto without = [&] {
            said += installer.readAllStandardError();
            return installer.state() == QProcess::NotRunning || said.contains("不打开窗口继续安装");
        };
        waitUntil([&] { return shown() || without(); });
        if (shown())
            return window;
        const std::string printed = installer.readAllStandardOutput().toStdString() +
                                    said.toStdString() +
                                    installer.readAllStandardError().toStdString();
        if (without()) {
            ADD_FAILURE() << "the installer goes on without its window ("
                          << (installer.state() == QProcess::NotRunning ? "ended" : "running")
                          << "); it printed:\n"
                          << printed;
        } else {
            ADD_FAILURE() << "waited for the installer's window to be seen, in vain: "
                          << (window == XCB_NONE ? "it has no window named so"
                                                 : "its window is there, not viewable")
                          << "; it printed:\n"
                          << printed;
        }
        return XCB_NONE;
    }

    // Starts the installer into `data`, which another installation holds; its window once it says
    // so, else XCB_NONE, saying what it saw.
    xcb_window_t startWaiting(QProcess &installer, const QString &data)
    {
        const QImage waiting = detailShowing("另一个安装程序正在运行，等它结束后继续安装。");
        EXPECT_FALSE(waiting.isNull());
        start(installer, data);
        const xcb_window_t window = windowOf(installer);
        if (window == XCB_NONE)
            return XCB_NONE;
        if (!quillet::test::readyUnlessBlocked([&] { return shows(desk.image(window), waiting); },
                                               "the window to say that another installation runs",
                                               &installer))
            return XCB_NONE;
        return window;
    }

    // Where the window's frame would stand centred on the part of the screen left to windows, in
    // the server's pixels.
    QPointF centreOfDesk() const { return QRectF(desk.workArea()).center(); }

    // Clicks into the window, as a user does before typing, until it has the keyboard.
    void focus(xcb_window_t window)
    {
        const QRect area = desk.geometry(window);
        desk.movePointer(area.topLeft() + QPoint(area.width() / 2, 8));
        desk.click(1);
        EXPECT_TRUE(waitUntil([&] { return desk.focus() == window; }));
    }

    // Where the installer's window stands once it has stood still, frame and all.
    std::optional<QRect> standingStill(ServerEvents &server, QProcess &installer,
                                       xcb_window_t window)
    {
        return server.standingStill(window, desk.topLevelOf(window),
                                    [&] { return installer.state() != QProcess::Running; });
    }

    static void waitForEnd(QProcess &installer)
    {
        if (!installer.waitForFinished(kEventWaitMs)) {
            installer.kill();
            ADD_FAILURE() << "the installer did not end once its window was closed"
                          << (installer.waitForFinished(kEventWaitMs) ? "" : ", nor once killed");
        }
        EXPECT_EQ(installer.exitStatus(), QProcess::NormalExit);
    }

    X11Desk desk;
    bool answers = false;
    QString stage;
};

// A failure that names a long folder makes the window taller than it opened; once it has stood
// still, it stands centred at its new size: grown before it was shown (as the failure comes at
// once, it mostly is), and grown after it was seen on the screen (the failure held back until then
// by another installation). Under a window manager that never says its frames beforehand, the
// first is the first framed window there and is not held to the centre; the second is centred
// with the frame it has by then.
TEST_F(InstallerUnderAWindowManager, AWindowGrownForALongFailureStandsCentred)
{
    const QImage failed = headingShowing("安装失败");
    const QString folder = env().root() + "/" + QString(200, 'd') + "/" + QString(200, 'e');
    ASSERT_TRUE(QDir().mkpath(folder));
    const QPointF centre = centreOfDesk();
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    // The window's height as it opens, before it grows, in logical pixels.
    const int opened = quillet::installer::InstallWindow(QString{}).height();
    struct Grown {
        QRect place;      // frame and all, in the server's pixels
        qreal growth = 0; // in logical pixels
    };
    const auto where = [&](const Grown &grown) {
        return "its frame at " + ::testing::PrintToString(grown.place) + " (server pixels): " +
               quillet::test::grownOffCentre((QRectF(grown.place).center() - centre) / ratio,
                                             grown.growth, ratio);
    };
    // Shows the failure, then waits for the window to stand still; where it stands then.
    const auto grown = [&](QProcess &installer, ServerEvents &server,
                           xcb_window_t window) -> std::optional<Grown> {
        EXPECT_TRUE(waitUntil([&] {
            return shows(desk.image(window), failed) || installer.state() != QProcess::Running;
        })) << "the window does not show 安装失败";
        const auto place = standingStill(server, installer, window);
        const qreal growth = desk.geometry(window).height() / ratio - opened;
        desk.requestClose(window);
        waitForEnd(installer);
        EXPECT_EQ(installer.exitCode(), 1);
        return place ? std::optional<Grown>({*place, growth}) : std::nullopt;
    };

    {
        SCOPED_TRACE("grown as it was shown");
        const QString blocker = folder + "/blocker";
        quillet::test::writeFile(blocker, "not a folder");
        ServerEvents server;
        ASSERT_TRUE(server.connected());
        QProcess installer;
        start(installer, blocker + "/share");
        const xcb_window_t window = windowOf(installer);
        ASSERT_NE(window, XCB_NONE);
        const std::optional<Grown> place = grown(installer, server, window);
        ASSERT_TRUE(place.has_value());
        EXPECT_GT(place->growth, 0) << where(*place);
        if (answers) {
            EXPECT_PRED2(near, QRectF(place->place).center(), centre) << where(*place);
        }
    }
    {
        SCOPED_TRACE("grown once it stood on the screen");
        const QString data = folder + "/share";
        quillet::test::OtherInstallation other(data + "/quillet");
        ServerEvents server;
        ASSERT_TRUE(server.connected());
        QProcess installer;
        const xcb_window_t window = startWaiting(installer, data);
        ASSERT_NE(window, XCB_NONE);
        const auto before = standingStill(server, installer, window);
        ASSERT_TRUE(before.has_value());
        // The menu entry's folder, made already, becomes a file: writing the entry fails, naming
        // its long path.
        ASSERT_TRUE(QDir(data + "/applications").removeRecursively());
        quillet::test::writeFile(data + "/applications", "not a folder");
        other.end();
        const std::optional<Grown> place = grown(installer, server, window);
        ASSERT_TRUE(place.has_value());
        EXPECT_GT(place->place.height(), before->height()) << where(*place);
        EXPECT_PRED2(near, QRectF(place->place).center(), centre)
            << where(*place) << "; before it grew, at " << ::testing::PrintToString(*before);
    }
}

TEST_F(InstallerUnderAWindowManager, TheWindowSaysInstalledAndStaysUntilTheUserClosesIt)
{
    const QImage installed = headingShowing("安装完成");
    const QImage failed = headingShowing("安装失败");
    ASSERT_FALSE(installed.isNull());
    ASSERT_NE(installed, failed);
    int run = 0;
    for (const Closing &closing : closings()) {
        SCOPED_TRACE(closing.how);
        const QString data = env().root() + "/data" + QString::number(++run);
        ServerEvents server;
        ASSERT_TRUE(server.connected());
        QProcess installer;
        start(installer, data);
        const xcb_window_t window = windowOf(installer);
        ASSERT_NE(window, XCB_NONE);
        const xcb_window_t top = desk.topLevelOf(window);
        ASSERT_TRUE(server.waitFor([&] { return server.mapping(top).has_value(); }));
        const auto [mapped, seen] = *server.mapping(top);
        const xcb_timestamp_t seenAt = server.mark();
        // Centred on the screen, frame and all, from the moment it is mapped (where the window
        // manager says beforehand what frame it puts around it).
        if (answers) {
            EXPECT_PRED2(near, QRectF(seen).center(), centreOfDesk())
                << "at " << seen.x() << "," << seen.y() << " " << seen.width() << "x"
                << seen.height();
        }

        // The program prints its line in the step in which its window shows the result.
        EXPECT_TRUE(waitUntil(
            [&] { return installer.canReadLine() || installer.state() == QProcess::NotRunning; }));
        EXPECT_EQ(QString::fromUtf8(installer.readLine()),
                  "install: Quillet is installed in " + data + "/quillet\n");
        ASSERT_TRUE(waitUntil([&] { return shows(desk.image(window), installed); }))
            << "the window does not show 安装完成";
        EXPECT_FALSE(shows(desk.image(window), failed));
        // It stays until the user closes it: its event loop still answers, the window is there.
        EXPECT_TRUE(server.answers(window));
        EXPECT_EQ(installer.state(), QProcess::Running);
        EXPECT_TRUE(desk.viewable(window));

        // It never moved by itself, from its mapping on for a while at least, as the server
        // tells it: its clock, not this process's, says when that while has passed.
        EXPECT_TRUE(waitUntil(
            [&] { return static_cast<xcb_timestamp_t>(server.mark() - seenAt) >= kStillMs; }));
        const std::vector<ServerEvents::Event> &events = server.events();
        for (size_t i = mapped; i < events.size(); ++i) {
            if (events[i].kind == ServerEvents::Event::Placed && events[i].window == top) {
                EXPECT_EQ(events[i].place.topLeft(), seen.topLeft()) << "moved by itself";
            }
        }
        // The window manager framed this window of the installer's and nothing else: the first
        // small window, which tries the display, is kept from it (a pixel at a ratio of 1).
        std::set<xcb_window_t> framedOfTheInstaller;
        for (const xcb_window_t framed : server.framed()) {
            if (desk.processOf(framed) == installer.processId())
                framedOfTheInstaller.insert(framed);
        }
        EXPECT_EQ(framedOfTheInstaller, std::set<xcb_window_t>{window});
        const QSize pixel = QSize(1, 1) * QGuiApplication::primaryScreen()->devicePixelRatio();
        const std::vector<QSize> unmanaged = server.mappedPastTheWindowManager();
        EXPECT_TRUE(std::find(unmanaged.begin(), unmanaged.end(), pixel) != unmanaged.end())
            << "the small window was not shown past the window manager";

        if (installer.state() == QProcess::Running)
            closing.close(window);
        waitForEnd(installer);
        EXPECT_EQ(installer.exitCode(), 0) << installer.readAllStandardError().toStdString();
        EXPECT_EQ(installer.readAllStandardOutput(), "");
    }
}

TEST_F(InstallerUnderAWindowManager, WhileAnotherInstallationRunsTheWindowSaysSoAndClosesEmpty)
{
    int run = 0;
    for (const Closing &closing : closings()) {
        SCOPED_TRACE(closing.how);
        const QString data = env().root() + "/data" + QString::number(++run);
        const quillet::test::OtherInstallation other(data + "/quillet");
        QProcess installer;
        const xcb_window_t window = startWaiting(installer, data);
        ASSERT_NE(window, XCB_NONE);

        closing.close(window);
        waitForEnd(installer);
        EXPECT_EQ(installer.exitCode(), 1);
        // Its line comes last, after whatever Qt says of the environment.
        const QString err = QString::fromUtf8(installer.readAllStandardError());
        EXPECT_TRUE(err.endsWith("install: 安装已取消：另一个安装程序仍在运行。\n"))
            << err.toStdString();
        EXPECT_EQ(installer.readAllStandardOutput(), "");
        EXPECT_FALSE(QFileInfo::exists(data + "/quillet/QuilletClient"));
    }
}

// The installer's window is shown once the window manager has said what frame it puts around
// it, and it says so of the window before it is ever shown: that answer is the frame of its kind.
// (Only what it says of a window it lets go of is not.)
TEST_F(InstallerUnderAWindowManager, TheFrameSaidOfAWindowNotShownYetIsTaken)
{
    if (!answers)
        GTEST_SKIP() << "the window manager never says what frame it puts around a window";
    quillet::installer::InstallWindow window(stage);
    window.winId();
    const QWindow &handle = *window.windowHandle();
    if (quillet::platform::expectedFrame(handle))
        GTEST_SKIP() << "the frame of its kind is known already: this test ran before in this "
                        "program (--gtest_repeat)";
    EXPECT_TRUE(waitUntil([&] { return quillet::platform::expectedFrame(handle).has_value(); }));
}

} // namespace
