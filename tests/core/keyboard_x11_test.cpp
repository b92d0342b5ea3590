// Where the keyboard is and what the program hears of it, as the X server has it (the xcb
// platform, on a display without a window manager: ctest's core_tests_x11). The other programs
// are windows of a connection of the test's own; a window of the program that is not Qt's (as
// GTK's file chooser is) is one of those that names this process as its maker. Elsewhere
// (offscreen) the tests skip.
#include "common/X11Desk.h"
#include "platform/KeyboardFocus.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quillet;
using namespace quillet::test;

namespace
{

// Windows of another client on the display: another program's, or (naming this process) one of
// the program's made by another toolkit; and the X server's clock as that client hears it.
class OtherClient
{
  public:
    OtherClient()
        : events_([this](const xcb_generic_event_t &event) {
              if ((event.response_type & 0x7f) == XCB_MOTION_NOTIFY) {
                  time_ = reinterpret_cast<const xcb_motion_notify_event_t &>(event).time;
                  ++moves_;
              }
          })
    {
    }

    bool connected() const { return events_.connected(); }
    xcb_window_t root() const { return events_.root(); }

    // A window at `at` (on the server, in `parent`: the root for none), mapped, that names `pid`
    // as its maker (none for -1) and, where given, `program` as its program (WM_CLASS, as every
    // program's top-level window does). One that names neither stands for a window manager's
    // frame.
    xcb_window_t window(QRect at, long pid, xcb_window_t parent = XCB_NONE,
                        const char *program = nullptr)
    {
        xcb_connection_t *c = events_.connection();
        const xcb_window_t id = xcb_generate_id(c);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_POINTER_MOTION};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, parent ? parent : screen->root,
                          static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()),
                          static_cast<uint16_t>(at.width()), static_cast<uint16_t>(at.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        if (pid >= 0) {
            const auto value = static_cast<uint32_t>(pid);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, events_.atom("_NET_WM_PID"),
                                XCB_ATOM_CARDINAL, 32, 1, &value);
        }
        if (program) {
            // Instance and class, each ended by a nul.
            const std::string both = std::string(program) + '\0' + program + '\0';
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                static_cast<uint32_t>(both.size()), both.data());
        }
        xcb_map_window(c, id);
        events_.sync();
        windows_.push_back(id);
        return id;
    }

    void unmap(xcb_window_t window)
    {
        xcb_unmap_window(events_.connection(), window);
        events_.sync();
    }

    // Gives `window` the keyboard, stamped `time`, as a window manager does for a click then.
    void setKeyboard(xcb_window_t window, xcb_timestamp_t time = XCB_CURRENT_TIME)
    {
        xcb_set_input_focus(events_.connection(), XCB_INPUT_FOCUS_PARENT, window, time);
        events_.sync();
    }

    // The server's time now, later than `after`: the time of the pointer moved over `over`, a
    // window of this client, once the server's clock has passed `after`.
    xcb_timestamp_t timeAfter(xcb_timestamp_t after, X11Desk &desk, xcb_window_t over)
    {
        const QRect at = desk.geometry(over);
        for (int step = 0;; ++step) {
            const int before = moves_;
            desk.movePointer(at.center() + QPoint(step % 2, 0));
            if (!events_.waitFor([&] { return moves_ != before; }))
                return XCB_CURRENT_TIME;
            if (time_ > after)
                return time_;
        }
    }

    ~OtherClient()
    {
        for (const xcb_window_t id : windows_)
            xcb_destroy_window(events_.connection(), id);
        events_.sync();
    }

  private:
    X11Events events_;
    std::vector<xcb_window_t> windows_;
    xcb_timestamp_t time_ = 0;
    int moves_ = 0;
};

class KeyboardOnX11 : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!desk.available())
            GTEST_SKIP() << "needs the xcb platform";
        ASSERT_FALSE(desk.windowManagerRuns()) << "these look at the X server without one";
        ASSERT_TRUE(other.connected());
        for (QWidget *w : {&a, &b}) {
            w->resize(200, 150);
            w->show();
        }
        a.move(20, 20);
        b.move(260, 20);
        a.setWindowTitle(QStringLiteral("A"));
        b.setWindowTitle(QStringLiteral("B"));
        ASSERT_TRUE(waitUntil([&] {
            return desk.viewable(X11Desk::idOf(&a)) && desk.viewable(X11Desk::idOf(&b));
        })) << "the program's windows never came on the screen";
        elsewhere = other.window({600, 20, 200, 150}, getpid() + 1);
        ours = other.window({600, 300, 200, 150}, getpid());
        // Another program's window in a window manager's frame, and a window that names another
        // program by its class alone.
        frame = other.window({850, 20, 220, 190}, -1);
        other.window({10, 30, 200, 150}, getpid() + 1, frame);
        other.window({850, 300, 200, 150}, -1, XCB_NONE, "another");
        desk.movePointer(X11Desk::onServer({10, 700})); // over the bare root
    }

    std::string name(xcb_window_t id) const
    {
        return id == X11Desk::idOf(&a)   ? "A"
               : id == X11Desk::idOf(&b) ? "B"
               : id == ours              ? "the program's other window"
               : id == elsewhere         ? "another program's window"
               : id == XCB_NONE          ? "none"
                                         : "another window";
    }

    // Where the program says the keyboard is.
    std::string place()
    {
        const platform::KeyboardPlace p = platform::keyboardPlace();
        if (!p.known)
            return "unknown";
        std::string at = p.window ? name(static_cast<xcb_window_t>(p.window->winId()))
                         : p.inOtherWindowOfTheProgram ? "the program's other window"
                         : p.inNoWindow                ? "no window"
                                                       : "elsewhere";
        if (p.inNoWindow && p.inOtherWindowOfTheProgram)
            at = "no window, the program's";
        return at;
    }

    X11Desk desk;
    OtherClient other;
    // What the program hears of the keyboard, as it always has it.
    std::function<void(QWindow *, platform::Arrival)> told = [](QWindow *, platform::Arrival) {};
    const platform::KeyboardArrivals arrivals{[this](QWindow *window, platform::Arrival arrival) {
        told(window, arrival);
        return false;
    }};
    QWidget a;
    QWidget b;
    xcb_window_t elsewhere = XCB_NONE;
    xcb_window_t ours = XCB_NONE;
    xcb_window_t frame = XCB_NONE;
};

// The program's own windows, made by Qt or by another toolkit in this process, are its own;
// where the root has the keyboard it follows the pointer; a window of the program made by another
// toolkit that goes while it has the keyboard leaves it the program's.
TEST_F(KeyboardOnX11, TheKeyboardIsWhereTheServerSaysAndFollowsThePointerWhereTheRootHasIt)
{
    const auto id = [&](QWidget *w) { return X11Desk::idOf(w); };
    const struct {
        const char *what;
        xcb_window_t focus;
        QPoint pointer; // logical pixels
        const char *expected;
    } cases[] = {
        {"in a window of the program", id(&a), {10, 700}, "A"},
        {"in another program's window", elsewhere, {10, 700}, "elsewhere"},
        {"in the program's window made by another toolkit",
         ours,
         {10, 700},
         "the program's other window"},
        {"following the pointer, over a window of the program",
         XCB_INPUT_FOCUS_POINTER_ROOT,
         {300, 60},
         "B"},
        {"following the pointer, over the root",
         XCB_INPUT_FOCUS_POINTER_ROOT,
         {10, 700},
         "no window"},
        {"following the pointer, over a window manager's frame", XCB_INPUT_FOCUS_POINTER_ROOT,
         X11Desk::logical({855, 25}), "no window"},
        {"following the pointer, over another program's window in a frame",
         XCB_INPUT_FOCUS_POINTER_ROOT, X11Desk::logical({950, 120}), "elsewhere"},
        {"following the pointer, over a window that names another program by its class alone",
         XCB_INPUT_FOCUS_POINTER_ROOT, X11Desk::logical({950, 370}), "elsewhere"},
        {"in the root, the pointer over a window of the program", other.root(), {60, 60}, "A"},
        {"in the root, the pointer over another program's window", other.root(),
         X11Desk::logical({650, 60}), "elsewhere"},
        {"in none", XCB_NONE, {60, 60}, "no window"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        desk.movePointer(X11Desk::onServer(c.pointer));
        other.setKeyboard(c.focus);
        EXPECT_EQ(place(), c.expected);
    }
    // The program's other window goes with the keyboard, which goes back to the root.
    other.setKeyboard(ours);
    ASSERT_EQ(place(), "the program's other window");
    desk.movePointer(X11Desk::onServer({10, 700}));
    other.unmap(ours);
    ASSERT_EQ(desk.focus(), other.root()) << "the keyboard did not go back to the root";
    EXPECT_EQ(place(), "no window, the program's") << "right after it went";
    other.setKeyboard(elsewhere);
    ASSERT_TRUE(desk.caughtUp(X11Desk::idOf(&a)));
    other.setKeyboard(other.root());
    EXPECT_EQ(place(), "no window") << "once another program had it since";
    // The same in a window manager's frame: the keyboard goes back to the frame as the window
    // goes, and the window manager has yet to hand it on. Another frame is no such frame.
    const xcb_window_t oursFrame = other.window({850, 520, 220, 190}, -1);
    const xcb_window_t oursFramed = other.window({10, 30, 200, 150}, getpid(), oursFrame);
    other.setKeyboard(oursFramed);
    ASSERT_EQ(place(), "the program's other window");
    other.unmap(oursFramed);
    ASSERT_EQ(desk.focus(), oursFrame) << "the keyboard did not go back to the frame";
    EXPECT_EQ(place(), "no window, the program's") << "right after it went, in its frame";
    other.setKeyboard(frame);
    EXPECT_EQ(place(), "elsewhere") << "in the frame of another program's window";
}

// The program hears of a window of its own getting the keyboard, with how (a window switcher
// passing through is not the user coming), and of keys pressed in one; news of a window the
// keyboard has left since is stale: neither the program nor Qt hears of it.
TEST_F(KeyboardOnX11, TheProgramHearsOnlyNewsThatStillHoldsWhenItIsRead)
{
    std::string heard;
    std::string activated; // as Qt says
    told = [&](QWindow *window, platform::Arrival arrival) {
        heard += " " +
                 (window ? name(static_cast<xcb_window_t>(window->winId()))
                         : std::string("the program's other window")) +
                 (arrival == platform::Arrival::Came      ? " came"
                  : arrival == platform::Arrival::Passing ? " passing"
                                                          : " pressed");
    };
    struct Activations final : QObject {
        std::string *log = nullptr;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::WindowActivate && watched->isWidgetType())
                *log += " " + static_cast<QWidget *>(watched)->windowTitle().toStdString();
            return false;
        }
    } activations;
    activations.log = &activated;
    qApp->installEventFilter(&activations);
    xcb_connection_t *grabber = xcb_connect(nullptr, nullptr);
    const auto caughtUp = [&] { return desk.caughtUp(X11Desk::idOf(&a)); };
    const struct {
        const char *what;
        std::function<void()> act;
        const char *heard;
        const char *activated;
    } cases[] = {
        {"given the keyboard", [&] { other.setKeyboard(X11Desk::idOf(&a)); }, " A came", " A"},
        {"given it, then another while the program was busy",
         [&] {
             other.setKeyboard(X11Desk::idOf(&a));
             other.setKeyboard(X11Desk::idOf(&b));
         },
         " B came", " B"},
        {"given it, then another program while the program was busy",
         [&] {
             other.setKeyboard(X11Desk::idOf(&a));
             other.setKeyboard(elsewhere);
         },
         "", ""},
        {"given it while another program holds the keyboard, then that one lets go",
         [&] {
             const xcb_window_t root = other.root();
             std::free(xcb_grab_keyboard_reply(grabber,
                                               xcb_grab_keyboard(grabber, 0, root, XCB_CURRENT_TIME,
                                                                 XCB_GRAB_MODE_ASYNC,
                                                                 XCB_GRAB_MODE_ASYNC),
                                               nullptr));
             other.setKeyboard(X11Desk::idOf(&a));
             ASSERT_TRUE(caughtUp());
             xcb_ungrab_keyboard(grabber, XCB_CURRENT_TIME);
             std::free(xcb_get_input_focus_reply(grabber, xcb_get_input_focus(grabber), nullptr));
         },
         " A passing A came", " A"},
        {"a key pressed where the keyboard follows the pointer",
         [&] {
             desk.movePointer(X11Desk::onServer({300, 60}));
             other.setKeyboard(XCB_INPUT_FOCUS_POINTER_ROOT);
             ASSERT_TRUE(caughtUp());
             desk.pressKey(keysym::Shift);
         },
         " B pressed", ""},
        {"the program's window made by another toolkit given it",
         [&] {
             other.setKeyboard(ours);
             platform::keyboardPlace(); // the program looked while it was there
             other.setKeyboard(elsewhere);
             other.setKeyboard(ours);
         },
         " the program's other window came", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        desk.movePointer(X11Desk::onServer({10, 700}));
        other.setKeyboard(elsewhere);
        ASSERT_TRUE(caughtUp());
        QApplication::setActiveWindow(nullptr);
        heard.clear();
        activated.clear();
        ASSERT_NO_FATAL_FAILURE(c.act());
        ASSERT_TRUE(caughtUp()) << "the program never handled what the server sent";
        EXPECT_EQ(heard, c.heard) << "what the program heard";
        EXPECT_EQ(activated, c.activated) << "the windows Qt made active";
    }
    qApp->removeEventFilter(&activations);
    xcb_disconnect(grabber);
}

// The program hands the keyboard over as of the user's last event in it: a window manager's
// change for a click the user made before that loses to it; one for a click the user made after,
// which the server handles after the hand-over, still wins.
TEST_F(KeyboardOnX11, AHandOverIsStampedWithTheUsersLastEventSoALaterClickElsewhereWins)
{
    other.setKeyboard(X11Desk::idOf(&a));
    const xcb_timestamp_t earlier = other.timeAfter(0, desk, elsewhere);
    ASSERT_NE(other.timeAfter(earlier, desk, elsewhere), XCB_CURRENT_TIME)
        << "the server's clock never came";
    // The user clicks in A: the program's last event from the user, later than `earlier`.
    desk.movePointer(X11Desk::onServer({60, 60}));
    desk.click(1);
    ASSERT_TRUE(desk.caughtUp(X11Desk::idOf(&a)));
    ASSERT_TRUE(platform::moveKeyboardTo(b.windowHandle()));
    ASSERT_EQ(name(desk.focus()), "B") << "the hand-over";
    other.setKeyboard(elsewhere, earlier);
    EXPECT_EQ(name(desk.focus()), "B") << "a click older than the user's last event won";
    // Then the user clicks another program's window; its window manager is slow to act on it, and
    // the server's clock goes on past the click before the program hands the keyboard over again.
    const xcb_timestamp_t click = other.timeAfter(earlier, desk, elsewhere);
    ASSERT_NE(other.timeAfter(click, desk, elsewhere), XCB_CURRENT_TIME);
    ASSERT_TRUE(platform::moveKeyboardTo(a.windowHandle()));
    ASSERT_EQ(name(desk.focus()), "A") << "the hand-over";
    other.setKeyboard(elsewhere, click);
    EXPECT_EQ(name(desk.focus()), "another program's window")
        << "the click the user made after their last event in the program lost";
}

} // namespace
