#pragma once
// Other programs' windows beside the program's own, as a person at a desk has them (a small X
// program of the tests', tests/x11/other_program.cpp, which says what keys it received), and what
// the person does away from the program while it waits on the service: goes to such a window (from
// a task bar, with a click, with Alt+Tab, from one to another), minimises the program, changes
// workspace or clicks the desktop.
#include "common/UiWait.h"
#include "common/X11Desk.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quillet::test
{

// Another program's window (a window that a click does not end), at `at`
// (logical pixels), that records the keys it receives; it ends with the object.
class OtherProgram
{
  public:
    explicit OtherProgram(X11Desk &desk, QPoint at) : desk_(desk)
    {
        static int shown = 0;
        title_ = QStringLiteral("quillet-other-program-%1-%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(++shown);
        const QPoint corner = X11Desk::onServer(at);
        const QPoint size = X11Desk::onServer(kSize);
        // It prints each key it receives and each property changed on its window (the mark that
        // the keys typed before have come), and nothing else.
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral(QUILLET_OTHER_X11_PROGRAM),
                       {QStringLiteral("-name"), title_, QStringLiteral("-geometry"),
                        QStringLiteral("%1x%2+%3+%4")
                            .arg(size.x())
                            .arg(size.y())
                            .arg(corner.x())
                            .arg(corner.y())});
    }
    ~OtherProgram()
    {
        process_.kill();
        process_.waitForFinished(kEventWaitMs);
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // Its window came and the window manager shows it (where none runs, the server maps it as
    // it is); or why not, once it cannot come.
    ::testing::AssertionResult shown()
    {
        const bool managed = desk_.windowManagerRuns();
        const bool ended = waitUntil([&] {
            if (process_.state() == QProcess::NotRunning)
                return true;
            if (!window_)
                window_ = desk_.windowNamed(title_);
            return window_ && (!managed || desk_.wmState(window_) == 1) && desk_.viewable(window_);
        });
        if (process_.state() == QProcess::NotRunning)
            return ::testing::AssertionFailure()
                   << "the other program ended (exit code " << process_.exitCode() << ", "
                   << process_.errorString().toStdString() << ") before its window was shown";
        if (!ended)
            return ::testing::AssertionFailure()
                   << "the other program's window " << (window_ ? "was not shown" : "never came")
                   << " within " << kEventWaitMs / 1000 << " s";
        return ::testing::AssertionSuccess();
    }

    xcb_window_t window() const { return window_; }
    QString title() const { return title_; }
    // The keyboard in `focus` is in its window (or one inside it, or its frame).
    bool holds(xcb_window_t focus) const
    {
        return focus > 1 && window_ != XCB_NONE &&
               desk_.topLevelOf(focus) == desk_.topLevelOf(window_);
    }
    // Its middle, on the server.
    QPoint middle() const { return desk_.geometry(window_).center(); }

    // The keys it received so far, by the names of their symbols ("q", "Tab", "Alt_L"), in
    // order, and how many marks (see Person::markKeys) came after them. Read on the program's
    // thread.
    struct Received {
        std::vector<std::string> keys;
        int marks = 0;
    };
    Received received()
    {
        output_ += process_.readAllStandardOutput().toStdString();
        Received seen;
        bool press = false;
        std::istringstream lines(output_);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("KeyPress event", 0) == 0)
                press = true;
            else if (line.rfind("KeyRelease event", 0) == 0 || line.rfind("Property", 0) == 0)
                press = false;
            if (const auto at = line.find("(keysym "); press && at != std::string::npos) {
                const auto comma = line.find(", ", at);
                const auto end = line.find(')', at);
                if (comma != std::string::npos && end != std::string::npos && comma < end)
                    seen.keys.push_back(line.substr(comma + 2, end - comma - 2));
                press = false;
            }
            if (line.find(std::string("(") + kKeysMark + ")") != std::string::npos)
                ++seen.marks;
        }
        return seen;
    }

    // The property a mark changes on its window.
    static constexpr const char *kKeysMark = "QUILLET_TEST_KEYS_MARK";
    // Its size, in logical pixels.
    static constexpr QPoint kSize{160, 100};

  private:
    X11Desk &desk_;
    QString title_;
    QProcess process_;
    std::string output_;
    xcb_window_t window_ = XCB_NONE;
};

// Where the person goes while the program waits on the service.
enum class Away {
    Stays,            // stays in the program
    ActivatesOther,   // activates the other program from a task bar or window list
    ClicksOther,      // clicks the other program's window
    MinimisesProgram, // minimises the program's window
    OtherWorkspace,   // changes to the second workspace
    ClicksDesktop,    // clicks the desktop's background
    AltTabs,          // Alt+Tab rounds through the program's windows to another program
    BetweenOthers,    // activates the other program, then clicks a second one
};

inline const char *nameOf(Away away)
{
    switch (away) {
    case Away::Stays:
        return "the user stays";
    case Away::ActivatesOther:
        return "another program activated";
    case Away::ClicksOther:
        return "another program clicked";
    case Away::MinimisesProgram:
        return "the program minimised";
    case Away::OtherWorkspace:
        return "another workspace";
    case Away::ClicksDesktop:
        return "the desktop clicked";
    case Away::AltTabs:
        return "Alt+Tab to another program";
    case Away::BetweenOthers:
        return "one other program, then another";
    }
    return "?";
}

// The person, on a connection of their own: a move may be made from another thread (the stand-in's,
// while the program's is held in the call), one at a time.
class Person
{
  public:
    // The marker a move sends to the root window once it is done, for those who listen there.
    static constexpr const char *kMovedMarker = "QUILLET_TEST_PERSON_MOVED";
    // The marker an Alt+Tab round sends once the window manager has handled it: where the
    // keyboard is then, and the round's count of Tabs.
    static constexpr const char *kRoundMarker = "QUILLET_TEST_PERSON_ROUND";

    // `desktopSpot`: a point of the desktop's background, in logical pixels; `second`: another
    // program's window beside `other`, for moving between the two.
    Person(const OtherProgram &other, const OtherProgram &second, QPoint desktopSpot)
        : other_(other.window()), otherMiddle_(other.middle()), second_(second.window()),
          secondMiddle_(second.middle()), desktopSpot_(X11Desk::onServer(desktopSpot))
    {
    }

    bool available() const { return desk_.available(); }

    // Makes the move away from `program` (the program's outermost window) once `settled` holds
    // (the program is where the person expects it: asked again as the desktop changes, or on
    // nudge()), and returns once the window manager has done it. What went wrong, if anything,
    // is kept for `failure()`.
    void moveAway(Away away, xcb_window_t program, const std::function<bool()> &settled = {})
    {
        const std::lock_guard lock(mutex_);
        std::string wrong;
        desk_.watch(program);
        const auto waitFor = [&](const char *what, const std::function<bool()> &done) {
            if (!desk_.waitForChange(done, [this] { return stopped_.load(); }))
                wrong = std::string(nameOf(away)) +
                        (stopped_ ? ": stopped by the test's end, waiting until the window "
                                    "manager "
                                  : ": the window manager never ") +
                        what;
        };
        if (settled)
            waitFor("let the program settle", settled);
        if (!wrong.empty()) {
            failure_ = wrong;
            return;
        }
        switch (away) {
        case Away::Stays:
            break;
        case Away::ActivatesOther:
            desk_.activate(other_);
            waitFor("gave the other program the keyboard",
                    [&] { return desk_.keyboardWithin(other_); });
            break;
        case Away::ClicksOther:
            desk_.movePointer(otherMiddle_);
            desk_.click(1);
            waitFor("gave the clicked program the keyboard",
                    [&] { return desk_.keyboardWithin(other_); });
            break;
        case Away::MinimisesProgram:
            desk_.minimise(program);
            waitFor("minimised the program and took the keyboard from it",
                    [&] { return desk_.wmState(program) == 3 && !keyboardInTheProgram(); });
            break;
        case Away::OtherWorkspace:
            desk_.showDesktop(1);
            waitFor("showed the second workspace and took the keyboard from the program", [&] {
                return desk_.desktop() == 1 && !desk_.viewable(program) && !keyboardInTheProgram();
            });
            break;
        case Away::ClicksDesktop:
            desk_.movePointer(desktopSpot_);
            desk_.click(1);
            break;
        case Away::AltTabs:
            // Where a round ends in a window of the program that waits in a job, it hears of it
            // and asks for its modal window: the person goes on once it has settled.
            wrong = altTabRounds(
                [this] { return desk_.keyboardWithin(other_) || desk_.keyboardWithin(second_); },
                settled);
            if (!wrong.empty())
                wrong = std::string(nameOf(away)) + ": " + wrong;
            break;
        case Away::BetweenOthers:
            desk_.activate(other_);
            waitFor("gave the other program the keyboard",
                    [&] { return desk_.keyboardWithin(other_); });
            if (!wrong.empty())
                break;
            desk_.movePointer(secondMiddle_);
            desk_.click(1);
            waitFor("gave the second other program the keyboard",
                    [&] { return desk_.keyboardWithin(second_); });
            break;
        }
        // It also handled what the move made it do (where the keyboard goes next).
        if (wrong.empty() &&
            !desk_.windowManagerCaughtUp(other_, kEventWaitMs, [this] { return stopped_.load(); }))
            wrong = std::string(nameOf(away)) +
                    (stopped_ ? ": stopped by the test's end, waiting until the window manager "
                                "caught up"
                              : ": the window manager never caught up");
        placed_ = desk_.focus();
        failure_ = wrong;
        desk_.tellRoot(kMovedMarker, placed_);
    }

    // Back to the program: a click at `into` (a bare point of the program's window, on the
    // server) where it can be seen; else from the task bar, which shows its workspace and brings
    // it back from minimised.
    void comeBack(xcb_window_t program, QPoint into)
    {
        const std::lock_guard lock(mutex_);
        if (desk_.desktop() == 0 && desk_.viewable(program)) {
            desk_.movePointer(into);
            desk_.click(1);
            return;
        }
        if (desk_.desktop() != 0)
            desk_.showDesktop(0);
        desk_.activate(program);
    }

    // Back to the program by Alt+Tab rounds, until a window of the program has the keyboard.
    // What went wrong, if anything.
    std::string comeBackByAltTab()
    {
        const std::lock_guard lock(mutex_);
        return altTabRounds([this] { return keyboardInTheProgram(); }, {});
    }

    // Types the key for the window that has the keyboard, then marks each other program's window
    // (OtherProgram::received counts the marks).
    void typeElsewhere(xcb_keysym_t key)
    {
        const std::lock_guard lock(mutex_);
        desk_.pressKeys({key});
        for (const xcb_window_t window : {other_, second_})
            desk_.markWindow(window, OtherProgram::kKeysMark);
    }

    // Where the move left the keyboard, as the X server said.
    xcb_window_t placed() const
    {
        const std::lock_guard lock(mutex_);
        return placed_;
    }
    std::string failure() const
    {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

    // On the program's thread, between moves.
    X11Desk &desk() { return desk_; }

    // What `settled` asks of the program may have changed.
    void nudge() const { desk_.wake(); }

    // A move under way and every later one ends at once (the test is ending).
    void stop()
    {
        stopped_ = true;
        desk_.wake();
    }

  private:
    // Alt+Tab rounds, as a person switches windows: Alt held, Tab pressed k times, Alt let go,
    // k = 1, 2, 3, 4 in turn, until `reached` holds after a round. Each key waits until the window
    // manager has handled it (it grabs the keyboard on the first Tab, and Alt let go ends the
    // round). Where a round ends in the program and `settled` is given, the next waits for it.
    // What went wrong, if anything.
    std::string altTabRounds(const std::function<bool()> &reached,
                             const std::function<bool()> &settled)
    {
        const auto caughtUp = [this] {
            return desk_.windowManagerCaughtUp(other_, kEventWaitMs,
                                               [this] { return stopped_.load(); });
        };
        std::string rounds;
        for (int k = 1; k <= 4; ++k) {
            if (!desk_.key(keysym::Alt, true))
                return "no key of the display gives Alt";
            for (int i = 0; i < k; ++i) {
                desk_.key(keysym::Tab, true);
                desk_.key(keysym::Tab, false);
                if (!caughtUp())
                    break;
            }
            desk_.key(keysym::Alt, false);
            if (!caughtUp())
                return stopped_ ? "stopped by the test's end"
                                : "the window manager never caught up";
            // The round has ended once the switcher let the keyboard go: only then has the
            // window manager given the window it chose the keyboard. fluxbox may keep it grabbed
            // (its switcher missed Alt let go): the keys a person types then are lost until they
            // press Alt and let it go again, as they do on seeing that.
            if (desk_.keyboardGrabbed()) {
                desk_.key(keysym::Alt, true);
                desk_.key(keysym::Alt, false);
            }
            if (!desk_.waitUntilKeyboardFree([this] { return stopped_.load(); }))
                return "the window manager kept the keyboard grabbed after the round";
            if (!caughtUp())
                return stopped_ ? "stopped by the test's end"
                                : "the window manager never caught up";
            desk_.tellRoot(kRoundMarker, desk_.focus(), static_cast<uint32_t>(k));
            if (reached())
                return {};
            char focus[16];
            std::snprintf(focus, sizeof focus, "0x%x", desk_.focus());
            rounds += " after " + std::to_string(k) + " Tab(s): " + focus + " in " +
                      desk_.holderOf(desk_.focus());
            if (settled && keyboardInTheProgram() &&
                !desk_.waitForChange(settled, [this] { return stopped_.load(); }))
                return "the program never settled after a round ended in it";
        }
        return "Alt+Tab never got there;" + rounds;
    }

    // The keyboard is in a window of the program's (this process's) own.
    bool keyboardInTheProgram() const
    {
        const xcb_window_t focus = desk_.focus();
        return focus > 1 && desk_.processOf(focus) == pid_;
    }

    mutable std::mutex mutex_;
    std::atomic<bool> stopped_{false};
    X11Desk desk_{X11Desk::OwnConnection{}};
    const qint64 pid_ = QCoreApplication::applicationPid();
    xcb_window_t other_;
    QPoint otherMiddle_;
    xcb_window_t second_;
    QPoint secondMiddle_;
    QPoint desktopSpot_;
    xcb_window_t placed_ = XCB_NONE;
    std::string failure_;
};

} // namespace quillet::test
