// The program as a whole against the stand-in organisation: start order, login, the main
// window's first showing, the start tips, the options and the close request; and the built
// program ended by the named close event.
#include "core/uKeyboardRules.h"
#include "shell_test_support.h"

#include "common/Desktops.h"
#include "core/udm.h"
#include "core/ufmBaseP.h"
#include "platform/Product.h"
#include "shell/uApplication.h"
#include "shell/uClientProgram.h"
#include "shell/uPageFactory.h"
#include "shell/uShellLook.h"
#include "shell/ufrmLogin.h"
#include "shell/ufrmMainClient.h"
#include "standin/FontService.h"
#include "standin/Organisation.h"
#include "standin/StandIn.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

using namespace quillet::test;
using quillet::standin::FontService;
using quillet::standin::Organisation;
using quillet::standin::Reply;
using quillet::standin::Request;
using quillet::standin::Service;
using quillet::standin::StandIn;

namespace
{

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A signal left by an earlier run: the event is made when it is missing.
void leaveCloseSignal(const std::string &name)
{
    sem_t *s = sem_open(("/" + name).c_str(), O_CREAT, 0600, 0);
    ASSERT_NE(s, SEM_FAILED);
    sem_post(s);
    sem_close(s);
}

class ProgramTest : public ShellTest
{
  protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        MainClientServices() = {}; // the real session, grade and font service
        std::string error;
        organisation = Organisation::fromJson(
            readFile(fixturePath("standin/organisation.json")).toStdString(), &error);
        ASSERT_TRUE(organisation) << error;
        organisation->serveOn(stand);
        const std::string root = "http://127.0.0.1:" + std::to_string(stand.port(Service::Main));
        organisation->setFontUrl(root + "/font/");
        fonts.addFont({"Quillet Test Face", "奎勒测试体", 1,
                       readFile(fixturePath("QuilletTestFace.ttf")).toStdString()});
        for (const char *method : {"getfontlist", "download"})
            stand.setHandler(
                Service::Main, std::string("/font/") + method,
                [this, method](const Request &r) { return fonts.answer(method, r.body); });
        writeConfig(QByteArray("[SERVER]\r\nURL=") + stand.baseUrl(Service::Main).c_str() +
                    "\r\nURLZHANHUI=" + stand.baseUrl(Service::Exhibition).c_str() + "\r\n");
    }

    // Every program of a test makes its close event; none may stay behind in /dev/shm.
    void TearDown() override
    {
        sem_unlink(("/" + closeEventName()).c_str());
        ShellTest::TearDown();
    }

    // Logs the stand-in's account in through the start login window and waits for the card tab.
    void logIn(TClientProgram &program)
    {
        program.LoginWindow()->Edit_UserName->setText(QStringLiteral("demo@example.com"));
        program.LoginWindow()->Edit_Password->setText(QStringLiteral("demo1234"));
        program.LoginWindow()->Label_nameClick();
        ASSERT_TRUE(waitUntil([&] { return program.MainWindow()->CurrentTab == TabCard; }));
    }

    // A close event of this run alone: clients the user runs meanwhile never hear it.
    static std::string closeEventBase()
    {
        return "quillet_test_program_" + std::to_string(getpid());
    }
    static std::string closeEventName() { return CloseEventNameForUser(closeEventBase()); }

    StandIn stand;
    std::unique_ptr<Organisation> organisation;
    FontService fonts;
};

// The client's windows with Enter as the client has it (the client program makes its rule with
// its application object).
class EnterOnADesktopProgram : public ProgramTest
{
  public:
    const quillet::ui::KeyboardRules keyboard{*qApp};
};

} // namespace

TEST_F(ProgramTest, LogsInShowsTheCardTabPagesTheTipsWritesTheOptionsAndEndsOnTheCloseEvent)
{
    const std::string eventName = closeEventName();
    TClientProgram program(eventName);
    ASSERT_TRUE(program.Started());
    TfrmLogin *login = program.LoginWindow();
    TfrmMainClient *main = program.MainWindow();
    ASSERT_TRUE(login->isVisible());
    EXPECT_FALSE(main->isVisible());

    // When the administrator logs in with the stand-in's account, the main window opens the
    // "名片" tab, after fetching the service's font.
    logIn(program);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(main->CardPage->objectName(), "TfmQuilletMain");
    EXPECT_EQ(stand.requests(Service::Main, "/qu/login").size(), 1u);
    EXPECT_EQ(stand.requests(Service::Main, "/font/getfontlist").size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(DataDir + "font/Quillet Test Face_1.ttf"));

    // The start tips show and page through to their end.
    ASSERT_TRUE(waitUntil([&] { return main->Panel4->isVisible(); }));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(main->Image2, Qt::LeftButton);
    EXPECT_FALSE(main->Panel4->isVisible());
    EXPECT_TRUE(main->Panel13->isVisible());

    // The options write the switch at once.
    closeNextModal([](QDialog *dialog) {
        auto *box = dialog->findChild<QCheckBox *>("CheckBox2");
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    });
    main->popmnusettings->trigger();
    EXPECT_TRUE(configText().contains("SHOWTIPSONSTART=0"));

    // Another process signals the close event: the program ends.
    EXPECT_EQ(terminated, 0);
    ASSERT_TRUE(PostCloseEvent(eventName));
    EXPECT_TRUE(waitUntil([&] { return terminated == 1; }));
}

TEST_F(ProgramTest, AConfigurationWithoutAFontAddressSkipsTheFontsButOpensTheCardTab)
{
    organisation->setFontUrl("");
    TClientProgram program(closeEventName());
    ASSERT_TRUE(program.Started());
    logIn(program);
    EXPECT_EQ(stand.requests(Service::Main, "/qu/getconfigurl").size(), 1u);
    for (const Request &r : stand.requests(Service::Main))
        EXPECT_EQ(r.path.find("getfontlist"), std::string::npos) << r.path;
}

TEST_F(ProgramTest, AnUnreadableLocalCardLibraryEndsTheStartWithItsMessage)
{
    QFile mp(DataDir + "mp.mdb");
    ASSERT_TRUE(mp.open(QIODevice::WriteOnly));
    mp.write("this is no database");
    mp.close();
    TClientProgram program(closeEventName());
    EXPECT_FALSE(program.Started());
    EXPECT_EQ(program.MainWindow(), nullptr);
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.last().text, "找不到本地数据库文件");
    EXPECT_EQ(ui.boxes.last().caption, "提示");
}

TEST_F(ProgramTest, TheBuiltProgramEndsWithCodeZeroOnTheCloseEvent)
{
    const QString binary = qEnvironmentVariable("QUILLET_BINARY_DIR") + "/shell/QuilletClient";
    if (!QFileInfo(binary).isExecutable())
        GTEST_SKIP() << "the client program is not built";
    // A signal left over from an earlier run must not end the new one.
    leaveCloseSignal(closeEventName());

    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUILLET_CLOSE_EVENT", QString::fromStdString(closeEventBase()));
    client.setProcessEnvironment(env);
    client.start(binary, {});
    ASSERT_TRUE(client.waitForStarted(kEventWaitMs));
    // The program has taken the old signal away and written its data folder, after which its
    // login window comes up.
    ASSERT_TRUE(waitUntil([&] {
        return closeSignalsWaiting(closeEventName()) == 0 && QFileInfo::exists(DataDir + "mp.mdb");
    }));
    EXPECT_EQ(client.state(), QProcess::Running);

    ASSERT_TRUE(PostCloseEvent(closeEventName()));
    ASSERT_TRUE(client.waitForFinished(kEventWaitMs)) << "still running after the close event";
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
    // Ended by this signal: one the old signal had ended it before would still be waiting.
    EXPECT_EQ(closeSignalsWaiting(closeEventName()), 0);
}

// As a user on each desktop (GNOME's lays 否 out before 是): Enter logs in after a click on
// "记住密码", and Enter in the close button's question "您真的要关闭吗？" ends the client.
TEST_F(EnterOnADesktopProgram, EnterLogsInAndAnswersTheCloseQuestionSoTheClientEnds)
{
    QUILLET_SKIP_UNLESS_ON_A_DESKTOP();
    TClientProgram program(closeEventName());
    ASSERT_TRUE(program.Started());
    TfrmLogin *login = program.LoginWindow();
    TfrmMainClient *main = program.MainWindow();
    login->Edit_UserName->setText(QStringLiteral("demo@example.com"));
    login->Edit_Password->setText(QStringLiteral("demo1234"));
    QCheckBox *remember = login->CheckBox_setPwd;
    QTest::mouseClick(remember, Qt::LeftButton, {}, QPoint(5, remember->height() / 2));
    const bool remembered = remember->isChecked();
    ASSERT_TRUE(pressEnterIn(login));
    // The login ran while Qt handled the key.
    ASSERT_FALSE(login->isVisible())
        << "Enter did not log in; messages: " << ui.boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(remember->isChecked(), remembered) << "Enter toggled 记住密码";
    ASSERT_TRUE(waitUntil([&] { return main->CurrentTab == TabCard || !main->isVisible(); }))
        << "no card tab after the login";
    ASSERT_EQ(main->CurrentTab, TabCard);

    // The real question box, as the desktop lays it out.
    quillet::ui::MessageBoxService *scripted = quillet::ui::setMessageBoxes(nullptr);
    QString laidOut, text;
    bool gnomeOrder = false;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        laidOut = buttonsLeftToRight(box);
        gnomeOrder = noBeforeYes(box);
        text = box->text();
        answerWithEnter(box);
    });
    QTest::mouseClick(main->Imagebtnclose, Qt::LeftButton);
    quillet::ui::setMessageBoxes(scripted);
    EXPECT_EQ(text, QStringLiteral("您真的要关闭吗？"));
    if (onGnomeEntry()) {
        EXPECT_TRUE(gnomeOrder) << "not GNOME's order: " << laidOut.toStdString();
    }
    EXPECT_EQ(terminated, 1) << "the client kept running after Enter in: " << laidOut.toStdString();
    EXPECT_FALSE(main->isVisible());
}

// The built client program has the Enter rule itself: started on GNOME's desktop, whose theme has
// Enter toggle a focused tick box, Enter on "记住密码" in its empty login window presses 登录,
// which asks for the account. The Escape typed right after it goes to the login window too, where
// the question now holds it back; without the rule it closes the login window, and the client ends.
TEST_F(EnterOnADesktopProgram, TheBuiltClientPressesItsDefaultOnEnterOnATickBox)
{
    QUILLET_SKIP_UNLESS_ON_GNOME();
    const QString binary = qEnvironmentVariable("QUILLET_BINARY_DIR") + "/shell/QuilletClient";
    ASSERT_TRUE(QFileInfo(binary).isExecutable()) << "the client program is not built";
    X11Desk desk;
    ASSERT_TRUE(desk.available());

    // The client on this entry's display and desktop, as the test program runs.
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLET_CLOSE_EVENT", QString::fromStdString(closeEventBase()));
    client.setProcessEnvironment(env);
    client.start(binary, {});
    ASSERT_TRUE(client.waitForStarted(kEventWaitMs));
    const qint64 pid = client.processId();
    const auto ended = [&] { return client.state() == QProcess::NotRunning; };

    // Its login window, captioned with the product's name, once it has the keyboard; the focus
    // is in 单位邮箱, two Tabs before 记住密码.
    xcb_window_t login = XCB_NONE;
    ASSERT_TRUE(waitUntil([&] {
        login = desk.windowOf(pid, quillet::platform::productName());
        return (login != XCB_NONE && desk.focus() == login) || ended();
    })) << "the login window never had the keyboard";
    ASSERT_FALSE(ended()) << "the client ended, code " << client.exitCode();
    ASSERT_TRUE(desk.pressKeys({keysym::Tab, keysym::Tab, keysym::Return, keysym::Escape}));

    // The question's window, captioned as the window manager is told.
    const QString question = QStringLiteral("提示 \u2014 ") + quillet::platform::productName();
    ASSERT_TRUE(waitUntil([&] { return desk.windowOf(pid, question) != XCB_NONE || ended(); }))
        << "neither the question nor the client's end came";
    ASSERT_FALSE(ended()) << "Enter on 记住密码 did not press 登录 (the Escape after it ended the "
                             "client, code "
                          << client.exitCode()
                          << "): the client has no Enter rule of its own, and GNOME's theme "
                             "toggled the tick box";

    ASSERT_TRUE(PostCloseEvent(closeEventName()));
    ASSERT_TRUE(client.waitForFinished(kEventWaitMs)) << "still running after the close event";
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
}
