// The keyboard where the user goes to another program while a dialog waits on the service, under a
// Wayland compositor that gives every new window the keyboard (weston, started by
// tests/with_weston.sh: ctest's community_tests_wayland_weston). The program cannot ask the
// compositor where the keyboard is, and its thread is held in the call meanwhile: the box that
// comes after it must not take the keyboard from the other program; it waits off the screen until
// the user comes back to the program. Where the user stays, the box has the keyboard at once.
// The person's pointer and keys reach the compositor through the X server it is nested in.
// Elsewhere the tests skip.
#include "common/WestonDesk.h"
#include "community/ufrmGrInfoManage.h"
#include "core/uKeyboardRules.h"
#include "core/uUiServices.h"
#include "group_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QWindow>
#include <atomic>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>

using namespace quillet::test;

namespace
{

constexpr xcb_keysym_t kReturn = 0xff0d;

// The keys the program's windows were given, as Qt hands them to a window.
class KeysToTheProgram : public QObject
{
  public:
    int presses = 0;
    int releases = 0;
    std::string log; // each key pressed and the window it went to

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto *window = qobject_cast<QWindow *>(watched);
        if (!window)
            return false;
        if (event->type() == QEvent::KeyPress) {
            ++presses;
            log += " \"" + static_cast<QKeyEvent *>(event)->text().toStdString() + "\" to " +
                   window->title().toStdString() + ";";
        } else if (event->type() == QEvent::KeyRelease) {
            ++releases;
        }
        return false;
    }
};

enum class Move { Stays, ClicksOther };

const char *nameOf(Move move)
{
    return move == Move::Stays ? "the user stays" : "another program clicked";
}

// The window is on the screen: the compositor has it, not only Qt.
bool onScreen(const QWidget *widget)
{
    return widget->windowHandle() && widget->windowHandle()->isVisible();
}

class KeyboardUnderWayland : public DialogsOverAWindow
{
  public:
    // The program's window under its dialogs is of one colour, as the other program is, so the
    // person finds both on the screen. The compositor puts each window where it likes; their sizes
    // keep a part of each in sight: the window is wider than the other program and the dialogs
    // over it, and the other program taller than all the program's windows together.
    static constexpr QRgb kProgramColour = 0xff00ff;
    static constexpr QSize kWindowSize{1000, 100};
    static constexpr QSize kOtherSize{240, 760};

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("wayland") || !desk.available())
            GTEST_SKIP() << "needs the wayland platform under tests/with_weston.sh";
        DialogsOverAWindow::SetUp();
        window.setWindowTitle(QStringLiteral("群"));
        window.resize(kWindowSize);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(kProgramColour));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        // The boxes are the real ones.
        scripted_ = quillet::ui::setMessageBoxes(nullptr);
        qApp->installEventFilter(&keys);
        // Another program comes up after the program's window, and has the keyboard; the person
        // comes to the program with a click on its window.
        other = std::make_unique<OtherWaylandProgram>(kOtherSize);
        ASSERT_TRUE(waitUntil([&] {
            const OtherWaylandProgram::Heard heard = other->heard();
            return heard.keyboard || heard.ended;
        })) << "the other program never had the keyboard: "
            << where();
        ASSERT_FALSE(other->heard().ended) << where();
        ASSERT_TRUE(clickOn(kProgramColour, "the program's window"));
        ASSERT_TRUE(keyboardIn(&window)) << "after a click on it";
    }

    void TearDown() override
    {
        away = Move::Stays;
        EXPECT_TRUE(waitUntil([&] { return busyReplies == 0; }))
            << busyReplies << " replies of the service still held";
        if (scripted_)
            quillet::ui::setMessageBoxes(scripted_);
        qApp->removeEventFilter(&keys);
        other.reset();
        DialogsOverAWindow::TearDown();
    }

    // Where the keyboard is, as Qt and the other program say, and the keys the program had.
    std::string where()
    {
        const QWindow *focus = QGuiApplication::focusWindow();
        return "Qt's focus window " +
               (focus ? std::string(focus->metaObject()->className()) + " \"" +
                            focus->title().toStdString() + "\""
                      : std::string("none")) +
               "; the other program said:" + (other ? other->heard().log : std::string()) +
               " the program had the keys:" + keys.log;
    }

    // Once the screen shows the other program and `colour`, a click where `colour` shows.
    ::testing::AssertionResult clickOn(QRgb colour, const char *what)
    {
        std::optional<QPoint> spot;
        bool first = true;
        waitUntil([&] {
            if (std::exchange(first, false) || desk.drew()) {
                const QImage screen = desk.screen();
                spot = WestonDesk::spotOf(screen, OtherWaylandProgram::kColour)
                           ? WestonDesk::spotOf(screen, colour)
                           : std::nullopt;
            }
            return spot.has_value();
        });
        if (!spot)
            return ::testing::AssertionFailure()
                   << what << " and the other program never showed on the screen together";
        desk.click(*spot);
        return ::testing::AssertionSuccess();
    }

    // Qt's focus window is the widget's and the compositor shows it: the compositor gave it the
    // keyboard. Waited for until it holds, or the widget went, or the keyboard can no longer
    // come: the compositor gave it to the other program meanwhile, or the widget stays off the
    // screen while Qt holds another window of the program active.
    ::testing::AssertionResult keyboardIn(QWidget *widget)
    {
        const QPointer<QWidget> alive(widget);
        const int otherHadIt = other->heard().keyboardsIn;
        const auto there = [&] {
            return alive && onScreen(alive) &&
                   QGuiApplication::focusWindow() == alive->windowHandle();
        };
        std::string why;
        waitUntil([&] {
            if (there())
                return true;
            if (!alive || !alive->isVisible())
                why = "the window went";
            else if (other->heard().keyboardsIn > otherHadIt)
                why = "the other program got the keyboard";
            else if (!onScreen(alive) && QGuiApplication::focusWindow()) {
                QCoreApplication::sendPostedEvents();
                if (!onScreen(alive) && QGuiApplication::focusWindow())
                    why = "it stays off the screen while Qt holds another window active";
            }
            return !why.empty();
        });
        if (there())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << (why.empty() ? std::string("the keyboard did not come") : why) << ": expected in "
               << (alive ? alive->metaObject()->className() : "a window gone") << "; " << where();
    }

    // Presses the keys, which the program has the keyboard for, and waits until it handled them.
    ::testing::AssertionResult typeIntoTheProgram(std::initializer_list<xcb_keysym_t> typed)
    {
        const int released = keys.releases + static_cast<int>(typed.size());
        const std::string before = other->heard().keys;
        if (!desk.pressKeys(typed))
            return ::testing::AssertionFailure() << "no key of the display gives one of them";
        waitUntil([&] { return keys.releases >= released || other->heard().keys != before; });
        if (keys.releases >= released)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the keys went to the other program; " << where();
    }

    // Off the program's thread, held in the call: the person clicks the other program and waits
    // until it says it has the keyboard. What went wrong, if anything.
    std::string clickTheOtherProgram()
    {
        const QDeadlineTimer deadline(kEventWaitMs);
        const int before = other->heard().keyboardsIn;
        QImage screen = desk.screen();
        for (;;) {
            desk.drew();
            const std::optional<QPoint> spot =
                WestonDesk::spotOf(screen, OtherWaylandProgram::kColour);
            if (spot)
                desk.click(*spot);
            // Where a window of the program came up there first and was drawn after the screen
            // was read, the click went to it: the person looks again and clicks again.
            for (;;) {
                const OtherWaylandProgram::Heard heard = other->heard();
                if (heard.ended)
                    return "the other program ended; it said:" + heard.log;
                if (heard.keyboard && heard.keyboardsIn > before)
                    return {};
                if (!other->awaitWord(desk.descriptor(), deadline))
                    return "the other program never said it had the keyboard; it said:" + heard.log;
                if (desk.drew()) {
                    screen = desk.screen();
                    // Above and left of the pointer's tip, which the compositor draws over.
                    if (!spot || (screen.pixel(*spot - QPoint(3, 3)) & 0xffffff) !=
                                     OtherWaylandProgram::kColour)
                        break;
                }
            }
        }
    }

    // The service holds the method's replies until the person made the move `away`.
    void moveDuring(const char *method)
    {
        standIn->setHandler(
            quillet::standin::Service::Main, std::string("/qu/") + method,
            [this, method = std::string(method)](const quillet::standin::Request &r) {
                ++busyReplies;
                const std::unique_ptr<std::atomic<int>, void (*)(std::atomic<int> *)> done(
                    &busyReplies, [](std::atomic<int> *n) { --*n; });
                if (away == Move::ClicksOther) {
                    const std::string failure = clickTheOtherProgram();
                    const std::lock_guard lock(mutex_);
                    personFailure_ = failure;
                }
                return organisation->answer(method, r.body, r.header("Cookie"));
            });
    }

    std::string personFailure()
    {
        const std::lock_guard lock(mutex_);
        return personFailure_;
    }

    // The box that came after the call: where the person went to the other program, it waits off
    // the screen, Qt holds no window active and keys typed go to the other program, until the
    // person clicks the program's window; then, or at once where they stayed, it has the keyboard
    // and Enter answers it.
    void answerBox(QMessageBox *box, Move move)
    {
        if (move == Move::ClicksOther) {
            ASSERT_EQ(personFailure(), "");
            const QPointer<QMessageBox> alive(box);
            if (onScreen(box)) {
                waitUntil([&] {
                    return !alive || QGuiApplication::focusWindow() == alive->windowHandle();
                });
                ADD_FAILURE() << "the box came on the screen while the person was in the other "
                                 "program, and "
                              << (alive && QGuiApplication::focusWindow() == alive->windowHandle()
                                      ? "took the keyboard"
                                      : "went")
                              << "; " << where();
            } else {
                // Qt hears of the other program in its own time: its focus window goes.
                EXPECT_TRUE(waitUntil([&] {
                    return !alive || onScreen(alive) || !QGuiApplication::focusWindow();
                })) << "Qt's focus window never went; "
                    << where();
            }
            const int presses = keys.presses;
            const std::string before = other->heard().keys;
            ASSERT_TRUE(desk.pressKeys({'x', 'y', 'z'}));
            // Each key goes to one of the two: once one has them all, the other has none.
            waitUntil([&] {
                const OtherWaylandProgram::Heard heard = other->heard();
                return heard.ended || heard.keys.size() >= before.size() + 3 ||
                       keys.presses >= presses + 3;
            });
            EXPECT_EQ(other->heard().keys.substr(before.size()), "xyz")
                << "\"xyz\" went to the program; " << where();
            EXPECT_EQ(keys.presses, presses) << "keys reached the program; " << where();
            EXPECT_TRUE(alive && !onScreen(alive) && !QGuiApplication::focusWindow())
                << "the box is on the screen or Qt holds a window active; " << where();
            if (::testing::Test::HasFailure()) {
                if (alive)
                    alive->done(0);
                return;
            }
            // The person comes back: a click on the program's window, where the box stands over
            // the dialog over it.
            ASSERT_TRUE(clickOn(kProgramColour, "the program's window"));
        }
        ASSERT_TRUE(keyboardIn(box)) << "the box " << box->text().toStdString();
        ASSERT_TRUE(desk.pressKeys({kReturn}));
    }

    WestonDesk desk;
    const quillet::ui::KeyboardRules keyboard{*qApp};
    KeysToTheProgram keys;
    std::unique_ptr<OtherWaylandProgram> other;
    std::atomic<int> busyReplies{0};
    std::atomic<Move> away{Move::Stays};

  private:
    quillet::ui::MessageBoxService *scripted_ = nullptr;
    std::mutex mutex_;
    std::string personFailure_;
};

// 群设置 applies a changed name with Enter, its call held behind a wait window in the program's
// thread, and says "修改成功！"; the dialog stays open, and has the keyboard again with the
// focus in the name.
TEST_F(KeyboardUnderWayland, GroupSettingsAppliedWhileTheUserIsElsewhere)
{
    moveDuring("modifygroup");
    tagEnumGroupParam group;
    group.groupid = QStringLiteral("g-partners");
    group.groupname = QStringLiteral("合作伙伴群");
    group.memlevel = 10;
    TfrmGrInfoManage dialog(&window, group);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(keyboardIn(&dialog)) << "as 群设置 came up";
    dialog.edtName->setFocus();
    for (const Move move : {Move::ClicksOther, Move::Stays}) {
        SCOPED_TRACE(nameOf(move));
        away = move;
        const QString name = dialog.edtName->text();
        ASSERT_TRUE(typeIntoTheProgram({'a'}));
        ASSERT_EQ(dialog.edtName->text(), name + "a");
        bool answered = false;
        whenModal<QMessageBox>(
            [&](QMessageBox *box) {
                answered = true;
                answerBox(box, move);
            },
            kEventWaitMs,
            [](const QMessageBox *box) { return box->text() == QStringLiteral("修改成功！"); });
        ASSERT_TRUE(desk.pressKeys({kReturn}));
        ASSERT_TRUE(waitUntil([&] {
            return HasFatalFailure() || (answered && QApplication::activeModalWidget() == &dialog);
        })) << "no box said the settings were applied; "
            << where();
        if (HasFailure())
            return;
        // The dialog has the keyboard again: keys typed go to its name.
        ASSERT_TRUE(keyboardIn(&dialog)) << "once the box closed";
        ASSERT_TRUE(typeIntoTheProgram({'b'}));
        EXPECT_EQ(dialog.edtName->text(), name + "ab");
        if (HasFailure())
            return;
    }
}

} // namespace
