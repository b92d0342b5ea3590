// The session check: a temporary login window for -903 and -5001, then "loginvalidate" on the
// exhibition service with the renewed session id.
#include "ShellTestSupport.h"
#include "core/uformBase.h"
#include "shell/uSessionCheck.h"
#include "shell/uShellLook.h"
#include "shell/ufrmLogin.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using quillet::standin::Reply;
using quillet::standin::Service;
using quillet::test::entry;
using quillet::test::whenModal;

namespace
{

// Fixture over ShellWindowTest that adds two helpers for the exhibition service's loginvalidate
// path; `stand`, `dm_com`, `terminations` and `ini()` all come from the base fixture.
class SessionCheckTest : public quillet::test::ShellWindowTest
{
  protected:
    // Every request `stand` recorded on the loginvalidate path so far; an empty vector means the
    // check never renewed the exhibition login.
    std::vector<quillet::standin::Request> validations() const
    {
        return stand.requests(Service::Exhibition, "/zhanhui/manage/loginvalidate");
    }
    // Queues one JSON reply whose loginvalidate entry carries `code`; the next validation request
    // consumes it, so a test can tell which code the check ends with.
    void answerValidation(int code)
    {
        stand.enqueue(Service::Exhibition, "/zhanhui/manage/loginvalidate",
                      Reply::json(entry("loginvalidate", code)));
    }
};

// Only -903 and -5001 start a relogin; every other code, including 0, the nearby -905 and a
// positive 100, must leave LastResultCode as it was and send nothing.
TEST_F(SessionCheckTest, OtherCodesDoNothing)
{
    for (int code : {0, -404505, -905, -10000, 100}) {
        LastResultCode = code;
        CheckSessionAndRelogin();
        EXPECT_EQ(LastResultCode, code);
    }
    // Checked once after the loop, so none of the five codes may have reached either service.
    EXPECT_TRUE(stand.requests(Service::Main).empty());
    EXPECT_TRUE(validations().empty());
}

TEST_F(SessionCheckTest, InvalidSessionLogsInAgainAndRenewsTheExhibitionLogin)
{
    for (int code : {-903, -5001}) {
        SCOPED_TRACE(code);
        // Clears the queued replies and recorded requests of the previous code, so the size-1
        // assertion below counts only this pass.
        stand.reset();
        quillet::platform::IniFile config = ini();
        // The stored account name is what the temporary window must show prefilled, checked
        // against `shownAccount`.
        config.writeString("USER", "USERNAME", "org@x.cn");
        Reply login =
            Reply::json(entry("login", 0, R"({"userid":"org-7","name":"n","usertype":10})"));
        // Only the cookie's value becomes the session id: "abc123XYZ" goes out without the Path
        // and HttpOnly attributes.
        login.headers = {{"Set-Cookie", "JSESSIONID=abc123XYZ; Path=/qu; HttpOnly"}};
        stand.enqueue(Service::Main, "/qu/login", login);
        // -77 differs from both triggering codes, so finding it in LastResultCode afterwards
        // proves the check ends with the validation's code.
        answerValidation(-77);

        QString shownAccount;
        bool modal = false;
        // Runs once the login window goes modal: it records the prefilled account and modality,
        // types a password and clicks Label_name, which submits the login.
        whenModal<TfrmLogin>([&](TfrmLogin *w) {
            shownAccount = w->Edit_UserName->text();
            modal = w->isModal();
            w->Edit_Password->setText("pw1234");
            QTest::mouseClick(w->Label_name, Qt::LeftButton);
        });
        LastResultCode = code;
        CheckSessionAndRelogin();

        EXPECT_EQ(shownAccount, QStringLiteral("org@x.cn"));
        EXPECT_TRUE(modal);
        EXPECT_TRUE(dm_com->LoggedIn);
        const auto sentValidations = validations();
        ASSERT_EQ(sentValidations.size(), 1u);
        // The body joins branchcode 0, the cookie's value, and the userid and usertype of the
        // login reply, keys in alphabetical order, ending in a newline.
        EXPECT_EQ(sentValidations[0].body, "{\"branchcode\":0,\"sessionid\":\"abc123XYZ\","
                                           "\"userid\":\"org-7\",\"usertype\":10}\n");
        EXPECT_EQ(sentValidations[0].header("Content-Type"), "application/json;charset=UTF-8");
        EXPECT_EQ(LastResultCode, -77) << "the check leaves the code of loginvalidate";
        EXPECT_EQ(terminations, 0);
    }
}

// The login reply carries no Set-Cookie header, yet the validation is still sent, with an empty
// session id.
TEST_F(SessionCheckTest, WithoutASessionCookieTheIdGoesOutEmpty)
{
    stand.enqueue(Service::Main, "/qu/login",
                  Reply::json(entry("login", 0, R"({"userid":"org-7","usertype":10})")));
    answerValidation(0);
    whenModal<TfrmLogin>([&](TfrmLogin *w) {
        w->Edit_UserName->setText("org@x.cn");
        w->Edit_Password->setText("pw1234");
        QTest::mouseClick(w->Label_name, Qt::LeftButton);
    });
    LastResultCode = -903;
    CheckSessionAndRelogin();
    ASSERT_EQ(validations().size(), 1u);
    EXPECT_EQ(validations()[0].body, "{\"branchcode\":0,\"sessionid\":\"\",\"userid\":\"org-7\","
                                     "\"usertype\":10}\n");
    EXPECT_EQ(LastResultCode, 0);
}

// Image3 closes the temporary window without logging in; the check then asks for the program's end
// once and skips the renewal.
TEST_F(SessionCheckTest, ClosingTheTemporaryWindowEndsTheProgramWithoutRenewal)
{
    whenModal<TfrmLogin>([&](TfrmLogin *w) { QTest::mouseClick(w->Image3, Qt::LeftButton); });
    LastResultCode = -903;
    CheckSessionAndRelogin();
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(validations().empty());
    EXPECT_FALSE(dm_com->LoggedIn);
}

// ExhbLoginValidate returns true only for code 0 and stores each reply's code; a 502 with an empty
// body stores kNoReplyCode instead.
TEST_F(SessionCheckTest, ExhibitionLoginReportsTheRoundTrip)
{
    answerValidation(0);
    EXPECT_TRUE(ExhbLoginValidate(0, "sid", "uid"));
    EXPECT_EQ(LastResultCode, 0);
    answerValidation(-5);
    EXPECT_FALSE(ExhbLoginValidate(0, "sid", "uid"));
    EXPECT_EQ(LastResultCode, -5);
    stand.enqueue(Service::Exhibition, "/zhanhui/manage/loginvalidate", Reply{502, ""});
    EXPECT_FALSE(ExhbLoginValidate(0, "sid", "uid"));
    EXPECT_EQ(LastResultCode, kNoReplyCode);
}

} // namespace
