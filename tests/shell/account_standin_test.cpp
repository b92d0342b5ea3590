// The account dialogs against the stand-in organisation, as a new user meets them: register,
// log in with the new account, change its password, recover a password, fetch the picture code.
#include "ShellTestSupport.h"
#include "api/uctrlDepart.h"
#include "core/uLoginMethod.h"
#include "core/udm.h"
#include "platform/CodePage.h"
#include "shell/uShellLook.h"
#include "shell/uctrlUser.h"
#include "shell/ufrmLogin.h"
#include "shell/ufrmModifyPwd.h"
#include "shell/ufrmRegister.h"
#include "shell/ufrmSetPwd.h"
#include "standin/Organisation.h"

#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace ui = quillet::ui;

namespace
{

const QString kHint = QStringLiteral("提示");

class AccountStandInTest : public quillet::test::ShellWindowTest
{
  protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        QFile seed(quillet::test::fixturePath("standin/organisation.json"));
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
        std::string error;
        organisation =
            quillet::standin::Organisation::fromJson(seed.readAll().toStdString(), &error);
        ASSERT_NE(organisation, nullptr) << error;
        organisation->serveOn(stand);
    }

    // Logs in through a login window; the box it showed, "" when none.
    QString logIn(const QString &account, const QString &password)
    {
        TfrmLogin w(nullptr);
        w.show();
        w.Edit_UserName->setText(account);
        w.Edit_Password->setText(password);
        QTest::mouseClick(w.Label_name, Qt::LeftButton);
        return takeBox();
    }

    // The text of the one box the last action showed, "" when none; forgets it.
    QString takeBox()
    {
        EXPECT_LE(services.boxes.shown.size(), 1u);
        const QString text = services.boxes.shown.empty() ? QString() : services.boxes.last().text;
        services.boxes.shown.clear();
        return text;
    }

    // Registers through the dialog; the dialog's answer.
    QString registerAccount(const QString &mail, const QString &password)
    {
        TfrmRegster d(nullptr);
        d.show();
        d.Edit_mail->setText(mail);
        d.Edit_name->setText(QStringLiteral("新注册单位"));
        d.Edit_user->setText(QStringLiteral("王五"));
        d.Edit_tel->setText("13900000000");
        d.Edit_pwd->setText(password);
        d.Edit_pwdConfirm->setText(password);
        QTest::mouseClick(d.Label_name, Qt::LeftButton);
        const QString text = takeBox();
        EXPECT_EQ(d.isVisible(), text != QStringLiteral("请查收邮件，并按邮件提示进行激活！"));
        return text;
    }

    // Changes the password through the dialog; the dialog's answer.
    QString changePassword(const QString &old, const QString &fresh)
    {
        TfrmModifyPwd d(nullptr);
        d.show();
        d.Edit_old->setText(old);
        d.Edit_pwd->setText(fresh);
        d.Edit_pwdConfirm->setText(fresh);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        return takeBox();
    }

    std::unique_ptr<quillet::standin::Organisation> organisation;
};

TEST_F(AccountStandInTest, ANewOrganisationRegistersLogsInAndChangesItsPassword)
{
    // Given a new address, registration succeeds once; the address is then taken, as is the
    // seeded one.
    EXPECT_EQ(registerAccount("new.org@example.cn", "first123"),
              QStringLiteral("请查收邮件，并按邮件提示进行激活！"));
    EXPECT_EQ(registerAccount("new.org@example.cn", "other123"),
              QStringLiteral("此邮箱已经被注册！"));
    EXPECT_EQ(registerAccount("demo@example.com", "other123"),
              QStringLiteral("此邮箱已经被注册！"));

    // The new account logs in as its own organisation, with the password it registered.
    EXPECT_EQ(logIn("new.org@example.cn", "other123"), QStringLiteral("密码错误"));
    EXPECT_EQ(logIn("new.org@example.cn", "first123"), QString());
    ASSERT_TRUE(dm_com->LoggedIn);
    const QString newOrg = QString::fromLatin1(dm_com->UserInfo.UserId);
    EXPECT_FALSE(newOrg.isEmpty());
    EXPECT_NE(newOrg, "org-demo");
    EXPECT_EQ(quillet::platform::fromCodePage936(dm_com->UserInfo.OrgName),
              QStringLiteral("新注册单位"));
    const auto departments = DeptList(newOrg);
    ASSERT_TRUE(departments) << "an organisation of its own, still empty";
    EXPECT_TRUE(departments->empty());

    // Its password changes only with the right old one.
    EXPECT_EQ(changePassword("wrong123", "second12"), QStringLiteral("原密码错误！"));
    EXPECT_EQ(changePassword("first123", "second12"), QStringLiteral("修改成功！"));

    // The new password logs in, the old one no longer does; the seeded account is untouched.
    EXPECT_EQ(logIn("new.org@example.cn", "first123"), QStringLiteral("密码错误"));
    EXPECT_EQ(logIn("new.org@example.cn", "second12"), QString());
    EXPECT_EQ(logIn("demo@example.com", "demo1234"), QString());
    EXPECT_EQ(QString::fromLatin1(dm_com->UserInfo.UserId), "org-demo");
}

TEST_F(AccountStandInTest, PasswordChangeNeedsALoggedInSession)
{
    // Nobody logged in, and nothing to log in again with: the session has timed out.
    EXPECT_FALSE(ModifyPwd("demo1234", "other123"));
    EXPECT_EQ(LastResultCode, -903);
    EXPECT_EQ(logIn("demo@example.com", "demo1234"), QString());
    EXPECT_FALSE(ModifyPwd("demo1234", ""));
    EXPECT_EQ(LastResultCode, -1);
}

TEST_F(AccountStandInTest, RecoveryAnswersForKnownAndUnknownAddresses)
{
    struct Case {
        QString mail, text;
        bool closes;
    };
    const Case cases[] = {
        {"demo@example.com", "邮件已发出，请登录邮箱，找回密码！", true},
        {"nobody@example.com", "未知错误(-911)！", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mail.toStdString());
        TfrmSetPwd d(nullptr);
        d.show();
        d.Edit_mail->setText(c.mail);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        expectOneBox(c.text, kHint, c.closes ? ui::MsgIcon::Information : ui::MsgIcon::Warning, &d);
        EXPECT_EQ(d.isVisible(), !c.closes);
    }
    // The mail is only announced: the password still logs in.
    EXPECT_EQ(logIn("demo@example.com", "demo1234"), QString());
}

TEST_F(AccountStandInTest, PictureCodeIsARealPicture)
{
    TfrmRegster d(nullptr);
    d.Image_imgcodeClick();
    QImageReader reader(DataDir + "imgcode.jpg");
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(60, 20));
    EXPECT_EQ(d.Image_imgcode->pixmap().size(), QSize(60, 20));
}

} // namespace
