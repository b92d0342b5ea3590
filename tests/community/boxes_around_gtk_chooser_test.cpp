// On GNOME's desktop, where Qt's GTK theme shows GTK's own file chooser (a window of the program's
// process that is not Qt's), under openbox and without a window manager (ctest's
// chooser_on_gnome_*): a question box that comes right after the chooser closed, or while it is
// open, comes on the screen at once with the keyboard, and Enter answers it. Elsewhere the tests
// skip.
#include "boxes_on_the_screen.h"
#include "card/ufrmImageEx.h"
#include "cardmgmt/card_page_fixture.h"
#include "common/Desktops.h"
#include "common/FileChooser.h"
#include "common/OtherProgram.h"
#include "common/WindowManagerRequests.h"
#include "community/ufrmGroup2DQRCode.h"
#include "core/uKeyboardRules.h"
#include "core/uUiServices.h"
#include "exhibition_test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace quillet;
using namespace quillet::test;

namespace
{

class BoxAroundGtksChooser : public CardPageTest
{
  public:
    void SetUp() override
    {
        QUILLET_SKIP_UNLESS_ON_GNOME();
        CardPageTest::SetUp();
        // The real chooser and boxes, as the user meets them.
        files_ = ui::setFileDialogs(nullptr);
        boxes_ = ui::setMessageBoxes(nullptr);
    }

    void TearDown() override
    {
        closeWindows();
        if (files_)
            ui::setFileDialogs(files_);
        if (boxes_)
            ui::setMessageBoxes(boxes_);
        CardPageTest::TearDown();
    }

    // Shows the window `command` is run from, once it is exposed; it closes at the test's end or
    // on closeWindows(). Null, with a failure, where it never was.
    template <class Command> QPointer<QWidget> openWindow(const Command &command)
    {
        const QPointer<QWidget> window = command.open(*this);
        if (!window)
            return nullptr;
        opened_.push_back(window);
        if (const ::testing::AssertionResult exposed = waitUntilExposed(window); !exposed) {
            ADD_FAILURE() << exposed.message();
            return nullptr;
        }
        return window;
    }

    void closeWindows()
    {
        for (const QPointer<QWidget> &window : std::exchange(opened_, {})) {
            if (window)
                window->close();
        }
    }

    // A box "下载完成" over `window`, as a job that ended shows it; `act` acts on it as it comes.
    // Returns once `act` answered it (true), or failed.
    bool boxFromAJob(QWidget *window, const std::function<void(QMessageBox *)> &act)
    {
        bool answered = false;
        const OnTheNextModal<QMessageBox> box([&](QMessageBox *shown) {
            act(shown);
            answered = !HasFatalFailure();
        });
        QTimer::singleShot(0, window, [window] {
            ui::messageBox(window, QStringLiteral("下载完成"), QStringLiteral("提示"));
        });
        waitUntil([&] {
            return HasFatalFailure() ||
                   (answered && !qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        });
        if (!box.came())
            ADD_FAILURE() << "no box came";
        return answered;
    }

    // The file `name` in the documents folder, where the chooser starts, holding `bytes`.
    QString existingFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(env().documents()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(env().documents()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    // A click with the real pointer in the middle of the widget; returns once the program has
    // handled it, and what the click ran has ended (a window manager may hold the click a while
    // before it passes it on).
    ::testing::AssertionResult click(QWidget *widget)
    {
        struct Released final : QObject {
            QWidget *target = nullptr;
            bool seen = false;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                seen = seen || (watched == target && event->type() == QEvent::MouseButtonRelease);
                return false;
            }
        } released;
        released.target = widget;
        qApp->installEventFilter(&released);
        QWidget *top = widget->window();
        desk.movePointer(desk.origin(top) +
                         X11Desk::onServer(widget->mapTo(top, widget->rect().center())));
        desk.click(1);
        const bool handled = waitUntil([&] { return released.seen; });
        qApp->removeEventFilter(&released);
        if (handled)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the click on " << widget->objectName().toStdString() << " never came";
    }

    // GTK's chooser once it is on the screen with the keyboard; not open() when it never came
    // (a failure says so).
    GtkChooser chooserWithTheKeyboard(QFileDialog *dialog)
    {
        const QPointer<QFileDialog> alive(dialog);
        const auto ready = [&] {
            const GtkChooser chooser = GtkChooser::shown();
            return chooser.open() && desk.viewable(chooser.windowId()) &&
                   desk.keyboardWithin(chooser.windowId());
        };
        waitUntil([&] { return ready() || !alive || !alive->isVisible(); });
        if (ready())
            return GtkChooser::shown();
        ADD_FAILURE() << "GTK's chooser never came on the screen with the keyboard (shown: "
                      << (!showsGtkChooser(dialog) ? "Qt's own dialog" : "GTK's chooser")
                      << ", the X server's focus on 0x" << std::hex << desk.focus() << ")";
        return GtkChooser::shown();
    }

    // Moves the pointer to a point of GTK's chooser (on the server) that `where` takes; false,
    // with a failure naming `what`, where the chooser covers none.
    bool restPointerOverTheChooser(const std::function<bool(QPoint)> &where, const char *what)
    {
        const QRect chooser = desk.outerRect(GtkChooser::shown().windowId());
        constexpr int kStep = 10;
        for (int y = chooser.top() + kStep; y < chooser.bottom(); y += kStep) {
            for (int x = chooser.left() + kStep; x < chooser.right(); x += kStep) {
                if (where({x, y})) {
                    desk.movePointer({x, y});
                    return true;
                }
            }
        }
        ADD_FAILURE() << "GTK's chooser covers no point " << what;
        return false;
    }

    // As a user saves onto a file: its name typed into the chooser's name field, over what it
    // held, then Enter once the chooser took the name, through the X server.
    bool typeFileName(const std::string &name)
    {
        constexpr xcb_keysym_t kControl = 0xffe3;
        GtkChooser::shown().takenName();
        if (!desk.pressChord(kControl, 'a')) {
            ADD_FAILURE() << "no key gives Control or a";
            return false;
        }
        for (const char c : name) {
            if (!desk.pressKey(static_cast<xcb_keysym_t>(c))) {
                ADD_FAILURE() << "no key gives " << c;
                return false;
            }
        }
        const QString typed = QString::fromStdString(name);
        if (!waitUntil([&] {
                const GtkChooser chooser = GtkChooser::shown();
                return !chooser.open() || chooser.takenName() == typed;
            }) ||
            GtkChooser::shown().takenName() != typed) {
            ADD_FAILURE() << "GTK's chooser never took the name " << name << " (it took \""
                          << GtkChooser::shown().takenName().toStdString() << "\")";
            return false;
        }
        return desk.pressKey(keysym::Return);
    }

    // Runs the command from `window` as the user does; `act` acts on the chooser it shows, once
    // that is on the screen with the keyboard. Returns once the command ended and the chooser
    // left the screen, its window manager's frame too (GTK takes it away on a connection of its
    // own); false, with a failure, when no chooser came.
    template <class Command>
    bool runWithChooser(const Command &command, QWidget *window,
                        const std::function<void(QFileDialog *)> &act)
    {
        xcb_window_t framed = XCB_NONE; // the chooser's window, or the frame around it
        const OnTheNextModal<QFileDialog> chooser([&](QFileDialog *dialog) {
            const GtkChooser shown = chooserWithTheKeyboard(dialog);
            framed = desk.topLevelOf(static_cast<xcb_window_t>(shown.windowId()));
            if (shown.open())
                act(dialog);
            else
                cancelFileDialog(dialog);
        });
        command.run(*this, window);
        if (!chooser.came()) {
            ADD_FAILURE() << "no file chooser came";
            return false;
        }
        if (waitUntil([&] { return !desk.viewable(framed); }))
            return true;
        ADD_FAILURE() << "GTK's chooser never left the screen";
        return false;
    }

    X11Desk desk;
    const ui::KeyboardRules keyboard{*qApp};
    // Installed after the keyboard rules, it sees the X server as they are about to.
    BoxesKeptOffTheScreen keptOff{desk};

  private:
    ui::FileDialogService *files_ = nullptr;
    ui::MessageBoxService *boxes_ = nullptr;
    std::vector<QPointer<QWidget>> opened_;
};

// A command that saves through the chooser and asks before it replaces a file.
struct SavingCommand {
    const char *what;
    std::string typed; // the name the user types (the command adds the extension)
    QString fileName;  // of the file that is there already
    QString question;  // the box that asks
    // Shows the window the command is run from.
    std::function<QWidget *(BoxAroundGtksChooser &)> open;
    // Runs the command as the user does; returns once it ended.
    std::function<void(BoxAroundGtksChooser &, QWidget *)> run;
};

const SavingCommand kSavingCommands[] = {
    {"保存二维码 of a group's QR code", "saved", QStringLiteral("saved.bmp"),
     QStringLiteral("文件已经存在！是否覆盖？"),
     [](BoxAroundGtksChooser &) -> QWidget * {
         auto *dialog = new TfrmGroup2DQRCode(nullptr, GroupQrLinkText(QStringLiteral("g-1")));
         dialog->setAttribute(Qt::WA_DeleteOnClose);
         dialog->setWindowModality(Qt::ApplicationModal);
         dialog->show();
         return dialog;
     },
     [](BoxAroundGtksChooser &t, QWidget *window) {
         ASSERT_TRUE(t.click(static_cast<TfrmGroup2DQRCode *>(window)->Button1));
     }},
    {"另存为 of a card", "saved", QStringLiteral("saved.QUC"),
     QStringLiteral("文件已经存在！是否覆盖？"),
     [](BoxAroundGtksChooser &t) -> QWidget * {
         t.open();
         TCardTreeNode *research = t.child(t.page->RootNode(), QStringLiteral("研发部"));
         t.select(research);
         t.select(t.child(research, QStringLiteral("张三")));
         return t.page.get();
     },
     [](BoxAroundGtksChooser &, QWidget *window) {
         auto *command = window->findChild<QAction *>(QStringLiteral("popmnu_savequc"));
         ASSERT_NE(command, nullptr);
         ASSERT_TRUE(command->isVisible() && command->isEnabled()) << "另存为 is not offered";
         command->trigger();
     }},
    {"另存为 of a picture", "saved", QStringLiteral("saved.png"),
     QStringLiteral("文件已存在，是否覆盖？"),
     [](BoxAroundGtksChooser &) -> QWidget * {
         auto *picker = new TfrmImageEx(nullptr);
         picker->setAttribute(Qt::WA_DeleteOnClose);
         picker->SetPictureData(pictureBytes("PNG", Qt::darkCyan));
         picker->setWindowModality(Qt::ApplicationModal);
         picker->show();
         EXPECT_TRUE(waitUntil([picker] { return picker->Button5->isEnabled(); }))
             << "the picture never showed";
         return picker;
     },
     [](BoxAroundGtksChooser &t, QWidget *window) {
         ASSERT_TRUE(t.click(static_cast<TfrmImageEx *>(window)->Button5));
     }},
};

// Where things stand as the question comes, right after the chooser closed.
enum class AsTheBoxComes {
    ChooserStillThere, // GTK has yet to take its window from the X server
    GoneOverTheWindow, // it has, and the pointer rests over the contents of the window the
                       // command came from
    GoneOverItsFrame,  // it has, and the pointer rests over the window manager's frame around it
    GoneOverNoWindow,  // it has, and the pointer rests where no window of the program is
};

const char *nameOf(AsTheBoxComes moment)
{
    switch (moment) {
    case AsTheBoxComes::ChooserStillThere:
        return "GTK's window still on the server";
    case AsTheBoxComes::GoneOverTheWindow:
        return "GTK's window gone, the pointer over the program's window";
    case AsTheBoxComes::GoneOverItsFrame:
        return "GTK's window gone, the pointer over the frame around the program's window";
    case AsTheBoxComes::GoneOverNoWindow:
        return "GTK's window gone, the pointer over no window of the program";
    }
    return "?";
}

// As a question box comes up, before the program looks where the keyboard is, the X server has
// handled all GTK asked for (where the chooser closed, its window has gone), as on a machine
// where GTK's requests overtake the program's.
class GtkReachesTheServerFirst : public QObject
{
  public:
    GtkReachesTheServerFirst() { qApp->installEventFilter(this); }
    ~GtkReachesTheServerFirst() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched))
            GtkChooser::reachServer();
        return false;
    }
};

// The question whether to replace a file chosen in GTK's chooser, after another chooser had been
// opened and closed earlier, comes right after the chooser closed: on the screen with the
// keyboard, and Enter answers it as its first button (the file is replaced). Whether or not GTK's
// window is still on the X server as it comes, and wherever the pointer rests (without a window
// manager the keyboard then follows it).
TEST_F(BoxAroundGtksChooser, TheQuestionAfterAFileChosenComesOnTheScreenAndEnterAnswersIt)
{
    for (const SavingCommand &command : kSavingCommands)
        for (const AsTheBoxComes moment :
             {AsTheBoxComes::ChooserStillThere, AsTheBoxComes::GoneOverTheWindow,
              AsTheBoxComes::GoneOverItsFrame, AsTheBoxComes::GoneOverNoWindow}) {
            SCOPED_TRACE(std::string(command.what) + ", " + nameOf(moment));
            const QString path = existingFile(command.fileName, "old");
            const QPointer<QWidget> window = openWindow(command);
            ASSERT_TRUE(window);
            const QRect contents = desk.geometry(X11Desk::idOf(window));
            const QRect outside = desk.outerRect(window);
            if (moment == AsTheBoxComes::GoneOverItsFrame && outside == contents) {
                closeWindows();
                continue; // no window manager frames it
            }
            // An earlier chooser, closed with Escape: nothing is saved.
            ASSERT_TRUE(runWithChooser(command, window, [&](QFileDialog *) {
                ASSERT_TRUE(desk.pressKey(keysym::Escape));
            }));
            // The file chosen from the list, as a user chooses it; the question comes next.
            std::string seen = "no box asked";
            const OnTheNextModal<QMessageBox> question([&](QMessageBox *box) {
                seen = "the box \"" + box->text().toStdString() + "\"";
                ASSERT_EQ(box->text(), command.question);
                ASSERT_TRUE(onTheScreenWithTheKeyboard(desk, box));
                ASSERT_TRUE(pressEnterIn(box));
            });
            // Installed after the keyboard rules, it acts before them.
            std::unique_ptr<GtkReachesTheServerFirst> gtkFirst;
            if (moment != AsTheBoxComes::ChooserStillThere)
                gtkFirst = std::make_unique<GtkReachesTheServerFirst>();
            ASSERT_TRUE(runWithChooser(command, window, [&](QFileDialog *dialog) {
                ASSERT_TRUE(waitUntilListed(dialog, command.fileName));
                std::vector<QRect> program;
                for (const QWidget *w : QApplication::topLevelWidgets()) {
                    if (w->isVisible() && w->windowHandle() && desk.viewable(X11Desk::idOf(w)))
                        program.push_back(desk.outerRect(w));
                }
                const auto overNone = [&](QPoint at) {
                    return std::none_of(program.begin(), program.end(),
                                        [at](const QRect &r) { return r.contains(at); });
                };
                switch (moment) {
                case AsTheBoxComes::ChooserStillThere:
                    break;
                case AsTheBoxComes::GoneOverTheWindow:
                    ASSERT_TRUE(
                        restPointerOverTheChooser([&](QPoint at) { return contents.contains(at); },
                                                  "over the program's window"));
                    break;
                case AsTheBoxComes::GoneOverItsFrame:
                    ASSERT_TRUE(restPointerOverTheChooser(
                        [&](QPoint at) { return outside.contains(at) && !contents.contains(at); },
                        "over the frame around the program's window"));
                    break;
                case AsTheBoxComes::GoneOverNoWindow:
                    ASSERT_TRUE(
                        restPointerOverTheChooser(overNone, "beside the program's windows"));
                    break;
                }
                ASSERT_TRUE(typeFileName(command.typed));
            }));
            QFile written(path);
            EXPECT_TRUE(written.open(QIODevice::ReadOnly) && written.readAll() != "old")
                << "the file was not replaced; " << seen;
            EXPECT_EQ(keptOff.texts, "") << "boxes kept off the screen";
            if (HasFailure())
                return;
            closeWindows();
        }
}

// A box that comes while GTK's chooser is open and has the keyboard (a job that ended meanwhile),
// over the window the chooser stands over, comes on the screen at once with the keyboard, and
// Enter answers it.
TEST_F(BoxAroundGtksChooser, ABoxThatComesWhileTheChooserIsOpenComesOnTheScreenAtOnce)
{
    const SavingCommand &command = kSavingCommands[0];
    const QPointer<QWidget> window = openWindow(command);
    ASSERT_TRUE(window);
    ASSERT_TRUE(runWithChooser(command, window, [&](QFileDialog *) {
        ASSERT_TRUE(boxFromAJob(window, [&](QMessageBox *shown) {
            ASSERT_TRUE(onTheScreenWithTheKeyboard(desk, shown));
            ASSERT_TRUE(pressEnterIn(shown));
        }));
        GtkChooser::shown().cancel();
    }));
    EXPECT_EQ(keptOff.texts, "") << "boxes kept off the screen";
}

// After GTK's chooser closed (a new file saved: nothing asked), the person goes to another program:
// clicks it (without a window manager the keyboard follows the pointer there). A box that comes
// then waits off the screen while the program asks for the user's attention; a click back in the
// program's window brings it on the screen with the keyboard, and Enter answers it.
TEST_F(BoxAroundGtksChooser, ABoxAfterTheChooserClosedWaitsWhileThePersonIsInAnotherProgram)
{
    OtherProgram other(desk, {1090, 450});
    ASSERT_TRUE(other.shown());
    ActivationRequests requests;
    // The window manager acts on the person's click back in its own time.
    X11Desk person{X11Desk::OwnConnection{}};
    const auto windowManagerCaughtUp = [&, managed = desk.windowManagerRuns()] {
        return !managed || person.windowManagerCaughtUp(other.window());
    };
    const SavingCommand &command = kSavingCommands[0];
    const QPointer<QWidget> window = openWindow(command);
    ASSERT_TRUE(window);
    const QString existing = existingFile(command.fileName, "old");
    ASSERT_TRUE(runWithChooser(command, window, [&](QFileDialog *dialog) {
        ASSERT_TRUE(waitUntilListed(dialog, command.fileName));
        ASSERT_TRUE(typeFileName("fresh"));
    }));
    ASSERT_TRUE(QFile::exists(QFileInfo(existing).dir().filePath(QStringLiteral("fresh.bmp"))));
    // To the other program, with a click: the window manager gives it the keyboard; without one,
    // the keyboard, in no window since the chooser went, follows the pointer there.
    desk.movePointer(other.middle());
    desk.click(1);
    ASSERT_TRUE(windowManagerCaughtUp());
    const xcb_window_t focus = desk.focus();
    ASSERT_TRUE(desk.keyboardWithin(other.window()) ||
                ((focus <= XCB_INPUT_FOCUS_POINTER_ROOT || desk.topLevelOf(focus) == XCB_NONE) &&
                 desk.outerRect(other.window()).contains(desk.pointer())))
        << "the keyboard did not go to the other program: it is in " << desk.holderOf(focus);
    const xcb_window_t outermost = X11Desk::idOf(window);
    ASSERT_TRUE(boxFromAJob(window, [&](QMessageBox *shown) {
        ASSERT_TRUE(desk.caughtUp(outermost));
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(keptOffTheScreen(desk, shown))
            << "came while the user was elsewhere; the keyboard in 0x" << std::hex << desk.focus()
            << std::dec << " (" << desk.holderOf(desk.focus()) << "), the pointer over "
            << desk.holderOf(desk.underThePointer());
        EXPECT_TRUE(requests.askingForAttention(outermost))
            << "asked for no attention; in order:" << requests.log;
        // Back with a click on the picture (the window takes no click while the box is up).
        const QLabel *picture = static_cast<TfrmGroup2DQRCode *>(window.data())->Image1;
        desk.movePointer(desk.origin(window) +
                         X11Desk::onServer(picture->mapTo(window, picture->rect().center())));
        desk.click(1);
        ASSERT_TRUE(onTheScreenWithTheKeyboard(desk, shown, windowManagerCaughtUp));
        EXPECT_FALSE(requests.askingForAttention(outermost))
            << "still asks for attention; in order:" << requests.log;
        ASSERT_TRUE(pressEnterIn(shown));
    }));
}

} // namespace
