// The desktop services: real message boxes and file dialogs answer as the user chose, scripted
// ones stand in for tests, and only web and mail addresses are opened.
#include "common/Desktops.h"
#include "common/FileChooser.h"
#include "common/Screenshots.h"
#include "common/ScriptedServices.h"
#include "common/TestEnv.h"
#include "common/UiWait.h"
#include "core/uDialogWindow.h"
#include "core/uFileDialogColumns.h"
#include "core/uKeyboardRules.h"
#include "core/uUiServices.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quillet;
using quillet::ui::MsgAnswer;
using quillet::ui::MsgButtons;
using quillet::ui::MsgIcon;

namespace
{

// Runs `act` on the modal widget of type T once it is up (polling; gives up after minutes and
// closes whatever modal window is up instead, so the test fails rather than hangs).
template <class T> void whenModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer(qApp);
    const QDeadlineTimer deadline(test::kEventWaitMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, deadline] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog appeared";
            if (auto *any = QApplication::activeModalWidget())
                any->close();
        }
    });
    timer->start(10);
}

struct BoxCase {
    MsgButtons buttons;
    QMessageBox::StandardButton press; // NoButton: Escape
    MsgAnswer expected;
};

// What Enter answers in each kind of box: its first button.
const struct {
    MsgButtons buttons;
    QMessageBox::StandardButton first;
    MsgAnswer answer;
} kEnterCases[] = {
    {MsgButtons::YesNo, QMessageBox::Yes, MsgAnswer::Yes},
    {MsgButtons::OkCancel, QMessageBox::Ok, MsgAnswer::Ok},
    {MsgButtons::YesNoCancel, QMessageBox::Yes, MsgAnswer::Yes},
    {MsgButtons::Ok, QMessageBox::Ok, MsgAnswer::Ok},
};

// The application's style, laying dialog buttons out in a desktop's order as its theme does,
// while it lives.
class ButtonOrderOfDesktop
{
  public:
    explicit ButtonOrderOfDesktop(QDialogButtonBox::ButtonLayout layout)
        : saved_(QApplication::style()->name())
    {
        QApplication::setStyle(new Order(QStyleFactory::create(saved_), layout));
    }
    ~ButtonOrderOfDesktop() { QApplication::setStyle(QStyleFactory::create(saved_)); }
    ButtonOrderOfDesktop(const ButtonOrderOfDesktop &) = delete;
    ButtonOrderOfDesktop &operator=(const ButtonOrderOfDesktop &) = delete;

  private:
    class Order final : public QProxyStyle
    {
      public:
        Order(QStyle *base, int layout) : QProxyStyle(base), layout_(layout) {}
        int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                      QStyleHintReturn *data) const override
        {
            return hint == SH_DialogButtonLayout
                       ? layout_
                       : QProxyStyle::styleHint(hint, option, widget, data);
        }

      private:
        int layout_;
    };
    QString saved_;
};

} // namespace

TEST(MessageBoxes, TheRealBoxShowsTheRequestAndReturnsTheChosenButton)
{
    for (const BoxCase &c :
         {BoxCase{MsgButtons::YesNo, QMessageBox::Yes, MsgAnswer::Yes},
          BoxCase{MsgButtons::YesNo, QMessageBox::No, MsgAnswer::No},
          BoxCase{MsgButtons::YesNo, QMessageBox::NoButton, MsgAnswer::No},
          BoxCase{MsgButtons::OkCancel, QMessageBox::Ok, MsgAnswer::Ok},
          BoxCase{MsgButtons::OkCancel, QMessageBox::NoButton, MsgAnswer::Cancel},
          BoxCase{MsgButtons::Ok, QMessageBox::NoButton, MsgAnswer::Ok}}) {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(ui::messageBox(nullptr, QStringLiteral("您真的要关闭吗？"),
                                 QStringLiteral("提示"), MsgIcon::Question, c.buttons),
                  c.expected);
        EXPECT_EQ(title, QStringLiteral("提示"));
        EXPECT_EQ(text, QStringLiteral("您真的要关闭吗？"));
        EXPECT_EQ(icon, QMessageBox::Question);
    }
}

// Enter goes to the button that has the focus, which the desktop's order would make the first
// laid out (GNOME's: 否, 取消) unless the box says which button is its default.
TEST(MessageBoxes, EnterAnswersAsTheFirstButtonInEveryDesktopsButtonOrder)
{
    const struct {
        const char *desktop;
        QDialogButtonBox::ButtonLayout layout;
    } desktops[] = {{"Windows", QDialogButtonBox::WinLayout},
                    {"GNOME", QDialogButtonBox::GnomeLayout},
                    {"KDE", QDialogButtonBox::KdeLayout},
                    {"macOS", QDialogButtonBox::MacLayout}};
    const ui::KeyboardRules keyboard(*qApp); // as the client has it
    for (const auto &desktop : desktops) {
        const ButtonOrderOfDesktop order(desktop.layout);
        for (const auto &c : kEnterCases) {
            QString laidOut, defaultButton, first;
            bool gnomeOrder = false;
            whenModal<QMessageBox>([&](QMessageBox *box) {
                laidOut = test::buttonsLeftToRight(box);
                gnomeOrder = test::noBeforeYes(box);
                first = box->button(c.first)->text();
                defaultButton =
                    box->defaultButton() ? box->defaultButton()->text() : QStringLiteral("none");
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : box, Qt::Key_Return);
                if (box->isVisible()) {
                    ADD_FAILURE() << "Enter left the box open";
                    box->reject();
                }
            });
            const MsgAnswer answer =
                ui::messageBox(nullptr, QStringLiteral("您真的要关闭吗？"), QStringLiteral("提示"),
                               MsgIcon::Question, c.buttons);
            EXPECT_EQ(answer, c.answer)
                << "Enter in " << desktop.desktop << "'s order " << laidOut.toStdString();
            EXPECT_EQ(defaultButton.toStdString(), first.toStdString())
                << "the default in " << desktop.desktop << "'s order " << laidOut.toStdString();
            if (desktop.layout == QDialogButtonBox::GnomeLayout && c.buttons == MsgButtons::YesNo) {
                EXPECT_TRUE(gnomeOrder) << "not GNOME's order: " << laidOut.toStdString();
            }
        }
    }
}

// A window, a dialog over it with a field, and a wait window over the dialog, shown, with the
// wait window active and the dialog's field its focus widget; and what a failure says of them.
struct ThreeWindows {
    ThreeWindows()
    {
        window.setWindowTitle(QStringLiteral("窗口"));
        window.resize(300, 200);
        dialog.setWindowTitle(QStringLiteral("对话框"));
        wait.setWindowTitle(QStringLiteral("请稍候"));
        window.show();
        dialog.show();
        wait.show();
        wait.activateWindow();
        if (!test::waitUntil([&] { return QApplication::activeWindow() == &wait; }))
            ADD_FAILURE() << "the wait window never became active: "
                          << describe(QApplication::activeWindow()) << " is";
        name->setFocus();
    }
    std::string describe(const QWidget *w) const
    {
        return !w ? "none"
               : w->isWindow() && !w->windowTitle().isEmpty()
                   ? "\"" + w->windowTitle().toStdString() + "\""
               : w == name ? "the dialog's field"
                           : w->metaObject()->className();
    }
    // Any of the program's windows, by its title.
    std::string describe(const QWindow *w) const
    {
        for (const QWidget *shown : QApplication::topLevelWidgets())
            if (w && shown->windowHandle() == w)
                return describe(shown);
        return w ? "another window" : "none";
    }

    QWidget window;
    QDialog dialog{&window};
    QLineEdit *name = new QLineEdit(&dialog);
    QDialog wait{&dialog};
};

// Runs the event loop until what was posted now has been handled, and what that posted too.
void settle()
{
    bool settled = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            QMetaObject::invokeMethod(
                qApp, [&] { settled = true; }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(test::waitUntil([&] { return settled; })) << "the event loop stood still";
}

// As a window closes, the window system says where the keyboard is then (Qt's news of it may
// wait behind work): only where it is in that window or one over it does the window under it
// get it, handed over before the window goes; anywhere else it stays where it is.
TEST(KeyboardHandBack, AClosingWindowHandsItOnOnlyWhereTheWindowSystemSaysTheProgramHasIt)
{
    enum Where {
        Closing,
        BoxOverIt,
        Under,
        Outermost,
        Apart,
        OtherProgram,
        NoWindow,
        NoWindowAfterABoxWent
    };
    const struct {
        const char *where;
        Where at;
        bool handedOn;
    } cases[] = {{"in the closing window", Closing, true},
                 {"in a box over it", BoxOverIt, true},
                 {"in the window under it already", Under, false},
                 {"in the outermost window", Outermost, false},
                 {"in a window of the program apart", Apart, false},
                 {"in another program's window", OtherProgram, false},
                 {"in no window (the desktop)", NoWindow, false},
                 // The box had it, and the window under it could not take it over: the window
                 // manager has yet to hand it on.
                 {"in no window, a box over it gone with it", NoWindowAfterABoxWent, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        ThreeWindows w;
        QDialog box(&w.wait);
        QWidget apart;
        box.setWindowTitle(QStringLiteral("提示"));
        apart.setWindowTitle(QStringLiteral("另一窗口"));
        if (c.at == BoxOverIt || c.at == NoWindowAfterABoxWent)
            box.show();
        if (c.at == Apart)
            apart.show();
        std::vector<const QWindow *> moves;
        const auto place = [&]() -> platform::KeyboardPlace {
            switch (c.at) {
            case Closing:
                return {true, w.wait.windowHandle(), false};
            case BoxOverIt:
                return {true, box.windowHandle(), false};
            case Under:
                return {true, w.dialog.windowHandle(), false};
            case Outermost:
                return {true, w.window.windowHandle(), false};
            case Apart:
                return {true, apart.windowHandle(), false};
            case OtherProgram:
                return {true, nullptr, false};
            case NoWindow:
                return {true, nullptr, true};
            case NoWindowAfterABoxWent:
                if (box.isVisible())
                    return {true, box.windowHandle(), false};
                return {true, nullptr, true};
            }
            return {};
        };
        // Handed over as the window system does it: Qt hears of it afterwards.
        struct WentFromTheScreen final : QObject {
            bool went = false;
            bool eventFilter(QObject *, QEvent *event) override
            {
                went = went || event->type() == QEvent::Hide;
                return false;
            }
        } closing;
        w.wait.windowHandle()->installEventFilter(&closing);
        const auto moveTo = [&](QWindow *to) {
            if (box.isVisible() && c.at == NoWindowAfterABoxWent)
                return false; // the window under it is not on the screen
            moves.push_back(to);
            EXPECT_FALSE(closing.went) << "moved once the window went from the screen";
            QMetaObject::invokeMethod(
                qApp, [to] { to->requestActivate(); }, Qt::QueuedConnection);
            return true;
        };
        const ui::KeyboardRules keyboard(*qApp, {place, moveTo});
        if (c.at == NoWindowAfterABoxWent)
            box.hide();
        w.wait.hide();
        ASSERT_NO_FATAL_FAILURE(settle());
        std::string moved;
        for (const QWindow *to : moves)
            moved += " " + w.describe(to);
        EXPECT_EQ(moved, c.handedOn ? " " + w.describe(&w.dialog) : std::string())
            << "the keyboard was handed to";
        if (c.handedOn) {
            EXPECT_EQ(w.describe(QApplication::activeWindow()), w.describe(&w.dialog));
            EXPECT_EQ(w.describe(QApplication::focusWidget()), w.describe(w.name));
        }
    }
}

// The window under a closing one is its nearest shown owner, or the modal window that is over
// that (a window under a modal one takes the keyboard only through it).
TEST(KeyboardHandBack, TheWindowUnderIsTheNearestShownOwnerOrTheModalWindowOverIt)
{
    const struct {
        const char *what;
        bool dialogHidden;
        bool modalApart;
        const char *expected;
    } cases[] = {{"the dialog shown", false, false, "\"对话框\""},
                 {"the dialog hidden", true, false, "\"窗口\""},
                 {"a modal window apart over both", false, true, "\"模态\""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ThreeWindows w;
        QDialog modal(&w.window);
        modal.setWindowTitle(QStringLiteral("模态"));
        if (c.modalApart) {
            modal.setWindowModality(Qt::ApplicationModal);
            modal.show();
        }
        if (c.dialogHidden)
            w.dialog.hide();
        std::string moved;
        const ui::KeyboardRules keyboard(
            *qApp, {[&] {
                        return platform::KeyboardPlace{true, w.wait.windowHandle(), false};
                    },
                    [&](QWindow *to) {
                        moved += (moved.empty() ? "" : " ") + w.describe(to);
                        return true;
                    }});
        w.wait.hide();
        EXPECT_EQ(moved, c.expected);
    }
}

// Off X11 the window system is not asked: where Qt says the program had the keyboard in the
// closing window, the window under it is asked for on the next turn of the event loop, unless a
// window shown since (a box, the next dialog) has it.
TEST(KeyboardHandBack, OffX11QtsWordDecidesAndAWindowShownSinceKeepsIt)
{
    const struct {
        const char *what;
        bool qtHasItThere;
        bool shownSince;
        const char *expected;
    } cases[] = {{"Qt says the closing window has it", true, false, "\"对话框\""},
                 {"Qt says no window of the program has it", false, false, "none"},
                 {"a window shown right after the close", true, true, "\"新窗口\""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ThreeWindows w;
        QWidget next(&w.window, Qt::Window);
        next.setWindowTitle(QStringLiteral("新窗口"));
        bool moved = false;
        const ui::KeyboardRules keyboard(
            *qApp, {[] {
                        return platform::KeyboardPlace{false, QGuiApplication::focusWindow()};
                    },
                    [&](QWindow *) { return moved = true; }});
        if (!c.qtHasItThere)
            QApplication::setActiveWindow(nullptr);
        w.wait.hide();
        if (c.shownSince) {
            next.show();
            next.activateWindow();
        }
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_FALSE(moved) << "the window system was asked to move it";
        const QWidget *active = QApplication::activeWindow();
        EXPECT_EQ(active == &next ? "\"新窗口\"" : w.describe(active), c.expected);
        if (active == &w.dialog) {
            EXPECT_EQ(w.describe(QApplication::focusWidget()), w.describe(w.name));
        }
    }
}

// A dialog, box or wait window that comes up while the user is elsewhere (another program, the
// desktop, the program minimised; off X11, no window of the program active as Qt says) stays off
// the screen, Qt holding it shown and modal, and the desktop is asked for the user's attention,
// until the window system says the user came back to a window of the program: it gave one the
// keyboard, or a key or button was pressed in one. A window manager passing through the program's
// windows on its way elsewhere is not the user coming back. Where a window of the program has the
// keyboard (GTK's chooser among them), or before any window of it had the keyboard, it shows at
// once.
TEST(KeyboardHandBack, AWindowShownWhileTheUserIsElsewhereWaitsUntilTheyComeBack)
{
    using platform::Arrival;
    enum At { Ours, OtherOfOurs, OtherWent, OtherProgram, NoWindow, QtActive, QtNone, Unheard };
    const struct {
        const char *where;
        At at;
        bool hadKeyboard;
        bool waits;
    } cases[] = {{"in a window of the program", Ours, true, false},
                 {"in the program's GTK chooser", OtherOfOurs, true, false},
                 {"in no window, right after the GTK chooser went with it", OtherWent, true, false},
                 {"in another program's window", OtherProgram, true, true},
                 {"in no window (the desktop)", NoWindow, true, true},
                 {"off X11, a window of the program active", QtActive, true, false},
                 {"off X11, no window of the program active", QtNone, true, true},
                 {"off X11, where Qt hears of no window system (offscreen)", Unheard, true, false},
                 {"elsewhere before the program ever had it", OtherProgram, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        ThreeWindows w;
        if (!c.hadKeyboard)
            QApplication::setActiveWindow(nullptr);
        QDialog box(&w.dialog);
        box.setWindowTitle(QStringLiteral("提示"));
        box.setWindowModality(Qt::ApplicationModal);
        ui::KeyboardWindowSystem::Arrived arrived;
        bool back = false;
        std::string attention;
        const auto place = [&]() -> platform::KeyboardPlace {
            if (back) // off X11, Qt's word
                return {c.at != QtNone, w.dialog.windowHandle(), false, false, c.at == QtNone};
            switch (c.at) {
            case Ours:
                return {true, w.dialog.windowHandle(), false};
            case OtherOfOurs:
                return {true, nullptr, false, true};
            case OtherWent:
                return {true, nullptr, true, true};
            case OtherProgram:
                return {true, nullptr, false};
            case NoWindow:
                return {true, nullptr, true};
            case QtActive: // Qt's word, on Wayland
                return {false, w.wait.windowHandle(), false, false, true};
            case QtNone: // Qt's word: the user went to another program
                return {false, nullptr, false, false, true};
            case Unheard:
                return {false, nullptr};
            }
            return {};
        };
        const ui::KeyboardRules keyboard(
            *qApp, {place, [](QWindow *) { return false; },
                    [&](ui::KeyboardWindowSystem::Arrived watch) {
                        arrived = std::move(watch);
                        return std::make_unique<platform::KeyboardArrivals>(
                            [](QWindow *, Arrival) { return false; });
                    },
                    [](QWindow *) {},
                    [&](QWindow *window, bool ask) {
                        attention += (ask ? " asked on " : " stopped on ") + w.describe(window);
                    }});
        box.show();
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(box.windowHandle()->isVisible(), !c.waits) << "on the screen as it came up";
        EXPECT_EQ(QApplication::activeModalWidget(), &box) << "held, it is modal all the same";
        if (c.waits) {
            EXPECT_EQ(attention, " asked on \"窗口\"") << "the outermost window, on a task bar";
            ASSERT_NO_FATAL_FAILURE(settle());
            EXPECT_FALSE(box.windowHandle()->isVisible()) << "came on the screen by itself";
            if (c.at == QtNone) {
                back = true;
                w.dialog.activateWindow(); // the compositor gave it the keyboard
            } else {
                ASSERT_TRUE(arrived);
                arrived(w.dialog.windowHandle(), Arrival::Passing);
                ASSERT_NO_FATAL_FAILURE(settle());
                EXPECT_FALSE(box.windowHandle()->isVisible()) << "a window manager passing by";
                back = true;
                arrived(w.dialog.windowHandle(), Arrival::Came);
            }
            ASSERT_NO_FATAL_FAILURE(settle());
            EXPECT_TRUE(box.windowHandle()->isVisible()) << "once the user came back";
            EXPECT_FALSE(box.testAttribute(Qt::WA_DontShowOnScreen));
            EXPECT_EQ(attention, " asked on \"窗口\" stopped on \"窗口\"");
        } else {
            EXPECT_EQ(attention, "") << "asked for the user's attention";
        }
        box.hide();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// A key or button pressed in a window of the program is the user back, as the window system giving
// it the keyboard is (without a window manager the keyboard follows the pointer, and no window
// gets it); a box that waited comes on the screen. Seen off the screen, it keeps nothing of having
// waited: it shows at once the next time.
TEST(KeyboardHandBack, AKeyPressedInAWindowOfTheProgramBringsAWaitingBoxUp)
{
    ThreeWindows w;
    QDialog box(&w.dialog);
    box.setWindowModality(Qt::ApplicationModal);
    bool back = false;
    ui::KeyboardWindowSystem::Arrived arrived;
    const ui::KeyboardRules keyboard(
        *qApp,
        {[&] {
             return platform::KeyboardPlace{true, back ? w.window.windowHandle() : nullptr, !back};
         },
         [](QWindow *) { return false; },
         [&](ui::KeyboardWindowSystem::Arrived watch) {
             arrived = std::move(watch);
             return std::make_unique<platform::KeyboardArrivals>(
                 [](QWindow *, platform::Arrival) { return false; });
         },
         [](QWindow *) {}, [](QWindow *, bool) {}});
    box.show();
    ASSERT_FALSE(box.windowHandle()->isVisible()) << "did not wait";
    back = true;
    arrived(w.window.windowHandle(), platform::Arrival::Pressed);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(box.windowHandle()->isVisible()) << "a key pressed in the window under it";
    box.hide();
    back = false;
    box.show();
    EXPECT_FALSE(box.windowHandle()->isVisible()) << "waits again, the user gone again";
    box.hide();
    EXPECT_FALSE(box.testAttribute(Qt::WA_DontShowOnScreen)) << "kept for its next showing";
}

// Where the window system gives a window under a modal one the keyboard (a window manager's
// choice of the window to focus next after a box closed, the user's click), the program passes it
// on to the modal window itself, and Qt does not hear of the window under; a window apart, or one
// under a modal window still waiting off the screen, keeps it, and Qt hears of it. A window
// switcher passing through is left alone (what Qt hears of it is the filter's affair).
TEST(KeyboardHandBack, AWindowUnderAModalOneThatGetsTheKeyboardPassesItOnToTheModalOne)
{
    const struct {
        const char *what;
        enum { Under, Apart, UnderAHeldOne } at;
        platform::Arrival arrival;
        const char *moved;
        bool qtTold;
    } cases[] = {
        {"the window under it", decltype(cases[0].at)::Under, platform::Arrival::Came, " \"模态\"",
         false},
        {"the window under it, a window switcher passing", decltype(cases[0].at)::Under,
         platform::Arrival::Passing, "", true},
        {"a window apart", decltype(cases[0].at)::Apart, platform::Arrival::Came, "", true},
        {"the window under a box that waits", decltype(cases[0].at)::UnderAHeldOne,
         platform::Arrival::Came, "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ThreeWindows w;
        QWidget apart;
        apart.setWindowTitle(QStringLiteral("另一窗口"));
        apart.show();
        QDialog modal(&w.window);
        modal.setWindowTitle(QStringLiteral("模态"));
        modal.setWindowModality(Qt::WindowModal); // over its window only
        bool away = c.at == decltype(c.at)::UnderAHeldOne;
        ui::KeyboardWindowSystem::Arrived arrived;
        std::string moved;
        const ui::KeyboardRules keyboard(
            *qApp, {[&] {
                        return platform::KeyboardPlace{true, away ? nullptr : w.wait.windowHandle(),
                                                       false};
                    },
                    [&](QWindow *to) {
                        moved += " " + w.describe(to);
                        return true;
                    },
                    [&](ui::KeyboardWindowSystem::Arrived watch) {
                        arrived = std::move(watch);
                        return std::make_unique<platform::KeyboardArrivals>(
                            [](QWindow *, platform::Arrival) { return false; });
                    },
                    [](QWindow *) {}, [](QWindow *, bool) {}});
        modal.show();
        ASSERT_EQ(modal.windowHandle()->isVisible(), !away) << "did not wait";
        ASSERT_TRUE(arrived);
        QWindow *at =
            c.at == decltype(c.at)::Apart ? apart.windowHandle() : w.window.windowHandle();
        const bool passedOn = arrived(at, c.arrival);
        EXPECT_EQ(moved, c.moved) << "the keyboard was handed to";
        EXPECT_EQ(!passedOn, c.qtTold) << "Qt hears of the window given it";
        modal.hide();
    }
}

// A window that went before the user came back never was on the screen: it hands nothing on,
// and shows at once the next time where the program has the keyboard.
TEST(KeyboardHandBack, AWindowThatWaitedAndWentHandsNothingOn)
{
    ThreeWindows w;
    QDialog box(&w.dialog);
    bool back = false;
    std::vector<const QWindow *> moves;
    const ui::KeyboardRules keyboard(
        *qApp,
        {[&] {
             return platform::KeyboardPlace{true, back ? w.dialog.windowHandle() : nullptr, false};
         },
         [&](QWindow *to) {
             moves.push_back(to);
             return true;
         }});
    box.show();
    ASSERT_TRUE(box.testAttribute(Qt::WA_DontShowOnScreen)) << "did not wait";
    box.hide();
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(QApplication::activeWindow(), &w.wait) << "the keyboard moved";
    back = true;
    box.show();
    EXPECT_TRUE(box.windowHandle()->isVisible());
    box.hide();
}

class AskingWindow : public test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        displayName_ = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Quillet 企业名片管理"));
        window.setGeometry(40, 30, 720, 540); // inside the screen, so nothing is pushed back
        field = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kEventWaitMs));
    }
    void TearDown() override
    {
        QGuiApplication::setApplicationDisplayName(displayName_);
        QuilletTest::TearDown();
    }

    // Where a dialog stood and what it was, seen while it was open.
    struct Seen {
        QWidget *parent = nullptr;
        Qt::WindowFlags flags;
        QRect frame;
        QString folder;
    };
    static Seen see(QDialog *d)
    {
        return {d->parentWidget(), d->windowFlags(), d->frameGeometry(), QString()};
    }
    // Centred on the window within a pixel or so, a dialog of it, with a close button only.
    void expectDialogOfWindow(const Seen &seen, const char *what)
    {
        EXPECT_EQ(seen.parent, &window) << what;
        const QPoint offset = seen.frame.center() - window.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2)
            << what << ": off by " << offset.x() << "," << offset.y();
        EXPECT_FALSE(seen.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
            << what;
        EXPECT_TRUE(seen.flags & Qt::WindowCloseButtonHint) << what;
    }

    QWidget window;
    QLineEdit *field = nullptr;

  private:
    QString displayName_;
};

TEST_F(AskingWindow, TheRealBoxIsADialogOfTheAskingWindowCentredOnItAndWideEnoughForItsCaption)
{
    const struct {
        const char *what;
        bool ownerPassed;
        const char *caption;
        const char *shownCaption;
    } cases[] = {
        {"owner passed", true, "提示", "提示 — Quillet 企业名片管理"},
        {"none passed: the active window", false, "提示", "提示 — Quillet 企业名片管理"},
        {"empty caption: the display name", true, "", "Quillet 企业名片管理"},
    };
    for (const auto &c : cases) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kEventWaitMs));
        Seen seen;
        int width = 0;
        QFont font;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            seen = see(box);
            width = box->width();
            font = box->font();
            box->button(QMessageBox::Ok)->click();
        });
        ui::messageBox(c.ownerPassed ? field : nullptr, QStringLiteral("发布成功"),
                       QString::fromUtf8(c.caption), MsgIcon::Information);
        expectDialogOfWindow(seen, c.what);
        font.setBold(true);
        EXPECT_GT(width, QFontMetrics(font).horizontalAdvance(QString::fromUtf8(c.shownCaption)))
            << c.what;
    }
}

TEST_F(AskingWindow, TheRealFileDialogIsADialogOfTheAskingWindowAndStartsInTheDocumentsFolder)
{
    for (const bool ownerPassed : {true, false}) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kEventWaitMs));
        Seen seen;
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            seen = see(dialog);
            seen.folder = dialog->directory().absolutePath();
            dialog->reject();
        });
        EXPECT_EQ(ui::saveFileName(ownerPassed ? field : nullptr, QStringLiteral("选择保存路径"),
                                   QString(), QStringLiteral("二维码"), QStringLiteral("bmp|*.bmp"),
                                   QStringLiteral("bmp")),
                  QString());
        expectDialogOfWindow(seen, ownerPassed ? "owner passed" : "none passed");
        EXPECT_EQ(seen.folder, env().documents());
    }
}

TEST_F(AskingWindow, FileDialogsStartWhereTheSameKindWasLeftElseInTheCallersOrTheDocumentsFolder)
{
    test::ScriptedServices s;
    const QString cards = env().root() + QStringLiteral("/cards");
    const QString pictures = env().root() + QStringLiteral("/pictures");
    const QString shares = env().root() + QStringLiteral("/shares");
    for (const QString &folder : {cards, pictures, shares})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QString quc = QStringLiteral("QUC|*.QUC");
    const QString png = QStringLiteral("PNG|*.png");
    const auto openQuc = [&] { return ui::openFileName(field, QString(), QString(), quc); };

    s.files.choosePath(cards + QStringLiteral("/a.QUC"));
    openQuc(); // no folder given: the documents folder
    openQuc(); // cancelled, where the last one was left
    ui::saveFileName(field, QString(), QString(), QStringLiteral("名片"), quc); // another kind
    ui::openFileName(field, QString(), pictures, png); // the caller's folder
    ui::openFileName(field, QString(), QStringLiteral("/nonexistent"), png);
    s.files.choosePath(shares);
    ui::folderName(field, QStringLiteral("选择文件夹"), QString());
    ui::folderName(field, QStringLiteral("选择文件夹"), QString()); // the chosen folder itself
    ASSERT_TRUE(QDir(cards).removeRecursively());
    openQuc(); // the folder left last is gone

    QStringList started;
    for (const auto &r : s.files.shown) {
        started << r.directory;
        EXPECT_EQ(r.owner, &window);
    }
    EXPECT_EQ(started,
              QStringList({env().documents(), cards, env().documents(), pictures, env().documents(),
                           env().documents(), shares, env().documents()}));
}

// Qt's own file dialog, with Enter as the client has it.
class FileDialogs : public test::QuilletTest
{
  public:
    const ui::KeyboardRules keyboard{*qApp};
};

TEST_F(FileDialogs, TheRealSaveDialogAddsTheExtensionAndLeavesTheOverwriteQuestionToTheCaller)
{
    const QString dir = env().documents();
    QDir().mkpath(dir);
    QFile existing(QDir(dir).filePath(QStringLiteral("张三.QUC")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    QString filters;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        filters = dialog->nameFilters().join(QStringLiteral(";;"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("张三"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    const QString chosen = ui::saveFileName(nullptr, QString(), dir, QStringLiteral("名片"),
                                            QStringLiteral("QUC|*.QUC"), QStringLiteral("QUC"));
    EXPECT_EQ(chosen, existing.fileName());
    EXPECT_EQ(filters, QStringLiteral("QUC (*.QUC)"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // no overwrite question of its own
}

TEST_F(FileDialogs, TheRealOpenDialogForSeveralFilesGivesEveryChosenFile)
{
    const QString dir = env().documents();
    QDir().mkpath(dir);
    for (const char *name : {"a.txt", "b.txt"}) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("\"a.txt\" \"b.txt\""));
        QTest::keyClick(name, Qt::Key_Return);
    });
    const QStringList chosen =
        ui::openFileNames(nullptr, QStringLiteral("选择附件"), dir, QStringLiteral("所有文件|*.*"));
    EXPECT_EQ(chosen, (QStringList{QDir(dir).filePath(QStringLiteral("a.txt")),
                                   QDir(dir).filePath(QStringLiteral("b.txt"))}));
}

// The card designer's picture filter: each filter shows the patterns the dialog takes from it,
// once.
TEST_F(FileDialogs, TheRealDialogShowsEachFiltersPatternsOnce)
{
    QStringList filters, jpegPatterns;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        dialog->selectNameFilter(filters.value(2));
        if (auto *files = dialog->findChild<QFileSystemModel *>())
            jpegPatterns = files->nameFilters();
        dialog->reject();
    });
    ui::openFileName(nullptr, QStringLiteral("打开"), QString(),
                     QStringLiteral("All (*.bmp;*.jpg;*.jpeg;*.gif;*.png;*.ico)|*.bmp;*.jpg;*.jpeg;"
                                    "*.gif;*.png;*.ico|Bitmaps (*.bmp)|*.bmp|JPEG Image File "
                                    "(*.jpg)|*.jpg;*.jpeg|GIF Image (*.gif)|*.gif|Portable "
                                    "Network Graphics (*.png)|*.png|Icons (*.ico)|*.ico"));
    EXPECT_EQ(filters, QStringList({QStringLiteral("All (*.bmp *.jpg *.jpeg *.gif *.png *.ico)"),
                                    QStringLiteral("Bitmaps (*.bmp)"),
                                    QStringLiteral("JPEG Image File (*.jpg *.jpeg)"),
                                    QStringLiteral("GIF Image (*.gif)"),
                                    QStringLiteral("Portable Network Graphics (*.png)"),
                                    QStringLiteral("Icons (*.ico)")}));
    EXPECT_EQ(jpegPatterns, QStringList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}));
}

// Qt's file model dates and sizes its files in the system locale (English here); the dialog
// shows them in the program's locale like the rest of its texts, the date column wide enough.
TEST_F(FileDialogs, TheRealDialogDatesAndSizesFilesInTheProgramsLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString dir = env().documents();
    QDir().mkpath(dir);
    QFile file(QDir(dir).filePath(QStringLiteral("members.xls")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(33, 'x')), 33);
    ASSERT_TRUE(file.flush()); // before the time is set, which the write would move
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 12, 29), QTime(18, 5)),
                                 QFileDevice::FileModificationTime));
    file.close();

    QString date, size, modelDate, modelSize;
    int dateWidth = 0, dateColumnWidth = 0;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        int row = -1;
        const QModelIndex root = view->rootIndex();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int r = 0; r < view->model()->rowCount(root); ++r)
                    if (view->model()->index(r, 0, root).data() == QStringLiteral("members.xls"))
                        row = r;
                return row >= 0;
            },
            test::kEventWaitMs));
        const auto shown = [&](int column, QString *modelText) {
            const QModelIndex index = view->model()->index(row, column, root);
            auto *delegate =
                dynamic_cast<ui::TLocaleFileDelegate *>(view->itemDelegateForIndex(index));
            EXPECT_NE(delegate, nullptr);
            QStyleOptionViewItem option;
            if (delegate)
                delegate->initStyleOption(&option, index);
            *modelText = index.data().toString();
            return option.text;
        };
        size = shown(1, &modelSize);
        date = shown(3, &modelDate);
        dateWidth = view->fontMetrics().horizontalAdvance(date);
        dateColumnWidth = view->header()->sectionSize(3);
        dialog->reject();
    });
    ui::openFileName(nullptr, QStringLiteral("打开"), dir, QStringLiteral("Excel文件|*.xls"));
    QLocale::setDefault(before);
    EXPECT_EQ(date, QStringLiteral("2024/12/29 18:05")) << modelDate.toStdString();
    EXPECT_EQ(size, QStringLiteral("33 字节")) << modelSize.toStdString();
    EXPECT_GT(dateColumnWidth, dateWidth);
}

// A desktop's own chooser (GNOME's) shows no title of its own: the real dialog never goes
// untitled.
TEST_F(FileDialogs, TheRealDialogHasATitleWhenTheCallerGaveNone)
{
    const struct {
        std::function<void()> run;
        const char *title;
    } cases[] = {
        {[] { ui::openFileName(nullptr, QString(), QString(), QStringLiteral("QUC|*.QUC")); },
         "打开"},
        {[] { ui::openFileNames(nullptr, QString(), QString(), QString()); }, "打开"},
        {[] { ui::saveFileName(nullptr, QString(), QString(), QString(), QString()); }, "另存为"},
        {[] { ui::folderName(nullptr, QString(), QString()); }, "选择文件夹"},
        {[] { ui::openFileName(nullptr, QStringLiteral("导入证书"), QString(), QString()); },
         "导入证书"},
    };
    for (const auto &c : cases) {
        QString title;
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            dialog->reject();
        });
        c.run();
        EXPECT_EQ(title.toStdString(), c.title);
    }
}

// The file dialogs of the client, each with the filter its window gives it.
const struct ClientDialog {
    const char *what;
    ui::FileDialogRequest::Kind kind;
    const char *filter;
} kClientDialogs[] = {
    {"member list", ui::FileDialogRequest::Open, "Excel文件|*.xls"},
    {"certificate", ui::FileDialogRequest::Open, "个人证书|*.pfx;*.p12|所有文件|*.*"},
    {"template", ui::FileDialogRequest::Open, "QUC|*.QUC|QUT|*.QUT|ALL|*.*"},
    {"card", ui::FileDialogRequest::Open, "QUC|*.QUC"},
    {"card saved", ui::FileDialogRequest::Save, "QUC|*.QUC"},
    {"card picture", ui::FileDialogRequest::Open,
     "All (*.bmp;*.jpg;*.jpeg;*.gif;*.png;*.ico)|*.bmp;*.jpg;*.jpeg;*.gif;*.png;*.ico|Bitmaps "
     "(*.bmp)|*.bmp|JPEG Image File (*.jpg)|*.jpg;*.jpeg|GIF Image (*.gif)|*.gif|Portable Network "
     "Graphics (*.png)|*.png|Icons (*.ico)|*.ico"},
    {"card picture saved as BMP", ui::FileDialogRequest::Save, "Bitmaps (*.bmp)|*.bmp"},
    {"card picture saved as JPEG", ui::FileDialogRequest::Save, "JPEG Image File (*.jpg)|*.jpg"},
    {"card picture saved as GIF", ui::FileDialogRequest::Save, "GIF Image (*.gif)|*.gif"},
    {"card picture saved as PNG", ui::FileDialogRequest::Save,
     "Portable Network Graphics (*.png)|*.png"},
    {"card picture saved as ICO", ui::FileDialogRequest::Save, "Icons (*.ico)|*.ico"},
    {"photo and exhibition picture", ui::FileDialogRequest::Open,
     "All (*.png;*.gif;*.jpg;*.jpeg;*.bmp)|*.png;*.gif;*.jpg;*.jpeg;*.bmp|Portable Network "
     "Graphics (*.png)|*.png|GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|JPEG Image "
     "File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp"},
    {"company logo", ui::FileDialogRequest::Open,
     "所有图片|*.png;*.gif;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf|PNG|*.png|GIF|*.gif|JPEG|*.jpg;*.jpeg|"
     "BMP|*.bmp|EMF|*.emf|WMF|*.wmf"},
    {"QR code saved", ui::FileDialogRequest::Save, "bmp|*.bmp|All File|*.*"},
    {"attachments", ui::FileDialogRequest::OpenMany, "所有文件|*.*"},
    {"attachment saved", ui::FileDialogRequest::Save, "doc|*.docx|所有文件|*.*"},
    {"attachment from Windows saved", ui::FileDialogRequest::Save, "DOC|*.DOCX|所有文件|*.*"},
};

// One filter of a dialog, as Windows lists files with it: its patterns matched without case, and
// "*.*" taking every file.
struct WindowsFilter {
    QString description; // without a list of patterns of its own
    QStringList patterns;

    bool lists(const QString &name) const
    {
        return std::any_of(patterns.begin(), patterns.end(), [&](const QString &p) {
            return p == QStringLiteral("*.*") ||
                   QRegularExpression::fromWildcard(p, Qt::CaseInsensitive).match(name).hasMatch();
        });
    }
};

std::vector<WindowsFilter> windowsFilters(const QString &filter)
{
    std::vector<WindowsFilter> out;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out.push_back({parts[i].section(u'(', 0, 0).trimmed(), parts[i + 1].split(u';')});
    return out;
}

// The files a dialog's folder holds: each extension of its patterns in lower case, in capitals
// and capitalised, a file of another kind and one without an extension.
QStringList filesFor(const std::vector<WindowsFilter> &filters)
{
    QStringList files{QStringLiteral("notes.zzz"), QStringLiteral("README")};
    for (const WindowsFilter &f : filters)
        for (const QString &p : f.patterns) {
            if (!p.startsWith(QStringLiteral("*.")) || p == QStringLiteral("*.*"))
                continue;
            const QString ext = p.mid(2).toLower();
            files << QStringLiteral("file.") + ext << QStringLiteral("FILE.") + ext.toUpper()
                  << QStringLiteral("File.") + ext.left(1).toUpper() + ext.mid(1);
        }
    files.removeDuplicates();
    files.sort();
    return files;
}

// A folder every file list shows whatever its filter, once it has read the folder.
const QString kSubfolder = QStringLiteral("子文件夹");

// Every file dialog of the client lists the files of each of its filters whatever the case of
// their extension, as Windows does, in the dialog the desktop shows: GTK's chooser on GNOME
// (which matches a pattern with case), else Qt's own. Qt's own shows each filter's patterns
// once; GTK's shows a filter's description only. The file chosen from the list comes back.
void expectEveryClientDialogListsFilesWhateverTheCase(const QString &root)
{
    for (const ClientDialog &d : kClientDialogs) {
        SCOPED_TRACE(d.what);
        const QString folder = root + u'/' + QString::fromLatin1(d.what);
        ASSERT_TRUE(QDir().mkpath(folder + u'/' + kSubfolder));
        const std::vector<WindowsFilter> filters = windowsFilters(QString::fromUtf8(d.filter));
        const QStringList files = filesFor(filters);
        for (const QString &name : files) {
            QFile file(folder + u'/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        }
        // The first filter's first kind of file in capitals (SHEET.XLS), else the one without
        // an extension.
        QString chosen = QStringLiteral("README");
        if (const QString &p = filters.front().patterns.front(); p != QStringLiteral("*.*"))
            chosen = QStringLiteral("FILE.") + p.mid(2).toUpper();

        QStringList shownFilters, firstListed;
        std::vector<QStringList> listedPerFilter;
        bool gtk = false;
        // Looks at the dialog; false, with a failure, where it cannot.
        const auto look = [&](QFileDialog *dialog) {
            gtk = test::showsGtkChooser(dialog);
            if (test::onGnomeEntry()) {
                test::waitUntil([&] {
                    return test::GtkChooser::shown().open() || !dialog->isVisible() ||
                           !test::showsGtkChooser(dialog);
                });
                if (!test::GtkChooser::shown().open()) {
                    ADD_FAILURE() << "GNOME's desktop showed no GTK chooser";
                    return false;
                }
                shownFilters = test::GtkChooser::shown().filterNames();
                for (int i = 0; i < int(filters.size()); ++i) {
                    QStringList listed;
                    for (const QString &name : files)
                        if (test::GtkChooser::shown().filterLists(i, name))
                            listed << name;
                    listedPerFilter.push_back(listed);
                }
            } else {
                shownFilters = dialog->nameFilters();
                auto *model = dialog->findChild<QFileSystemModel *>();
                if (!model) {
                    ADD_FAILURE() << "Qt's dialog has no file model";
                    return false;
                }
                // The model filters its files again on its next turn.
                const auto useFilter = [&](const QString &f) {
                    const QSignalSpy filtered(model, &QAbstractItemModel::layoutChanged);
                    dialog->selectNameFilter(f);
                    return test::waitUntil(
                        [&] { return !filtered.isEmpty() || !dialog->isVisible(); });
                };
                for (const QString &f : shownFilters) {
                    if (!useFilter(f) || !test::waitUntilListed(dialog, kSubfolder))
                        return false;
                    QStringList listed = test::listedFiles(dialog);
                    listed.removeAll(kSubfolder);
                    listed.sort();
                    listedPerFilter.push_back(listed);
                }
                if (!useFilter(shownFilters.value(0)))
                    return false;
            }
            // What the user sees of the first filter, and the file chosen from it.
            if (!test::waitUntilListed(dialog, kSubfolder))
                return false;
            firstListed = test::listedFiles(dialog);
            firstListed.removeAll(kSubfolder);
            firstListed.sort();
            return test::chooseFile(dialog, chosen);
        };
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            if (!look(dialog) && dialog->isVisible())
                test::cancelFileDialog(dialog);
        });
        const QString title = QStringLiteral("选择文件");
        const QString filter = QString::fromUtf8(d.filter);
        QStringList got;
        switch (d.kind) {
        case ui::FileDialogRequest::Open:
            got << ui::openFileName(nullptr, title, folder, filter);
            break;
        case ui::FileDialogRequest::OpenMany:
            got = ui::openFileNames(nullptr, title, folder, filter);
            break;
        case ui::FileDialogRequest::Save:
            got << ui::saveFileName(nullptr, title, folder, QString(), filter);
            break;
        case ui::FileDialogRequest::Folder:
            break;
        }
        EXPECT_EQ(gtk, test::onGnomeEntry()) << "GTK's chooser on GNOME, else Qt's own dialog";

        QStringList expectedFilters;
        ASSERT_EQ(listedPerFilter.size(), filters.size()) << shownFilters.join(u'|').toStdString();
        for (size_t i = 0; i < filters.size(); ++i) {
            const WindowsFilter &f = filters[i];
            SCOPED_TRACE(f.description.toStdString());
            QStringList expected;
            for (const QString &name : files)
                if (f.lists(name))
                    expected << name;
            EXPECT_EQ(listedPerFilter[i], expected);
            if (i == 0) {
                EXPECT_EQ(firstListed, expected) << "the chooser's file list";
            }
            QStringList patterns = f.patterns;
            patterns.replaceInStrings(QStringLiteral("*.*"), QStringLiteral("*"));
            expectedFilters << (gtk ? f.description
                                    : f.description + QStringLiteral(" (") + patterns.join(u' ') +
                                          u')');
        }
        if (gtk)
            for (QString &name : shownFilters)
                name = name.trimmed();
        EXPECT_EQ(shownFilters, expectedFilters);
        EXPECT_EQ(got, QStringList{folder + u'/' + chosen});
    }
}

TEST_F(FileDialogs, EveryDialogOfTheClientListsFilesWhateverTheCaseOfTheirExtension)
{
    expectEveryClientDialogListsFilesWhateverTheCase(env().root());
}

// The same on a display, in the dialog each desktop shows.
class OnADesktop : public FileDialogs
{
};

TEST_F(OnADesktop, EveryDialogOfTheClientListsFilesWhateverTheCaseOfTheirExtension)
{
    QUILLET_SKIP_UNLESS_ON_A_DESKTOP();
    expectEveryClientDialogListsFilesWhateverTheCase(env().root());
}

// Saves what a user sees of the boxes and of untitled file dialogs, for a look by eye:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb [QUILLET_TEST_DESKTOP=GNOME]
//     tests/with_window_manager.sh [--dpi 192] openbox build/test/tests/core_tests
//     --gtest_filter='*ScreenshotForALook'
TEST_F(AskingWindow, BoxesAndFileDialogsScreenshotForALook)
{
    QUILLET_SKIP_WITHOUT_SCREENSHOTS();
    // Qt's own texts as the program shows them.
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral("qtbase_zh_CN"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&chinese);
    const struct {
        const char *name;
        const char *text;
        MsgButtons buttons;
    } boxes[] = {{"box-yes-no.png", "您真的要关闭吗？", MsgButtons::YesNo},
                 {"box-ok-cancel.png", "文件已存在，是否覆盖？", MsgButtons::OkCancel},
                 {"box-yes-no-cancel.png", "是否保存修改？", MsgButtons::YesNoCancel}};
    for (const auto &b : boxes) {
        whenModal<QMessageBox>([&](QMessageBox *box) {
            test::saveScreenWhenActive(box, QString::fromLatin1(b.name));
            box->reject();
        });
        ui::messageBox(field, QString::fromUtf8(b.text), QStringLiteral("提示"), MsgIcon::Question,
                       b.buttons);
    }
    const struct {
        const char *name;
        std::function<void()> run;
    } dialogs[] = {
        {"open-untitled.png",
         [this] {
             ui::openFileName(field, QString(), QString(), QStringLiteral("Excel文件|*.xls"));
         }},
        {"save-untitled.png",
         [this] { ui::saveFileName(field, QString(), QString(), QString(), QString()); }},
    };
    for (const auto &d : dialogs) {
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            test::saveScreenWhenActive(dialog, QString::fromLatin1(d.name));
            dialog->reject();
        });
        d.run();
    }
    QCoreApplication::removeTranslator(&chinese);
    QLocale::setDefault(locale);
}

TEST(FileFilters, ClassLibraryFiltersBecomeQtFiltersShowingEachPatternOnce)
{
    const struct {
        const char *filter;
        const char *qt;
    } cases[] = {
        {"QUC|*.QUC|QUT|*.QUT|ALL|*.*", "QUC (*.QUC);;QUT (*.QUT);;ALL (*)"},
        {"个人证书|*.pfx;*.p12|所有文件|*.*", "个人证书 (*.pfx *.p12);;所有文件 (*)"},
        {"bmp|*.bmp|All File|*.*", "bmp (*.bmp);;All File (*)"},
        {"图片|*.jpg;*.png", "图片 (*.jpg *.png)"},
        {"Images (*.png)", "Images (*.png)"}, // already Qt's form
        // A description's own pattern list gives way to the patterns the filter takes: the same,
        // a part of them, another case or the Windows pattern for every file.
        {"All (*.bmp;*.jpg)|*.bmp;*.jpg|PNG (*.png)|*.png", "All (*.bmp *.jpg);;PNG (*.png)"},
        {"JPEG Image File (*.jpg)|*.jpg;*.jpeg", "JPEG Image File (*.jpg *.jpeg)"},
        {"All (*.BMP)|*.bmp", "All (*.bmp)"},
        {"Pictures (*.bmp *.jpg *.gif)|*.bmp", "Pictures (*.bmp)"},
        {"所有文件 (*.*)|*.*", "所有文件 (*)"},
        // Other parentheses stay.
        {"名片 (旧)|*.QUC", "名片 (旧) (*.QUC)"},
        {"名片 (旧) (*.quc)|*.QUC", "名片 (旧) (*.QUC)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ui::qtFileFilter(QString::fromUtf8(c.filter)).toStdString(), c.qt) << c.filter;
    // For a chooser that matches with case (GTK's), each letter stands for both its cases.
    const struct {
        const char *filter;
        const char *qt;
    } withCase[] = {
        {"Excel文件|*.xls", "Excel文件 (*.[xX][lL][sS])"},
        {"个人证书|*.pfx;*.p12|所有文件|*.*", "个人证书 (*.[pP][fF][xX] *.[pP]12);;所有文件 (*)"},
        {"JPEG Image File (*.jpg)|*.jpg;*.JPEG",
         "JPEG Image File (*.[jJ][pP][gG] *.[jJ][pP][eE][gG])"},
    };
    for (const auto &c : withCase)
        EXPECT_EQ(
            ui::qtFileFilter(QString::fromUtf8(c.filter), ui::PatternMatch::WithCase).toStdString(),
            c.qt)
            << c.filter;
}

TEST(Services, ScriptedOnesAnswerRecordAndArePutBack)
{
    ui::MessageBoxService *real = &ui::messageBoxes();
    {
        test::ScriptedServices s;
        s.boxes.answer(MsgAnswer::No);
        EXPECT_EQ(ui::messageBox(nullptr, QStringLiteral("保存成功"), QStringLiteral("提示"),
                                 MsgIcon::Information),
                  MsgAnswer::Ok);
        EXPECT_EQ(ui::messageBox(nullptr, QStringLiteral("您确定要删除吗？"),
                                 QStringLiteral("提示"), MsgIcon::Warning, MsgButtons::YesNo),
                  MsgAnswer::No);
        EXPECT_EQ(s.boxes.texts(),
                  QStringList({QStringLiteral("保存成功"), QStringLiteral("您确定要删除吗？")}));
        EXPECT_EQ(s.boxes.last().icon, MsgIcon::Warning);

        s.files.choosePath(QStringLiteral("/tmp/a.QUC"));
        EXPECT_EQ(ui::openFileName(nullptr, QString(), QStringLiteral("/tmp"),
                                   QStringLiteral("QUC|*.QUC")),
                  QStringLiteral("/tmp/a.QUC"));
        EXPECT_EQ(ui::openFileName(nullptr, QString(), QString(), QString()), QString());
        ASSERT_EQ(s.files.shown.size(), 2u);
        EXPECT_EQ(s.files.shown[0].filter, QStringLiteral("QUC|*.QUC"));

        EXPECT_TRUE(ui::startProgram(QStringLiteral("/tmp/update"), {QStringLiteral("-x")}));
        ASSERT_EQ(s.programs.started.size(), 1u);
        EXPECT_EQ(s.programs.started[0].program, QStringLiteral("/tmp/update"));
    }
    EXPECT_EQ(&ui::messageBoxes(), real);
}

TEST(Services, OnlyWebAndMailAddressesAreOpened)
{
    test::ScriptedServices s;
    EXPECT_TRUE(ui::openUrl(QStringLiteral("www.example.com")));
    EXPECT_TRUE(ui::openUrl(QStringLiteral("https://example.com/a?b=1")));
    EXPECT_TRUE(ui::openUrl(QStringLiteral("mailto:张三@example.com")));
    EXPECT_FALSE(ui::openUrl(QStringLiteral("/usr/bin/xterm")));
    EXPECT_FALSE(ui::openUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(ui::openUrl(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(ui::openUrl(QString()));
    ASSERT_EQ(s.urls.opened.size(), 3u);
    EXPECT_EQ(s.urls.opened[0], QUrl(QStringLiteral("http://www.example.com")));
    EXPECT_EQ(s.urls.opened[2].scheme(), QStringLiteral("mailto"));
}

TEST(Services, TheRealProgramStarterReportsWhetherTheProgramStarted)
{
    EXPECT_TRUE(ui::startProgram(QStringLiteral("/bin/true")));
    EXPECT_FALSE(ui::startProgram(QStringLiteral("/nonexistent/quillet_org_setup_update")));
}
