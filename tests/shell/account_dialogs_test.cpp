// Registration, password recovery and password change: checks in their order with the focus,
// the request, and the messages for every outcome.
#include "ShellTestSupport.h"
#include "core/Ubase64.h"
#include "core/uPasswordContainer.h"
#include "platform/CodePage.h"
#include "shell/uShellLook.h"
#include "shell/uctrlUser.h"
#include "shell/ufrmLogin.h"
#include "shell/ufrmModifyPwd.h"
#include "shell/ufrmRegister.h"
#include "shell/ufrmSetPwd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using quillet::standin::Reply;
using quillet::standin::Service;
using quillet::test::entry;
using quillet::test::whenModal;
namespace ui = quillet::ui;

namespace
{

// Each dialog test builds its own window with no parent and drives it through the fixture's
// scripted message boxes; expectOneBox clears the record, so every check sees only the boxes
// raised since the last one.
class AccountDialogsTest : public quillet::test::ShellWindowTest
{
  protected:
    // Logs in through a login window, with "记住密码" as given.
    void logIn(const QString &password, bool remember)
    {
        // The login reply is queued before the window exists because the click on Label_name sends
        // the request at once; the returned userid and usertype 10 are what later account calls
        // run under.
        stand.enqueue(Service::Main, "/qu/login",
                      Reply::json(entry("login", 0, R"({"userid":"org-7","usertype":10})")));
        // The window lives only inside this helper; what outlasts it is dm_com->LoggedIn and, when
        // remember is true, the password stored in the ini file that later checks read back.
        TfrmLogin w(nullptr);
        w.show();
        w.Edit_UserName->setText("org@x.cn");
        w.Edit_Password->setText(password);
        w.CheckBox_setPwd->setChecked(remember);
        QTest::mouseClick(w.Label_name, Qt::LeftButton);
        // An ASSERT here only returns from this helper; the calling test goes on running even if
        // the login failed.
        ASSERT_TRUE(dm_com->LoggedIn);
    }
    // The argument order matches the Case.fields order used by the registration check table: mail,
    // name, user, tel, pwd, confirm.
    static void fill(TfrmRegster &d, const QString &mail, const QString &name, const QString &user,
                     const QString &tel, const QString &pwd, const QString &confirm)
    {
        d.Edit_mail->setText(mail);
        d.Edit_name->setText(name);
        d.Edit_user->setText(user);
        d.Edit_tel->setText(tel);
        d.Edit_pwd->setText(pwd);
        d.Edit_pwdConfirm->setText(confirm);
    }
};

// Clicking Label_name submits the form; each case expects exactly one warning with caption "提示",
// owned by the dialog, and keyboard focus on the field the failed check names.
TEST_F(AccountDialogsTest, RegistrationChecksRunInOrderAndFocusTheField)
{
    TfrmRegster d(nullptr);
    d.show();
    struct Case {
        QStringList fields; // mail, name, user, tel, pwd, confirm
        QString text;
        // A pointer to member, so d.*c.focus picks the field on the one dialog that every case
        // reuses.
        QLineEdit *TfrmRegster::*focus;
    };
    // Row three has valid values in every later field but a trailing space on the mail, so the
    // mail check must match the whole text; the two password rows test 5 and 16 characters, just
    // outside the accepted 6 to 15.
    const Case cases[] = {
        {{"", "", "", "", "", ""}, "请输入邮箱", &TfrmRegster::Edit_mail},
        // Each case leaves the later fields wrong too, so a check run out of turn shows.
        {{"ab@cd", "", "", "", "", "x"}, "邮箱格式不对", &TfrmRegster::Edit_mail},
        {{"ab@cd.ef ", "n", "u", "t", "123456", "123456"}, "邮箱格式不对", &TfrmRegster::Edit_mail},
        {{"ab@cd.ef", "", "", "", "", ""}, "请输入单位名称", &TfrmRegster::Edit_name},
        {{"ab@cd.ef", "n", "", "", "", ""}, "请输入联系人", &TfrmRegster::Edit_user},
        {{"ab@cd.ef", "n", "u", "", "", ""}, "请输入联系电话", &TfrmRegster::Edit_tel},
        {{"ab@cd.ef", "n", "u", "t", "12345", "54321"}, "密码6至15位", &TfrmRegster::Edit_pwd},
        {{"ab@cd.ef", "n", "u", "t", "1234567890123456", "1234567890123456"},
         "密码6至15位",
         &TfrmRegster::Edit_pwd},
        {{"ab@cd.ef", "n", "u", "t", "123456", "123457"},
         "两次密码输入不一致",
         &TfrmRegster::Edit_pwdConfirm},
    };
    // fill overwrites all six fields on every pass, so no case depends on what the previous one
    // left in the dialog.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        fill(d, c.fields[0], c.fields[1], c.fields[2], c.fields[3], c.fields[4], c.fields[5]);
        QTest::mouseClick(d.Label_name, Qt::LeftButton);
        expectOneBox(c.text, QStringLiteral("提示"), ui::MsgIcon::Warning, &d);
        EXPECT_EQ(d.focusWidget(), d.*c.focus);
    }
    // No check passed, so the register path must have no recorded request.
    EXPECT_TRUE(sent("register").empty());
    EXPECT_TRUE(d.isVisible());
}

// The 15-character password is the upper bound and must be accepted; success shows an information
// box captioned "注册成功", then hides the dialog with QDialog::Accepted.
TEST_F(AccountDialogsTest, RegistrationSucceedsWithAUserIdAndCloses)
{
    answer("register", 0, R"({"userid":"org-9"})");
    TfrmRegster d(nullptr);
    d.show();
    fill(d, "a.b@cd.cn", QStringLiteral("测试单位"), QStringLiteral("张三"), "13800000000",
         "123456789012345", "123456789012345");
    QTest::mouseClick(d.Label_name, Qt::LeftButton);
    expectOneBox(QStringLiteral("请查收邮件，并按邮件提示进行激活！"), QStringLiteral("注册成功"),
                 ui::MsgIcon::Information, &d);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(sent("register").size(), 1u);
    // The expected body lists its keys in alphabetical order, keeps the Chinese text unescaped,
    // sends an empty imagecode, branchcode 0 and type 10, and ends with a newline.
    EXPECT_EQ(sent("register")[0].body,
              "{\"branchcode\":0,\"contactp\":\"张三\",\"contactt\":\"13800000000\","
              "\"imagecode\":\"\",\"lang\":0,\"mail\":\"a.b@cd.cn\",\"name\":\"测试单位\","
              "\"password\":\"123456789012345\",\"type\":10}\n");
}

// Known codes map to fixed texts; anything else, including code 0 whose value has no userid,
// becomes "未知错误(<code>)！"; the dialog stays open with the typed mail kept.
TEST_F(AccountDialogsTest, RegistrationFailuresKeepTheDialogOpen)
{
    struct Case {
        int code;
        std::string value;
        QString text;
    };
    const Case cases[] = {
        {-2, "", "验证码错误！"},
        {-402, "", "此邮箱已经被注册！"},
        {-503, "", "验证码过期！"},
        {-505, "", "验证码在已经发送超过次数！"},
        {0, R"({"authcode":"x"})", "未知错误(0)！"},
        {-905, "", "未知错误(-905)！"},
    };
    // One dialog serves every case; each answer queues one reply, which the next click consumes.
    TfrmRegster d(nullptr);
    d.show();
    fill(d, "a.b@cd.cn", "n", "u", "t", "123456", "123456");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        answer("register", c.code, c.value);
        QTest::mouseClick(d.Label_name, Qt::LeftButton);
        expectOneBox(c.text, QStringLiteral("提示"), ui::MsgIcon::Warning, &d);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Edit_mail->text(), "a.b@cd.cn");
    }
    // Nothing listens on port 1, so the request gets no reply and the message shows the code
    // -404505.
    makeMainUnreachable();
    QTest::mouseClick(d.Label_name, Qt::LeftButton);
    expectOneBox(QStringLiteral("未知错误(-404505)！"), QStringLiteral("提示"),
                 ui::MsgIcon::Warning, &d);
}

// Size, texts, placeholder and tooltip are checked before show; the picture-code field, ComboBox1
// and Button1 must stay hidden once the dialog is shown.
TEST_F(AccountDialogsTest, RegistrationLooksAsDesigned)
{
    TfrmRegster d(nullptr);
    EXPECT_EQ(d.size(), QSize(398, 365));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("单位用户注册"));
    EXPECT_EQ(d.Label9->text(), QStringLiteral("注册"));
    EXPECT_EQ(d.Image2->size(), QSize(40, 29));
    EXPECT_EQ(d.Label_name->text(), QStringLiteral("注         册"));
    EXPECT_EQ(d.Edit_pwd->placeholderText(), QStringLiteral("6-15位字符"));
    EXPECT_EQ(d.Edit_name->toolTip(), QStringLiteral("注册后不可更改"));
    d.show();
    EXPECT_FALSE(d.Edit_imgcode->isVisible());
    EXPECT_FALSE(d.ComboBox1->isVisible());
    EXPECT_FALSE(d.Button1->isVisible());
    // Clicking Image2 closes only the dialog; terminations counts the shell's terminate hook, and
    // it must stay at 0.
    QTest::mouseClick(d.Image2, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(terminations, 0);
}

// The bytes are not a valid image; the check is that the base64 value from the reply is decoded
// and written byte for byte to imgcode.jpg in DataDir.
TEST_F(AccountDialogsTest, PictureCodeIsWrittenToTheDataFolder)
{
    const QByteArray picture = QByteArray("\xFF\xD8\xFF\xE0") + " not really a jpeg";
    answer("imagecode", 0, "{\"image\":\"" + Base64Encode(picture).toStdString() + "\"}");
    TfrmRegster d(nullptr);
    // Called directly on a dialog that was never shown; only the file write is checked.
    d.Image_imgcodeClick();
    QFile f(DataDir + "imgcode.jpg");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), picture);
}

// Recovery at 376x155 must have its bottom bar at (0,114,376,41), its submit at (276,8,84,26) and
// its upper panel at (0,0,376,114); the change dialog at 360x192 gives (0,151,360,41),
// (260,8,84,26) and (0,0,360,151).
TEST_F(AccountDialogsTest, PasswordDialogsShowTheirBands)
{
    // The white upper panel over the 41-px bottom bar with "提交" at its right, across the
    // whole design, as shown.
    const auto check = [](TBaseForm &d, QPushButton *submit, QLineEdit *edit, QSize design) {
        d.show();
        QWidget *body = d.Body();
        EXPECT_EQ(body->size(), design);
        // The bands are found as the parents of the submit button and of an edit field, so the
        // geometry checks apply to whatever panel actually holds them.
        QWidget *bottom = submit->parentWidget();
        EXPECT_EQ(bottom->geometry(), QRect(0, design.height() - 41, design.width(), 41));
        EXPECT_EQ(submit->geometry(), QRect(design.width() - 100, 8, 84, 26));
        QWidget *upper = edit->parentWidget();
        EXPECT_EQ(upper->geometry(), QRect(0, 0, design.width(), design.height() - 41));
        EXPECT_TRUE(upper->rect().contains(edit->geometry()));
    };
    TfrmSetPwd recovery(nullptr);
    check(recovery, recovery.Button1, recovery.Edit_mail, QSize(376, 155));
    TfrmModifyPwd change(nullptr);
    check(change, change.Button1, change.Edit_pwdConfirm, QSize(360, 192));
}

// An empty mail and then a malformed one are rejected with no request; code -901 shows the
// unknown-error text and keeps the dialog, and code 0 shows the information box and hides it.
TEST_F(AccountDialogsTest, PasswordRecovery)
{
    TfrmSetPwd d(nullptr);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("找回密码"));
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    expectOneBox(QStringLiteral("请输入邮箱"), QStringLiteral("提示"), ui::MsgIcon::Warning, &d);
    EXPECT_EQ(d.focusWidget(), d.Edit_mail);
    d.Edit_mail->setText("nobody@nowhere");
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    expectOneBox(QStringLiteral("邮箱格式不对"), QStringLiteral("提示"), ui::MsgIcon::Warning, &d);
    EXPECT_TRUE(sent("sendpass").empty());

    d.Edit_mail->setText("org@x.cn");
    answer("sendpass", -901);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    expectOneBox(QStringLiteral("未知错误(-901)！"), QStringLiteral("提示"), ui::MsgIcon::Warning,
                 &d);
    EXPECT_TRUE(d.isVisible());

    answer("sendpass", 0);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    expectOneBox(QStringLiteral("邮件已发出，请登录邮箱，找回密码！"), QStringLiteral("提示"),
                 ui::MsgIcon::Information, &d);
    EXPECT_FALSE(d.isVisible());
    // Index 1 because the failed -901 call was recorded first; the body carries the mail as aid
    // with usertype 10.
    EXPECT_EQ(sent("sendpass")[1].body, "{\"aid\":\"org@x.cn\",\"usertype\":10}\n");
}

// Edit_old is capped at 15 characters; the first case has a short old password and a short new
// one, so focus on Edit_old shows the old password is checked first.
TEST_F(AccountDialogsTest, PasswordChangeChecksBeforeAnyCall)
{
    TfrmModifyPwd d(nullptr);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("修改密码"));
    EXPECT_EQ(d.Edit_old->maxLength(), 15);
    struct Case {
        QString old, pwd, confirm, text;
        QLineEdit *TfrmModifyPwd::*focus;
    };
    const Case cases[] = {
        {"12345", "12345", "54321", "密码6至15位", &TfrmModifyPwd::Edit_old},
        {"123456", "12345", "54321", "密码6至15位", &TfrmModifyPwd::Edit_pwd},
        {"123456", "abcdef", "abcdeg", "两次密码输入不一致", &TfrmModifyPwd::Edit_pwdConfirm},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        d.Edit_old->setText(c.old);
        d.Edit_pwd->setText(c.pwd);
        d.Edit_pwdConfirm->setText(c.confirm);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        expectOneBox(c.text, QStringLiteral("提示"), ui::MsgIcon::Warning, &d);
        EXPECT_EQ(d.focusWidget(), d.*c.focus);
    }
    EXPECT_TRUE(sent("modifypass").empty());
}

// After a login with "记住密码" ticked, a successful change must replace the stored password, and a
// later silent re-login must use the new one.
TEST_F(AccountDialogsTest, PasswordChangeRemembersTheNewPassword)
{
    logIn("oldpass1", true);
    answer("modifypass", 0);
    TfrmModifyPwd d(nullptr);
    d.show();
    d.Edit_old->setText("oldpass1");
    d.Edit_pwd->setText("newpass2");
    d.Edit_pwdConfirm->setText("newpass2");
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    expectOneBox(QStringLiteral("修改成功！"), QStringLiteral("提示"), ui::MsgIcon::Information,
                 &d);
    EXPECT_FALSE(d.isVisible());
    // The password sits encoded under USER/PASSWORD; DecodeStoredPassword turns it back into the
    // plain text for comparison.
    EXPECT_EQ(DecodeStoredPassword(userKey("PASSWORD").toLatin1()), "newpass2");

    // The silent re-login now sends the new password.
    answer("sendpass", -903);
    stand.enqueue(Service::Main, "/qu/login", Reply::json(entry("login", 0, "{}")));
    answer("sendpass", 0);
    // sendpass first answers -903; FindPwd then logs in silently with the stored credentials,
    // retries, gets 0 and returns true.
    EXPECT_TRUE(FindPwd("org@x.cn"));
    EXPECT_EQ(sent("login").back().body, quillet::test::loginBody("org@x.cn", "newpass2"));
}

// Button1Click is called on a dialog that was never shown; when the password was not remembered, a
// successful change must not create USER/PASSWORD.
TEST_F(AccountDialogsTest, PasswordChangeWithoutRememberedPasswordStoresNone)
{
    logIn("oldpass1", false);
    answer("modifypass", 0);
    TfrmModifyPwd d(nullptr);
    d.Edit_old->setText("oldpass1");
    d.Edit_pwd->setText("newpass2");
    d.Edit_pwdConfirm->setText("newpass2");
    d.Button1Click();
    EXPECT_FALSE(ini().valueExists("USER", "PASSWORD"));
}

TEST_F(AccountDialogsTest, PasswordChangeFailures)
{
    TfrmModifyPwd d(nullptr);
    d.show();
    d.Edit_old->setText("oldpass1");
    d.Edit_pwd->setText("newpass2");
    d.Edit_pwdConfirm->setText("newpass2");

    answer("modifypass", -905);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    // For modifypass, -905 means a wrong old password, whereas registration shows -905 as an
    // unknown error.
    expectOneBox(QStringLiteral("原密码错误！"), QStringLiteral("提示"), ui::MsgIcon::Warning, &d);
    answer("modifypass", 12);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    expectOneBox(QStringLiteral("未知错误(12)！"), QStringLiteral("提示"), ui::MsgIcon::Warning,
                 &d);
    EXPECT_TRUE(d.isVisible());

    // A timed-out session whose silent re-login is refused: the message, then the login window.
    answer("modifypass", -903);
    // Login replies are used in queue order: the refused -905 goes to the silent re-login, and the
    // success goes to the login window opened afterwards.
    stand.enqueue(Service::Main, "/qu/login", Reply::json(entry("login", -905)));
    stand.enqueue(Service::Main, "/qu/login",
                  Reply::json(entry("login", 0, R"({"userid":"org-7","usertype":10})")));
    stand.enqueue(Service::Exhibition, "/zhanhui/manage/loginvalidate",
                  Reply::json(entry("loginvalidate", 0)));
    bool relogin = false;
    // The lambda gets the login window while it is modal and submits it with the same account, so
    // the click that triggered it can return.
    whenModal<TfrmLogin>([&](TfrmLogin *w) {
        relogin = true;
        w->Edit_UserName->setText("org@x.cn");
        w->Edit_Password->setText("oldpass1");
        QTest::mouseClick(w->Label_name, Qt::LeftButton);
    });
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    expectOneBox(QStringLiteral("会话超时！请重新登录！"), QStringLiteral("提示"),
                 ui::MsgIcon::Warning, &d);
    EXPECT_TRUE(relogin);
    // The window login must also call loginvalidate on the exhibition service exactly once, while
    // the change dialog stays open.
    EXPECT_EQ(stand.requests(Service::Exhibition, "/zhanhui/manage/loginvalidate").size(), 1u);
    EXPECT_TRUE(d.isVisible());
}

} // namespace
