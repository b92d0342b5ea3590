#pragma once
// The keyboard after a dialog, under a real window manager (openbox, fluxbox or icewm on Xvfb, the
// xcb platform; ctest's community_tests_window_manager_*), with another program's window on the
// screen that had the keyboard before the program: the dialogs that call the service while they
// are open are used with keys and the pointer through the X server, against the stand-in. Where
// the user stays, once a dialog, box or wait window has closed, the window it stood over has the
// keyboard again (the X server's focus and Qt's active window) with the focus on the widget that
// had it; where they went elsewhere meanwhile, it stays where they put it. Elsewhere (offscreen)
// the tests skip.
#include "common/OtherProgram.h"
#include "common/WindowManagerRequests.h"
#include "common/X11Desk.h"
#include "core/uKeyboardRules.h"
#include "core/uUiServices.h"
#include "group_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quillet::test
{

inline std::string describe(const QWidget *widget)
{
    if (!widget)
        return "none";
    std::string text = widget->metaObject()->className();
    if (!widget->objectName().isEmpty())
        text += " " + widget->objectName().toStdString();
    if (widget->isWindow() && !widget->windowTitle().isEmpty())
        text += " \"" + widget->windowTitle().toStdString() + "\"";
    return text;
}

// The next modal box that shows `text`, acted on from the event loop of whoever shows it.
inline void whenBox(const QString &text, std::function<void(QMessageBox *)> act)
{
    whenModal<QMessageBox>(std::move(act), kEventWaitMs,
                           [text](const QMessageBox *box) { return box->text() == text; });
}

// While it lives, a box saying `text` (the call failed) fails the test, saying `why()`, and is
// closed: no one would answer it.
class FailOnBox
{
  public:
    FailOnBox(const QString &text, std::function<std::string()> why)
    {
        QObject::connect(&poll_, &QTimer::timeout, [text, why = std::move(why)] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->text() != text)
                return;
            ADD_FAILURE() << "a box said \"" << text.toStdString() << "\": " << why();
            box->done(0);
        });
        poll_.start(5);
    }

  private:
    QTimer poll_;
};

class KeyboardUnderAWindowManager : public DialogsOverAWindow
{
  public:
    void SetUp() override
    {
        if (!desk.available())
            GTEST_SKIP() << "needs the xcb platform under a window manager";
        DialogsOverAWindow::SetUp();
        ASSERT_TRUE(desk.windowManagerRuns()) << "no window manager runs on this display";
        window.setWindowTitle(QStringLiteral("群"));
        field = new QLineEdit(&window);
        field->setObjectName(QStringLiteral("field"));
        field->setGeometry(20, 20, 200, 26);
        field->show();
        // The boxes are the real ones: their closing hands the keyboard on too.
        scripted_ = quillet::ui::setMessageBoxes(nullptr);
        // Another program is on the screen beside the program's window, and had the keyboard
        // before it; the user comes to the program with a click on its window.
        other = std::make_unique<OtherProgram>(desk, kOtherProgramAt);
        ASSERT_TRUE(other->shown());
        another = std::make_unique<OtherProgram>(desk, kSecondProgramAt);
        ASSERT_TRUE(another->shown());
        person = std::make_unique<Person>(*other, *another, kDesktopSpot);
        ASSERT_TRUE(person->available()) << "no connection of the person's own to the display";
        // A move waits for the program to settle: it hears when Qt's active window changed.
        requests.activeChanged = [p = person.get()] { p->nudge(); };
        person->desk().activate(other->window());
        ASSERT_TRUE(waitUntil([&] { return desk.keyboardWithin(other->window()); }))
            << "the other program never had the keyboard: " << keyboardNow();
        clickAt(&window, QPoint(500, 400));
        field->setFocus();
        ASSERT_TRUE(keyboardIn(&window, field)) << "before any dialog";
    }

    void TearDown() override
    {
        // The service's held replies end before what they use goes.
        requests.activeChanged = nullptr;
        if (person)
            person->stop();
        // A move that never ended holds the reply the test waited for: it says why.
        if (person && HasFailure() && !person->failure().empty())
            ADD_FAILURE() << "the person's last move: " << person->failure();
        EXPECT_TRUE(waitUntil([&] { return busyReplies == 0; }))
            << busyReplies << " replies of the service still held";
        if (person && person->desk().desktop() != 0)
            person->desk().showDesktop(0);
        if (scripted_)
            quillet::ui::setMessageBoxes(scripted_);
        DialogsOverAWindow::TearDown();
    }

    // `target` has the keyboard with the focus on `focus` (null: on one of its widgets): the X
    // server's focus is on it, and Qt has it as the active window and `focus` as the focus widget.
    // Held once the program has handled all it was sent. Waited for until it holds, or the window
    // went, or the keyboard can no longer come: the window manager has let the window that closed
    // last go and shows `target`, the program has handled everything the server sent it and asked
    // the window manager for no window since, and the keyboard is elsewhere; or it is in `target`
    // on another widget.
    ::testing::AssertionResult keyboardIn(QWidget *target, QWidget *focus)
    {
        const xcb_window_t closed = requests.lastClosed;
        const int asked = requests.heardAtLastClose;
        const QPointer<QWidget> alive(target);
        const auto inWindow = [&] {
            return alive && desk.focus() == X11Desk::idOf(alive) &&
                   QApplication::activeWindow() == alive;
        };
        const auto there = [&] {
            return inWindow() && (focus ? QApplication::focusWidget() == focus
                                        : alive->isAncestorOf(QApplication::focusWidget()));
        };
        std::string why; // why the keyboard can no longer come there
        const auto cannotCome = [&] {
            // Held off the screen while the user is back: it would never come there.
            if (const QWidget *held = heldOver(alive)) {
                why = "Qt has " + describe(held) + " shown, but it is not on the screen (held " +
                      "off it), while the keyboard is in " + keyboardUnder(held) + " under it";
                return settledWith([&] { return heldOver(alive) == held; });
            }
            // In the window, the focus stays where the program put it.
            if (inWindow()) {
                why = "the focus is on another widget of the window";
                return desk.caughtUp(X11Desk::idOf(alive)) && !there();
            }
            // Where the X server has it already, it sends Qt no news of it any more.
            // Qt hears of it a turn after the server's news, and the window manager may move it
            // on meanwhile: held once everyone has caught up, round after round.
            if (alive && desk.focus() == X11Desk::idOf(alive)) {
                why = "the X server has it there, and Qt holds another window active or none";
                return settledWith(
                    [&] { return desk.focus() == X11Desk::idOf(alive) && !inWindow(); });
            }
            why = "the window that closed was let go and the program asked for no window since";
            // A window the window manager has still to show is asked for once it is shown.
            if (asked < 0 || desk.framed(closed) || !desk.viewable(X11Desk::idOf(alive)) ||
                !desk.caughtUp(X11Desk::idOf(alive)))
                return false;
            // Asked: the window manager has still to answer, or refused. It has, once it has
            // handled all it was sent (it may give a window it shows the keyboard by itself).
            return requests.heard() == asked && !there() && person &&
                   person->desk().windowManagerCaughtUp(other->window()) &&
                   desk.caughtUp(X11Desk::idOf(alive)) && requests.heard() == asked && !there();
        };
        bool gaveUp = false;
        waitUntil([&] {
            // Held once the program has handled all it was sent and had posted to itself.
            if (there() && desk.caughtUp(X11Desk::idOf(alive)) && there())
                return true;
            if (!alive || !alive->isVisible())
                return true;
            gaveUp = cannotCome();
            return gaveUp;
        });
        if (there()) {
            // Handed back straight to it, not first to a window it stands over (the window
            // manager may then choose such a window, and the program passes it back).
            const long from = std::exchange(answeredAt_, -1);
            if (from < 0)
                return ::testing::AssertionSuccess();
            requests.cameInSoFar();
            for (std::size_t i = static_cast<std::size_t>(from); i < requests.cameIn.size(); ++i) {
                const auto &in = requests.cameIn[i];
                const QWidget *passed = widgetWithId(in.window);
                if (!passed || !keyboardItself(in) || !passed->isVisible())
                    continue; // the box that closed, or not the keyboard itself
                if (passed != alive && standsOver(alive, passed))
                    return ::testing::AssertionFailure()
                           << "the keyboard went first to " << describe(passed) << " (0x"
                           << std::hex << in.window << std::dec << ") on its way to "
                           << describe(alive) << " over it, as the box closed; " << keyboardNow();
                break;
            }
            return ::testing::AssertionSuccess();
        }
        answeredAt_ = -1;
        std::ostringstream out;
        out << (!alive                ? "the window went"
                : !alive->isVisible() ? "the window was hidden"
                : gaveUp              ? "the keyboard can no longer come: " + why
                                      : std::string("the keyboard did not come"))
            << ": expected in " << describe(alive) << " on "
            << (focus ? describe(focus) : std::string("one of its widgets")) << "; the window is 0x"
            << std::hex << (alive ? X11Desk::idOf(alive) : 0) << std::dec << "; " << keyboardNow();
        return ::testing::AssertionFailure() << out.str();
    }

    // Where the keyboard is, as the X server and Qt say, and what led there.
    std::string keyboardNow()
    {
        const xcb_window_t focused = desk.focus();
        const QWidget *holder = nullptr;
        for (const QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() && w->windowHandle()->handle() && X11Desk::idOf(w) == focused)
                holder = w;
        }
        std::string whose;
        if (holder) {
            whose = describe(holder);
        } else {
            whose = desk.holderOf(focused);
            if (whose.rfind("the window ", 0) == 0)
                whose = "another program's: " + whose;
        }
        std::ostringstream out;
        out << "the X server's focus on 0x" << std::hex << focused << std::dec << " (" << whose
            << "), Qt's active window " << describe(QApplication::activeWindow()) << ", focus on "
            << describe(QApplication::focusWidget()) << "; in order:" << requests.log;
        return out.str();
    }

    // Presses the keys one after the other, for the window that has the keyboard, and waits until
    // Qt has handled them (not for keys that open a modal window: its loop would hold the wait).
    void press(std::initializer_list<xcb_keysym_t> keys, bool wait = true)
    {
        ASSERT_TRUE(desk.pressKeys(keys)) << "no key of the display gives one of them";
        if (wait && QApplication::activeWindow()) {
            ASSERT_TRUE(desk.caughtUp(X11Desk::idOf(QApplication::activeWindow())));
        }
    }

    // Types the text (letters and digits) into the field that has the focus.
    void type(const std::string &text)
    {
        for (const char c : text)
            ASSERT_NO_FATAL_FAILURE(press({static_cast<xcb_keysym_t>(c)}));
    }

    // Presses Enter, which brings up the box saying `text`; the box has the keyboard and Enter
    // answers it. True once `until` holds after that.
    bool enterThenAnswerBox(const QString &text, const std::function<bool()> &until)
    {
        const auto answered = std::make_shared<bool>(false);
        whenBox(text, [this, text, answered](QMessageBox *box) {
            *answered = true;
            EXPECT_TRUE(keyboardIn(box, nullptr)) << "the box " << text.toStdString();
            press({keysym::Return}, false);
        });
        press({keysym::Return}, false);
        const bool held = waitUntil([&] { return *answered && until(); });
        EXPECT_TRUE(*answered) << "no box " << text.toStdString();
        return held;
    }

    // Tab until the focus is on `widget` (at most once round the window).
    void tabTo(QWidget *widget)
    {
        for (int i = 0; i < 20 && QApplication::focusWidget() != widget; ++i)
            ASSERT_NO_FATAL_FAILURE(press({keysym::Tab}));
        ASSERT_EQ(QApplication::focusWidget(), widget)
            << "Tab never reached " << describe(widget) << ": " << keyboardNow();
    }

    // A click with the real pointer at `at` in `widget` (twice for a double click).
    void clickAt(QWidget *widget, QPoint at, int times = 1)
    {
        QWidget *top = widget->window();
        desk.movePointer(desk.origin(top) + desk.onServer(widget->mapTo(top, at)));
        desk.click(1, times);
    }

    // Shows the dialog modal over the window, as exec() does, once it has the keyboard.
    template <class T> void showModal(T *dialog, QWidget *focus)
    {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        ASSERT_TRUE(keyboardIn(dialog, focus)) << "as it was shown";
    }

    // The service holds the method's replies until the person made the move `away` from
    // `program` (the program's outermost window, the one a person minimises). Where the program
    // waits for the reply in another thread (its own goes on), the person moves once the program
    // has the keyboard in its wait window (Qt too): as it comes up, Qt asks the window manager
    // for a modal one, and a person leaves after that, not before.
    enum class Waits { InItsThread, InAJob };
    void moveAwayDuring(const char *method, const QWidget *program,
                        Waits waits = Waits::InItsThread)
    {
        const xcb_window_t id = X11Desk::idOf(program);
        standIn->setHandler(
            quillet::standin::Service::Main, std::string("/qu/") + method,
            [this, method = std::string(method), id, waits](const quillet::standin::Request &r) {
                ++busyReplies;
                const std::unique_ptr<std::atomic<int>, void (*)(std::atomic<int> *)> done(
                    &busyReplies, [](std::atomic<int> *n) { --*n; });
                std::function<bool()> settled;
                if (waits == Waits::InAJob)
                    settled = [this, id] {
                        const xcb_window_t active = requests.active;
                        if (active == XCB_NONE || person->desk().focus() != active)
                            return false;
                        // Qt asks for a window that came up more than once: every request sent
                        // and handled by the window manager before the person moves.
                        bool caughtUp = false;
                        QMetaObject::invokeMethod(
                            qApp, [&] { caughtUp = desk.caughtUp(id); },
                            Qt::BlockingQueuedConnection);
                        return caughtUp && person->desk().windowManagerCaughtUp(id) &&
                               requests.active == active && person->desk().focus() == active;
                    };
                person->moveAway(away.load(), id, settled);
                auto dbgReply = organisation->answer(method, r.body, r.header("Cookie"));
                return dbgReply;
            });
    }

    // The person's move took the keyboard out of the program.
    bool left() { return !requests.programWindows.count(person->placed()); }

    // Once the program went on after the call, where the person's move took the keyboard out of
    // the program: it is still where they put it, the program asked for no window, and shows
    // none again, minimised or on its workspace; `box`, a box that came up meanwhile, waits off
    // the screen while the program's outermost window asks for the user's attention; a key typed
    // goes to the other program that has the keyboard, and none to the program. Then they come
    // back to `program` (by Alt+Tab where they left by it).
    void cameBackAfter(Away move, const QWidget *program, const QWidget *box = nullptr)
    {
        const xcb_window_t id = X11Desk::idOf(program);
        if (move == Away::Stays) {
            // The window under a closed dialog had the keyboard handed over: the window manager
            // was asked for none shown before (Qt asks for a blocked window's modal one).
            ASSERT_TRUE(desk.caughtUp(id));
            QCoreApplication::sendPostedEvents();
            ASSERT_TRUE(desk.caughtUp(id));
            ASSERT_TRUE(person->desk().windowManagerCaughtUp(other->window()));
            EXPECT_EQ(requests.askedForEarlierSinceMoved(), 0)
                << "while the user stayed, the program asked for a window it showed before; "
                << keyboardNow();
            return;
        }
        ASSERT_EQ(person->failure(), "");
        // The program has handled what the server sent it and it posted to itself, and the
        // window manager what it was sent.
        ASSERT_TRUE(desk.caughtUp(id));
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(desk.caughtUp(id));
        ASSERT_TRUE(person->desk().windowManagerCaughtUp(other->window()));
        ASSERT_TRUE(desk.caughtUp(id));
        // openbox takes the keyboard from the program for a click on the desktop only as the
        // window that had it closes (it keeps to no window then), and takes on a box shown
        // meanwhile a while after (it may give it the keyboard then): the person has left all
        // the same, and comes back. A box the program showed as its window still had the
        // keyboard came on the screen rightly; one it held asks for the user's attention.
        const bool boxShown = box && !box->testAttribute(Qt::WA_DontShowOnScreen);
        if (move == Away::ClicksDesktop && !left() && boxShown) {
            const xcb_window_t boxId = X11Desk::idOf(box);
            ASSERT_TRUE(waitUntil([&] { return desk.wmState(boxId) != 0; }))
                << describe(box) << " was shown, but the window manager never took it on; "
                << keyboardNow();
            ASSERT_TRUE(person->desk().windowManagerCaughtUp(other->window()));
            ASSERT_TRUE(desk.caughtUp(id));
        }
        const bool tookItLater =
            move == Away::ClicksDesktop && !requests.programWindows.count(desk.focus());
        if (!left() && !tookItLater)
            return;
        std::ostringstream wrong;
        // Where they put it in another program, it is still there; where the window manager
        // holds it in no window, it may hand it to another program, not to this one.
        const xcb_window_t placed = person->placed();
        OtherProgram *placedIn = other->holds(placed)     ? other.get()
                                 : another->holds(placed) ? another.get()
                                                          : nullptr;
        if (placedIn ? !desk.keyboardWithin(placedIn->window())
                     : requests.programWindows.count(desk.focus()))
            wrong << " the keyboard went from 0x" << std::hex << placed << std::dec
                  << " where the person put it;";
        if (const int asked = requests.heardSinceMoved())
            wrong << " the program asked for " << asked << " window(s);";
        if (move == Away::MinimisesProgram || move == Away::OtherWorkspace) {
            for (const QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->windowHandle() && w->windowHandle()->handle() &&
                    desk.viewable(X11Desk::idOf(w)))
                    wrong << " " << describe(w) << " is on the screen again;";
            }
        }
        if (move == Away::MinimisesProgram && desk.wmState(id) != 3)
            wrong << " the program was brought back from minimised;";
        if (move == Away::OtherWorkspace && (desk.desktop() != 1 || desk.desktopOf(id) != 0))
            wrong << " the workspace shown is " << desk.desktop() << " and the program's "
                  << desk.desktopOf(id) << ";";
        const bool shownWhileTheirs = tookItLater && !left() && boxShown;
        if (box && !shownWhileTheirs && box->windowHandle() && box->windowHandle()->handle() &&
            desk.mapped(X11Desk::idOf(box)))
            wrong << " " << describe(box) << " came on the screen while the user was elsewhere;";
        if (box && !shownWhileTheirs) {
            // fluxbox flashes the mark: on and off every half second.
            if (!requests.askingForAttention(id))
                wrong << " " << describe(program) << " did not ask for the user's attention while "
                      << describe(box) << " waits;";
            else if (!waitUntil([&] { return desk.demandsAttention(id); }))
                wrong << " " << describe(program) << " does not ask for the user's attention "
                      << "while " << describe(box) << " waits, as the X server shows it "
                      << "(neither _NET_WM_STATE_DEMANDS_ATTENTION nor WM_HINTS' urgency);";
        }
        EXPECT_EQ(wrong.str(), "") << keyboardNow();
        // Where the window manager holds the keyboard in no window, what a key does is its own
        // affair (openbox may move the keyboard later on): only a program that has it is typed to.
        if (placedIn) {
            ASSERT_NO_FATAL_FAILURE(typeElsewhere(id, placedIn));
        }
        // fluxbox's Alt+Tab may leave out the program's windows once a box of it waits off the
        // screen: rounds that never reach them end in a click, as for a person who gives up.
        if (move == Away::AltTabs && person->comeBackByAltTab().empty()) {
            ASSERT_TRUE(desk.caughtUp(id));
            QCoreApplication::sendPostedEvents();
            ASSERT_TRUE(desk.caughtUp(id));
            return;
        }
        ASSERT_NO_FATAL_FAILURE(clickBackInto(program));
    }

    // The person clicks into the program's outermost window, near its corner, where the dialogs
    // over it leave it bare (it takes no click while they are up). fluxbox may drop the first
    // click after windows of the program closed while it had not the keyboard (it clears away
    // what it kept of them and focuses nothing): the person clicks once more.
    void clickBackInto(const QWidget *program)
    {
        const xcb_window_t id = X11Desk::idOf(program);
        const QPoint corner =
            desk.origin(program) +
            X11Desk::onServer(QPoint(program->width() - 15, program->height() - 15));
        person->comeBack(id, corner);
        ASSERT_TRUE(person->desk().windowManagerCaughtUp(id));
        ASSERT_TRUE(desk.caughtUp(id));
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(desk.caughtUp(id));
        ASSERT_TRUE(person->desk().windowManagerCaughtUp(id));
        if (requests.programWindows.count(desk.focus()))
            return;
        person->comeBack(id, corner);
        ASSERT_TRUE(person->desk().windowManagerCaughtUp(id));
        ASSERT_TRUE(desk.caughtUp(id));
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(desk.caughtUp(id));
    }

    // The person types a key while the keyboard is elsewhere: it goes to `placedIn`, the other
    // program where they put the keyboard (where they left it in none, it goes nowhere or to
    // another program), and the program, whose outermost window is `id`, hears of no key.
    void typeElsewhere(xcb_window_t id, OtherProgram *placedIn)
    {
        const int marks[] = {other->received().marks, another->received().marks};
        const int keysBefore = requests.keysPressed();
        const std::size_t before = placedIn ? placedIn->received().keys.size() : 0;
        person->typeElsewhere('q');
        ASSERT_TRUE(waitUntil([&] {
            return other->received().marks > marks[0] && another->received().marks > marks[1];
        })) << "the other programs never said they had the mark after the key";
        ASSERT_TRUE(desk.caughtUp(id));
        if (placedIn) {
            const std::vector<std::string> keys = placedIn->received().keys;
            EXPECT_TRUE(keys.size() > before && keys.back() == "q")
                << "the key typed for the other program did not reach it: it received "
                << ::testing::PrintToString(std::vector<std::string>(
                       keys.begin() + static_cast<long>(before), keys.end()))
                << "; " << keyboardNow();
        }
        EXPECT_EQ(requests.keysPressed(), keysBefore)
            << "a key typed while the user was elsewhere reached the program; " << keyboardNow();
    }

    // A box that came up after the call, once the person came back if they went away: it has
    // the keyboard, and Enter answers it. Where they were away, the program's outermost window
    // asks for their attention no more once the box showed.
    void answerBox(QMessageBox *box, Away move, const QWidget *program)
    {
        const bool held = box->testAttribute(Qt::WA_DontShowOnScreen);
        ASSERT_NO_FATAL_FAILURE(cameBackAfter(move, program, box));
        ASSERT_TRUE(keyboardIn(box, nullptr)) << "the box " << box->text().toStdString();
        // cameBackAfter failed a box shown while the user was elsewhere.
        if (move != Away::Stays && held) {
            const xcb_window_t id = X11Desk::idOf(program);
            ASSERT_TRUE(settledWith([] { return true; }));
            // fluxbox keeps the mark until the window itself has the keyboard, whatever the
            // program asks: there the program has asked it to stop.
            requests.cameInSoFar();
            const auto asked = requests.attentionAsked.find(id);
            const bool stopped = asked != requests.attentionAsked.end() && !asked->second;
            EXPECT_TRUE(!desk.demandsAttention(id) || stopped)
                << describe(program) << " still asks for the user's attention once "
                << describe(box) << " showed; " << keyboardNow();
            EXPECT_TRUE(stopped) << "the program never asked the window manager to stop marking "
                                 << describe(program) << " as it showed " << describe(box) << "; "
                                 << keyboardNow();
        }
        // The keyboard goes from the box straight to the window under it.
        answeredAt_ = static_cast<long>(requests.cameInSoFar());
        press({keysym::Return}, false);
    }

    // The program has handled what the X server sent it and what it posted to itself, and the
    // window manager what it was sent; then `still` holds.
    // Each answer may start another (the keyboard comes, a window held is shown, the window
    // manager shows it and gives it the keyboard): asked three times over.
    bool settledWith(const std::function<bool()> &still)
    {
        const xcb_window_t ours = X11Desk::idOf(&window);
        for (int round = 0; round < 3; ++round) {
            if (!desk.caughtUp(ours))
                return false;
            QCoreApplication::sendPostedEvents();
            if (!desk.caughtUp(ours) || !watcher.windowManagerCaughtUp(other->window()))
                return false;
            if (!still())
                return false;
        }
        return true;
    }

    // The top-level widget whose window is `id`; null for none.
    static QWidget *widgetWithId(xcb_window_t id)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() && w->windowHandle()->handle() && X11Desk::idOf(w) == id)
                return w;
        }
        return nullptr;
    }

    // `window` stands over `owner`, directly or through windows between.
    static bool standsOver(const QWidget *window, const QWidget *owner)
    {
        for (const QWidget *w = window; w->parentWidget();) {
            w = w->parentWidget()->window();
            if (w == owner)
                return true;
        }
        return false;
    }

    // News of the keyboard itself coming to the window (not a grab's beginning or end, not the
    // pointer's window or a window inside it).
    static bool keyboardItself(const ActivationRequests::Came &in)
    {
        return in.mode != XCB_NOTIFY_MODE_GRAB && in.mode != XCB_NOTIFY_MODE_UNGRAB &&
               (in.detail == XCB_NOTIFY_DETAIL_ANCESTOR ||
                in.detail == XCB_NOTIFY_DETAIL_INFERIOR ||
                in.detail == XCB_NOTIFY_DETAIL_NONLINEAR);
    }

    // The window of the program under `held` that has the keyboard, described; empty for none.
    std::string keyboardUnder(const QWidget *held)
    {
        const QWidget *w = widgetWithId(desk.focus());
        return w && standsOver(held, w) ? describe(w) : std::string();
    }

    // `target`, or a modal window over it, that Qt has shown but keeps off the screen (its window
    // not shown, not mapped) while the keyboard is in a window of the program under it; null for
    // none.
    const QWidget *heldOver(const QWidget *target)
    {
        if (!target)
            return nullptr;
        // Shown as Qt's widget, not as its window on the screen (a window the window manager
        // has yet to map is shown as both).
        const auto held = [&](const QWidget *w) {
            return w->isVisible() &&
                   !(w->windowHandle() && w->windowHandle()->isVisible() &&
                     w->windowHandle()->handle()) &&
                   !(w->windowHandle() && w->windowHandle()->handle() &&
                     desk.mapped(X11Desk::idOf(w))) &&
                   !keyboardUnder(w).empty();
        };
        if (held(target))
            return target;
        for (const QWidget *w : QApplication::topLevelWidgets()) {
            if (w != target && w->isModal() && standsOver(w, target) && held(w))
                return w;
        }
        return nullptr;
    }

    X11Desk desk;
    ActivationRequests requests;
    const quillet::ui::KeyboardRules keyboard{*qApp};
    QLineEdit *field = nullptr;
    std::unique_ptr<OtherProgram> other;
    std::unique_ptr<OtherProgram> another; // for moving between two other programs
    std::unique_ptr<Person> person;
    // A connection of the program thread's own, to wait for the window manager while the
    // person's may be in use on another thread.
    X11Desk watcher{X11Desk::OwnConnection{}};
    long answeredAt_ = -1; // the FocusIns heard when a box was last answered, until looked at
    std::atomic<int> busyReplies{0};     // the service's replies held by the person's moves
    std::atomic<Away> away{Away::Stays}; // the move the person makes during a held reply
    // Right of the window, the other programs' windows and a point of the bare desktop.
    static constexpr QPoint kOtherProgramAt{1090, 450};
    static constexpr QPoint kSecondProgramAt{1090, 600};
    static constexpr QPoint kDesktopSpot{1170, 150};

  private:
    quillet::ui::MessageBoxService *scripted_ = nullptr;
};

// `count` join requests of the managed group, a-1 up, in the seed and as the list shows them.
inline void seedJoinRequests(Json::Value &seed, int count)
{
    Json::Value &applies = seed["groups"][0]["applies"];
    const Json::Value first = applies[0];
    for (int i = 2; i <= count; ++i) {
        Json::Value another = first;
        another["authid"] = "a-" + std::to_string(i);
        another["peer101"] = "申请单位 " + std::to_string(i);
        applies.append(another);
    }
}

inline TRecordList<tagEnumApplyParam> joinRequests(int count)
{
    TRecordList<tagEnumApplyParam> list;
    for (int i = 1; i <= count; ++i) {
        tagEnumApplyParam r = joinRequests()[0];
        r.authid = QStringLiteral("a-%1").arg(i);
        r.peer101 = QStringLiteral("申请单位 %1").arg(i);
        list.push_back(r);
    }
    return list;
}

} // namespace quillet::test
