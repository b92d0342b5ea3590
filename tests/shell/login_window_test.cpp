// The login window against the scripted service: input checks, every outcome of "login", what
// is remembered in [USER], and how the window ends.
#include "ShellTestSupport.h"
#include "common/FaultInjection.h"
#include "common/ReplyGate.h"
#include "common/Screenshots.h"
#include "core/uPasswordContainer.h"
#include "core/ufrmShowInfo.h"
#include "platform/CodePage.h"
#include "shell/uLoginSettings.h"
#include "shell/uShellLook.h"
#include "shell/uctrlUser.h"
#include "shell/ufrmLogin.h"
#include "shell/ufrmRegister.h"
#include "shell/ufrmSetPwd.h"
#include "shell/ufrmUpdate.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using quillet::standin::Reply;
using quillet::standin::Service;
using quillet::test::entry;
using quillet::test::whenModal;
namespace ui = quillet::ui;

namespace
{

// One login item. Accepted logins below expect its userid "org-7", its name as OrgName and its
// usertype 10 in the session.
const char *const kItem = R"({"userid":"org-7","name":"测试单位","usertype":10,"tries":3})";

class LoginWindowTest : public quillet::test::ShellWindowTest
{
  protected:
    // Types the pair into a fresh window and presses the login button.
    void login(TfrmLogin &w, const QString &account, const QString &password)
    {
        w.Edit_UserName->setText(account);
        w.Edit_Password->setText(password);
        // Label_name is the login button here; the text is set directly, so no key events reach
        // the edits.
        QTest::mouseClick(w.Label_name, Qt::LeftButton);
    }
    // Queues one reply for one /qu/login request, so a test that logs in twice must call it twice.
    void answerLogin(const std::string &body)
    {
        stand.enqueue(Service::Main, "/qu/login", Reply::json(body));
    }
};

TEST_F(LoginWindowTest, RequestCarriesTheTrimmedPairAndRunsBehindTheWaitDialog)
{
    // The reply is held until the test has seen the wait dialog.
    quillet::test::ReplyGate gate;
    // The handler blocks in gate.pass() until the whenModal callback calls gate.let(). The wait
    // dialog and the button state are therefore read while the request is still outstanding.
    // whenModal must be set up before login() starts the request.
    stand.setHandler(Service::Main, "/qu/login", [&](const quillet::standin::Request &) {
        gate.pass();
        return Reply::json(entry("login", 0, kItem));
    });
    TfrmLogin w(nullptr);
    w.show();
    QString waitText, buttonText;
    bool buttonEnabled = true;
    whenModal<TfrmShowInfo>([&](TfrmShowInfo *d) {
        waitText = d->Label1->text();
        buttonText = w.Label_name->text();
        buttonEnabled = w.Label_name->isEnabled();
        gate.let();
    });
    login(w, QStringLiteral("  org@x.cn\t"), QStringLiteral(" 密码pw1 "));
    EXPECT_EQ(waitText, QStringLiteral("正在登录，请稍候......"));
    EXPECT_EQ(buttonText, QStringLiteral("登录中"));
    EXPECT_FALSE(buttonEnabled);
    // The wait dialog is released once the reply is handled, leaving WaitForm null.
    EXPECT_EQ(w.WaitForm, nullptr);
    const auto requests = sent("login");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, quillet::test::loginBody("org@x.cn", "密码pw1"));
}

// Whitespace-only input counts as blank. The account is checked first, focus moves to the field at
// fault, and no login request is sent for either.
TEST_F(LoginWindowTest, BlankAccountOrPasswordIsRefusedBeforeAnyCall)
{
    TfrmLogin w(nullptr);
    w.show();
    login(w, QStringLiteral("   "), QStringLiteral("pw1234"));
    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_EQ(services.boxes.last().text, QStringLiteral("请输入单位邮箱"));
    EXPECT_EQ(services.boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(services.boxes.last().icon, ui::MsgIcon::Warning);
    EXPECT_EQ(services.boxes.last().owner, &w);
    EXPECT_EQ(w.focusWidget(), w.Edit_UserName);

    login(w, QStringLiteral("org@x.cn"), QStringLiteral(" \t "));
    ASSERT_EQ(services.boxes.shown.size(), 2u);
    EXPECT_EQ(services.boxes.last().text, QStringLiteral("请输入密码"));
    EXPECT_EQ(w.focusWidget(), w.Edit_Password);
    EXPECT_TRUE(sent("login").empty());
}

TEST_F(LoginWindowTest, RefusedAndFailedLoginsShowTheirMessageAndKeepTheWindow)
{
    struct Case {
        const char *what;
        Reply reply;
        QString text;
        QString caption;
        bool saved;
    };
    const QString connect = QStringLiteral("与服务器连接失败，请检查网络情况！");
    const QString hint = QStringLiteral("提示");
    const QString failed = QStringLiteral("登录失败");
    // Transport failures, non-JSON replies, and code 0 or 100 without exactly one item all show
    // the connection message. Only the code 0 and 100 cases write USERNAME, so the account is
    // saved once such a code arrives, before the item is checked. -905 with tries 0 reads as
    // locked; an empty "returns" gives -10000.
    const Case cases[] = {
        {"round trip failed", Reply{500, "oops"}, connect, hint, false},
        {"dropped connection",
         [] {
             Reply r;
             r.dropConnection = true;
             return r;
         }(),
         connect, hint, false},
        {"not JSON", Reply::json("<html>busy</html>"), connect, hint, false},
        {"code 0 with two items",
         Reply::json(entry("login", 0, std::string("[") + kItem + "," + kItem + "]")), connect,
         hint, true},
        {"code 0 without an item", Reply::json(entry("login", 0)), connect, hint, true},
        {"code 100 without an item", Reply::json(entry("login", 100)), connect, hint, true},
        {"wrong password with tries left", Reply::json(entry("login", -905, R"({"tries":2})")),
         QStringLiteral("密码错误"), failed, false},
        {"wrong password, now locked", Reply::json(entry("login", -905, R"({"tries":0})")),
         QStringLiteral("帐号已锁死，请锁死1小时过后再登录"), failed, false},
        {"wrong password without an item", Reply::json(entry("login", -905)),
         QStringLiteral("密码错误"), failed, false},
        {"no such user", Reply::json(entry("login", -901)), QStringLiteral("没有该用户！"), failed,
         false},
        {"a reply without entries", Reply::json(R"({"returns":[]})"),
         QStringLiteral("未知错误(-10000)"), failed, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        stand.reset();
        services.boxes.shown.clear();
        // Deleting config.ini makes userKey report "<missing>" unless this case wrote the account.
        QFile::remove(ConfigIniPath());
        stand.enqueue(Service::Main, "/qu/login", c.reply);
        TfrmLogin w(nullptr);
        w.show();
        login(w, QStringLiteral("org@x.cn"), QStringLiteral("pw1234"));

        ASSERT_EQ(services.boxes.shown.size(), 1u);
        EXPECT_EQ(services.boxes.last().text, c.text);
        EXPECT_EQ(services.boxes.last().caption, c.caption);
        EXPECT_EQ(services.boxes.last().icon, ui::MsgIcon::Warning);
        EXPECT_EQ(services.boxes.last().owner, &w);
        EXPECT_FALSE(dm_com->LoggedIn);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(mainWindow->isVisible());
        // After any attempt the button reads "登录(&L)", not its designed idle text, and is enabled
        // again.
        EXPECT_EQ(w.Label_name->text(), QStringLiteral("登录(&L)"));
        EXPECT_TRUE(w.Label_name->isEnabled());
        EXPECT_EQ(userKey("USERNAME"),
                  c.saved ? QStringLiteral("org@x.cn") : QStringLiteral("<missing>"));
        // Only the codes 100 and -4 fetch the config URL; no failure here does.
        EXPECT_TRUE(stand.requests(Service::Main, "/qu/getconfigurl").empty());
        EXPECT_EQ(terminations, 0);
    }
}

TEST_F(LoginWindowTest, AcceptedLoginRecordsTheSessionShowsTheMainWindowAndCloses)
{
    answerLogin(entry("login", 0, kItem));
    TfrmLogin w(nullptr);
    w.show();
    login(w, QStringLiteral(" org@x.cn "), QStringLiteral("pw1234"));

    EXPECT_TRUE(services.boxes.shown.empty());
    EXPECT_TRUE(dm_com->LoggedIn);
    EXPECT_EQ(dm_com->UserInfo.Account, "org@x.cn");
    EXPECT_EQ(dm_com->UserInfo.UserId, "org-7");
    EXPECT_EQ(quillet::platform::fromCodePage936(dm_com->UserInfo.OrgName),
              QStringLiteral("测试单位"));
    EXPECT_EQ(dm_com->UserType, 10);
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_FALSE(w.isVisible());
    // The window ends by accepting, and the main window takes over.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(terminations, 0) << "closing after a login does not end the program";
    EXPECT_EQ(w.Label_name->text(), QStringLiteral("登录(&L)"));
}

TEST_F(LoginWindowTest, NewVersionCodeLogsInAndOffersTheUpdate)
{
    // Code 100 still logs in. It also fetches getconfigurl and shows the update offer before the
    // main window appears.
    answerLogin(entry("login", 100, kItem));
    answer("getconfigurl", 100,
           R"({"updateurl":"https://dl.example.cn/setup.exe","updatecontent":"<b>说明</b>"})");
    QString message, address, notes;
    whenModal<TfrmUpdate>([&](TfrmUpdate *d) {
        message = d->Label1->text();
        address = d->Label2->text();
        notes = d->RichEdit_updatecontent->toPlainText();
        // Declining the update does not stop the login.
        d->reject();
    });
    TfrmLogin w(nullptr);
    w.show();
    login(w, QStringLiteral("org@x.cn"), QStringLiteral("pw1234"));

    EXPECT_EQ(message, QStringLiteral("检测到新版本!"));
    EXPECT_EQ(address, QStringLiteral("https://dl.example.cn/setup.exe"));
    EXPECT_EQ(notes, QStringLiteral("<b>说明</b>")) << "server text shown as it came";
    EXPECT_TRUE(dm_com->LoggedIn);
    EXPECT_EQ(dm_com->UserInfo.UserId, "org-7");
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(userKey("USERNAME"), QStringLiteral("org@x.cn"));
}

TEST_F(LoginWindowTest, OutdatedVersionOffersTheUpdateAndKeepsTheWindow)
{
    // Code -4 offers the update but does not log in. The window stays, no message box is shown,
    // and the account is not saved.
    answerLogin(entry("login", -4));
    answer("getconfigurl", -4, R"({"updateurl":"https://dl.example.cn/setup.exe"})");
    QString message;
    whenModal<TfrmUpdate>([&](TfrmUpdate *d) {
        message = d->Label1->text();
        d->reject();
    });
    TfrmLogin w(nullptr);
    w.show();
    login(w, QStringLiteral("org@x.cn"), QStringLiteral("pw1234"));

    EXPECT_EQ(message, QStringLiteral("您当前使用的版本太旧，请及时更新到最新版本!"));
    EXPECT_FALSE(dm_com->LoggedIn);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(userKey("USERNAME"), QStringLiteral("<missing>"));
    EXPECT_TRUE(services.boxes.shown.empty());
}

TEST_F(LoginWindowTest, RememberedPasswordIsStoredOnlyWhenTicked)
{
    // Ticked: stored enciphered and filled in next time.
    answerLogin(entry("login", 0, kItem));
    {
        TfrmLogin w(nullptr);
        w.show();
        // Ticked, the password is written enciphered under PASSWORD along with ISJZPWD=1.
        w.CheckBox_setPwd->setChecked(true);
        login(w, QStringLiteral("org@x.cn"), QStringLiteral("密码pw1"));
    }
    EXPECT_EQ(userKey("ISJZPWD"), "1");
    EXPECT_EQ(userKey("ISAUTOLOGIN"), "0");
    const QString stored = userKey("PASSWORD");
    // The stored value is an 80-character text, not the 7-character password.
    EXPECT_EQ(stored.size(), 80);
    // The deciphered bytes equal the code page 936 form of the password, not its UTF-8 or QString
    // form.
    EXPECT_EQ(DecodeStoredPassword(stored.toLatin1()),
              quillet::platform::toCodePage936(QStringLiteral("密码pw1")));
    {
        TfrmLogin w(nullptr);
        w.show();
        EXPECT_EQ(w.Edit_UserName->text(), QStringLiteral("org@x.cn"));
        EXPECT_EQ(w.Edit_Password->text(), QStringLiteral("密码pw1"));
        EXPECT_TRUE(w.CheckBox_setPwd->isChecked());
    }

    // Unticked: the stored password goes, and the next showing leaves the field empty.
    answerLogin(entry("login", 0, kItem));
    {
        TfrmLogin w(nullptr);
        w.show();
        w.CheckBox_setPwd->setChecked(false);
        login(w, QStringLiteral("org@x.cn"), QStringLiteral("pw1234"));
    }
    EXPECT_EQ(userKey("ISJZPWD"), "0");
    // Unticking removes the PASSWORD key itself rather than leaving an empty value.
    EXPECT_FALSE(ini().valueExists("USER", "PASSWORD"));
    TfrmLogin w(nullptr);
    w.show();
    EXPECT_EQ(w.Edit_UserName->text(), QStringLiteral("org@x.cn"));
    EXPECT_TRUE(w.Edit_Password->text().isEmpty());
    EXPECT_FALSE(w.CheckBox_setPwd->isChecked());
}

TEST_F(LoginWindowTest, RememberedPasswordWritesSayWhenConfigCannotBeWritten)
{
    ASSERT_TRUE(quillet::shell::writeRememberedLogin("org@x.cn", "pw", true, false));
    const QString longer = QStringLiteral("a password of several blocks");
    {
        // config.ini may not grow: the longer password's container does not fit.
        quillet::test::ScopedFileSizeLimit limit(
            static_cast<rlim_t>(QFileInfo(ConfigIniPath()).size()));
        // The longer password does not fit, so the write reports false and the stored "pw" is kept
        // intact.
        EXPECT_FALSE(quillet::shell::rememberChangedPassword(longer));
    }
    EXPECT_EQ(DecodeStoredPassword(userKey("PASSWORD").toLatin1()), "pw");
    // Once the limit's scope ends, the same write succeeds and replaces the stored password.
    EXPECT_TRUE(quillet::shell::rememberChangedPassword(longer));
    EXPECT_EQ(DecodeStoredPassword(userKey("PASSWORD").toLatin1()), longer.toLatin1());
}

// Without a [USER] section, remember-password starts ticked and auto-login starts unticked and
// hidden.
TEST_F(LoginWindowTest, FirstShowingWithoutUserSectionTicksRememberPassword)
{
    TfrmLogin w(nullptr);
    w.show();
    EXPECT_TRUE(w.Edit_UserName->text().isEmpty());
    EXPECT_TRUE(w.Edit_Password->text().isEmpty());
    EXPECT_TRUE(w.CheckBox_setPwd->isChecked());
    EXPECT_FALSE(w.CheckBox_isAutoLogin->isChecked());
    EXPECT_FALSE(w.CheckBox_isAutoLogin->isVisible());
}

TEST_F(LoginWindowTest, SilentReloginUsesThisRunsPairWhenThePasswordIsNotStored)
{
    answerLogin(entry("login", 0, kItem));
    TfrmLogin w(nullptr);
    w.show();
    // The password is not stored, so a later relogin can only come from this run's pair held in
    // memory.
    w.CheckBox_setPwd->setChecked(false);
    login(w, QStringLiteral("org@x.cn"), QStringLiteral("runpass1"));

    // A later call finds the session timed out; the core logs in again with this run's pair.
    answer("sendpass", -903);
    answerLogin(entry("login", 0, kItem));
    answer("sendpass", 0);
    EXPECT_TRUE(FindPwd("org@x.cn"));
    const auto logins = sent("login");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].body, quillet::test::loginBody("org@x.cn", "runpass1"));
}

TEST_F(LoginWindowTest, CheckBoxesFollowEachOther)
{
    TfrmLogin w(nullptr);
    w.show();
    w.CheckBox_setPwd->setChecked(false);
    // setChecked emits no click, so the auto-login handler is called by hand. Ticking auto-login
    // ticks remember-password, and a real click that unticks remember-password also unticks
    // auto-login.
    w.CheckBox_isAutoLogin->setChecked(true);
    w.CheckBox_isAutoLoginClick();
    EXPECT_TRUE(w.CheckBox_setPwd->isChecked());
    QTest::mouseClick(w.CheckBox_setPwd, Qt::LeftButton);
    EXPECT_FALSE(w.CheckBox_setPwd->isChecked());
    EXPECT_FALSE(w.CheckBox_isAutoLogin->isChecked());
}

// terminations is never reset between the blocks. The close picture, Escape and close() each add
// one, so the counter reads 1, 2, then 3.
TEST_F(LoginWindowTest, ClosingTheWindowInAnyWayEndsTheProgram)
{
    {
        TfrmLogin w(nullptr);
        w.show();
        QTest::mouseClick(w.Image3, Qt::LeftButton);
        EXPECT_EQ(terminations, 1);
        EXPECT_FALSE(w.isVisible());
    }
    {
        TfrmLogin w(nullptr);
        w.show();
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_EQ(terminations, 2);
    }
    {
        TfrmLogin w(nullptr);
        w.show();
        w.close();
        EXPECT_EQ(terminations, 3);
    }
}

TEST_F(LoginWindowTest, TheLinksOpenRegistrationAndPasswordRecovery)
{
    TfrmLogin w(nullptr);
    w.show();
    bool registration = false, recovery = false;
    // Each link opens its dialog modally with the login window as parent. Rejecting either dialog
    // does not end the program.
    whenModal<TfrmRegster>([&](TfrmRegster *d) {
        registration = d->parentWidget() == &w;
        d->reject();
    });
    QTest::mouseClick(w.Label4, Qt::LeftButton);
    whenModal<TfrmSetPwd>([&](TfrmSetPwd *d) {
        recovery = d->parentWidget() == &w;
        d->reject();
    });
    QTest::mouseClick(w.Label5, Qt::LeftButton);
    EXPECT_TRUE(registration);
    EXPECT_TRUE(recovery);
    EXPECT_EQ(terminations, 0);
}

TEST_F(LoginWindowTest, WindowLooksAsDesigned)
{
    TfrmLogin w(nullptr);
    // Only a window constructed with true as its second argument shows itself; a plain one stays
    // hidden until shown.
    EXPECT_FALSE(w.isVisible()) << "only the start instance shows itself";
    EXPECT_EQ(w.size(), QSize(496, 350));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.Panel2->height(), 40);
    EXPECT_EQ(w.Image3->size(), QSize(40, 30));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("单位邮箱:"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("密　　码:"));
    EXPECT_EQ(w.Edit_Password->echoMode(), QLineEdit::Password);
    // This spaced caption is the idle text before any attempt; an attempt changes it to "登录(&L)".
    EXPECT_EQ(w.Label_name->text(), QStringLiteral("登            录"));
    // As the default button, Enter in the window presses it.
    EXPECT_TRUE(w.Label_name->isDefault());
    EXPECT_EQ(w.Label4->text(), QStringLiteral("注册帐号"));
    EXPECT_EQ(w.Label5->text(), QStringLiteral(" 忘了密码"));
    TfrmLogin start(nullptr, true);
    EXPECT_TRUE(start.isVisible());
}

TEST_F(LoginWindowTest, LoginIsCentredOnTheScreenAndRegistrationOnTheLogin)
{
    TfrmLogin w(nullptr);
    w.show();
    const QRect desk = w.screen()->availableGeometry();
    EXPECT_EQ(w.pos(),
              desk.topLeft() + QPoint((desk.width() - 496) / 2, (desk.height() - 350) / 2));
    TfrmRegster r(&w);
    r.show();
    // The registration dialog is centred on the login window: (496 - 398) / 2 = 49, and (350 -
    // 365) / 2 = -7 under C++ truncation. The taller dialog therefore sits 7 pixels above the
    // login's top.
    EXPECT_EQ(r.pos(), w.pos() + QPoint((496 - 398) / 2, (350 - 365) / 2));
}

} // namespace

namespace
{

// Saves pictures of the login and registration windows for a look by eye:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
//     tests/with_window_manager.sh openbox build/test/tests/shell_tests
//     --gtest_filter='*Picture*'
TEST_F(LoginWindowTest, PictureForALookByEye)
{
    // The test runs only when a screenshot folder is configured.
    QUILLET_SKIP_WITHOUT_SCREENSHOTS();
    const QString folder = quillet::test::screenshotFolder();
    // The start instance shows itself, so this window needs no show().
    TfrmLogin w(nullptr, true);
    w.Edit_UserName->setText("admin@example.cn");
    w.Edit_Password->setText("secret1");
    // The wait gives the window time to appear and paint before grab().
    QTest::qWait(300);
    EXPECT_TRUE(w.grab().save(folder + "/login.png"));
    TfrmRegster r(&w);
    r.show();
    QTest::qWait(300);
    EXPECT_TRUE(r.grab().save(folder + "/register.png"));
}

} // namespace
