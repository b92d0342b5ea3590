#pragma once
// A person at the desk of a Wayland compositor that tests/with_weston.sh nests in an X server:
// what they see (the compositor's window, read from that X server), and the pointer and keys
// they use, which reach the compositor through that X server (XTEST) as a person's would. On a
// connection of its own, apart from the program (a Wayland client there): it may be used from
// any thread, one at a time. Beside it another program (tests/wayland/other_program.cpp), which
// says when it has the keyboard and what was typed into it.
// Programs that include this link xcb, xcb-xtest and xcb-damage.
#include "common/FakeInput.h"
#include "common/UiWait.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace quillet::test
{

class WestonDesk
{
  public:
    // The X server the compositor draws in, as the script names it.
    WestonDesk()
    {
        const char *display = std::getenv("QUILLET_WESTON_X_DISPLAY");
        if (!display)
            return;
        connection_ = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        size_ = QSize(screen->width_in_pixels, screen->height_in_pixels);
        // What the compositor draws is told as damage to its window, the one on the screen.
        const xcb_query_extension_reply_t *damage =
            xcb_get_extension_data(connection_, &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        std::free(xcb_damage_query_version_reply(
            connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr),
            &std::free);
        if (!tree || xcb_query_tree_children_length(tree.get()) < 1)
            return;
        const xcb_window_t compositor = xcb_query_tree_children(tree.get())[0];
        damage_ = xcb_generate_id(connection_);
        xcb_damage_create(connection_, damage_, compositor, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        // The person takes the mouse: the pointer comes into the compositor's window from the row
        // of the screen below it (weston's X11 backend follows the pointer from its entry on).
        fake(XCB_MOTION_NOTIFY, 0, QPoint(0, size_.height() - 1));
        fake(XCB_MOTION_NOTIFY, 0, QPoint(size_.width() / 2, size_.height() / 2));
        sync();
        available_ = true;
    }
    ~WestonDesk()
    {
        if (connection_)
            xcb_disconnect(connection_);
    }
    WestonDesk(const WestonDesk &) = delete;
    WestonDesk &operator=(const WestonDesk &) = delete;

    // Under tests/with_weston.sh, with the compositor's window on its X server.
    bool available() const { return available_; }

    // The connection, whose events (the compositor drew) wake a poll.
    int descriptor() const { return xcb_get_file_descriptor(connection_); }

    // The compositor drew since last asked (without waiting).
    bool drew()
    {
        bool drawn = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == damageEvent_) {
                drawn = true;
                xcb_damage_subtract(connection_, damage_, XCB_NONE, XCB_NONE);
            }
            std::free(event);
        }
        xcb_flush(connection_);
        return drawn;
    }

    // What the screen shows now; a null image when it cannot be read.
    QImage screen() const
    {
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0, 0,
                                              static_cast<uint16_t>(size_.width()),
                                              static_cast<uint16_t>(size_.height()), ~0u),
                                nullptr),
            &std::free);
        if (!reply || xcb_get_image_data_length(reply.get()) != size_.width() * size_.height() * 4)
            return {};
        return QImage(xcb_get_image_data(reply.get()), size_.width(), size_.height(),
                      QImage::Format_RGB32)
            .copy();
    }

    // A point of the screen where a window of one colour shows: a block around it is all that
    // colour (no other window over it there). None where it shows nowhere.
    static std::optional<QPoint> spotOf(const QImage &screen, QRgb colour)
    {
        constexpr int kHalf = 4;
        const auto is = [&](int x, int y) { return (screen.pixel(x, y) & 0xffffff) == colour; };
        for (int y = kHalf; y < screen.height() - kHalf; y += 3) {
            for (int x = kHalf; x < screen.width() - kHalf; x += 3) {
                bool all = true;
                for (int dy = -kHalf; all && dy <= kHalf; ++dy) {
                    for (int dx = -kHalf; all && dx <= kHalf; ++dx)
                        all = is(x + dx, y + dy);
                }
                if (all)
                    return QPoint(x, y);
            }
        }
        return std::nullopt;
    }

    // A click of the left button at `at`.
    void click(QPoint at)
    {
        fake(XCB_MOTION_NOTIFY, 0, at);
        fake(XCB_BUTTON_PRESS, 1, {});
        fake(XCB_BUTTON_RELEASE, 1, {});
        sync();
    }

    // Presses and releases each key that gives the symbol (X11's keysyms: a letter is its own),
    // one after the other, for whichever client the compositor gives the keyboard. False, pressing
    // none, when no key gives one of them.
    bool pressKeys(std::initializer_list<xcb_keysym_t> keysyms)
    {
        std::vector<uint8_t> keys;
        for (const xcb_keysym_t keysym : keysyms) {
            const uint8_t key = keycodeOf(keysym);
            if (!key)
                return false;
            keys.push_back(key);
        }
        for (const uint8_t key : keys) {
            fake(XCB_KEY_PRESS, key, {});
            fake(XCB_KEY_RELEASE, key, {});
        }
        sync();
        return true;
    }

  private:
    uint8_t keycodeOf(xcb_keysym_t keysym) const { return test::keycodeOf(connection_, keysym); }

    void fake(uint8_t type, uint8_t detail, QPoint at)
    {
        fakeInput(connection_, root_, type, detail, at);
    }

    void sync() const
    {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    QSize size_;
    xcb_damage_damage_t damage_ = XCB_NONE;
    uint8_t damageEvent_ = 0;
    bool available_ = false;
};

// The other program, started on the compositor (which gives it the keyboard as it comes up) with
// its window of `size` in `colour`; it ends with the object. What it said is read on any thread,
// one at a time.
class OtherWaylandProgram
{
  public:
    static constexpr QRgb kColour = 0x00a080;

    explicit OtherWaylandProgram(QSize size)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        said_ = ends[0];
        ::fcntl(said_, F_SETFL, O_NONBLOCK);
        const int into = ends[1];
        // Its standard output is a pipe of the test's own, read on whichever thread waits on it.
        process_.setChildProcessModifier([into] { ::dup2(into, STDOUT_FILENO); });
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(QUILLET_OTHER_WAYLAND_PROGRAM),
                       {QString::number(size.width()), QString::number(size.height())});
        ::close(into);
    }
    ~OtherWaylandProgram()
    {
        process_.kill();
        process_.waitForFinished(kEventWaitMs);
        if (said_ >= 0)
            ::close(said_);
    }
    OtherWaylandProgram(const OtherWaylandProgram &) = delete;
    OtherWaylandProgram &operator=(const OtherWaylandProgram &) = delete;

    // What it said so far.
    struct Heard {
        bool keyboard = false; // it has the keyboard, as it said last
        int keyboardsIn = 0;   // how often it said it got it
        std::string keys;      // what was typed into it
        bool ended = false;    // it ended (its output closed)
        std::string log;       // all it said, a line each
    };
    Heard heard()
    {
        const std::lock_guard lock(mutex_);
        char buffer[4096];
        for (;;) {
            const ssize_t n = said_ >= 0 ? ::read(said_, buffer, sizeof buffer) : 0;
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                heard_.ended = n == 0;
                break;
            }
            pending_.append(buffer, static_cast<size_t>(n));
        }
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            heard_.log += " " + line + ";";
            if (line == "keyboard in") {
                heard_.keyboard = true;
                ++heard_.keyboardsIn;
            } else if (line == "keyboard out") {
                heard_.keyboard = false;
            } else if (line.rfind("key ", 0) == 0) {
                heard_.keys += line.substr(4);
            }
        }
        return heard_;
    }

    // Waits, off the program's thread, until it says something or `other` (a file descriptor)
    // can be read; false once the deadline passed.
    bool awaitWord(int other, const QDeadlineTimer &deadline) const
    {
        pollfd fds[] = {{said_, POLLIN, 0}, {other, POLLIN, 0}};
        const qint64 left = deadline.remainingTime();
        return ::poll(fds, 2, left < 0 ? -1 : static_cast<int>(std::min<qint64>(left, INT_MAX))) >
               0;
    }

  private:
    QProcess process_;
    int said_ = -1;
    std::mutex mutex_;
    std::string pending_;
    Heard heard_;
};

} // namespace quillet::test
