// The account methods on the wire and what their wrappers make of the replies.
#include "ShellTestSupport.h"
#include "shell/uAccountChecks.h"
#include "shell/uctrlUser.h"

#include <gtest/gtest.h>

using quillet::test::StandInTest;

namespace
{

class AccountMethodsTest : public StandInTest
{
};

// A nonzero code of 100 still gives a config item; LastResultCode is set to 7 beforehand to show
// GetConfig neither sets nor clears it, and fields absent from the reply keep their defaults.
TEST_F(AccountMethodsTest, GetConfigSendsVersionAndLanguageAndKeepsTheItemWhateverTheCode)
{
    answer(
        "getconfigurl", 100,
        R"({"updateurl":"https://u.example/setup.exe","updatecontent":"新功能","fonturl":"http://f/",)"
        R"("msghost":"m","quurl":"q","imageurl":"i","exhiburl":"e","weburl":"w"})");
    LastResultCode = 7;
    const auto config = GetConfig();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->updateurl, "https://u.example/setup.exe");
    EXPECT_EQ(config->updatecontent, QStringLiteral("新功能"));
    EXPECT_EQ(config->fonturl, "http://f/");
    EXPECT_EQ(config->weburl, "w");
    EXPECT_EQ(config->msgport, 0) << "a missing msgport stays 0";
    EXPECT_EQ(LastResultCode, 7) << "GetConfig leaves the last result alone";
    ASSERT_EQ(sent("getconfigurl").size(), 1u);
    EXPECT_EQ(sent("getconfigurl")[0].body, "{\"lang\":0,\"version\":\"2.0.2.0.12\"}\n");
}

// Code 0 with no returnValue gives no config, just as having no reply does.
TEST_F(AccountMethodsTest, GetConfigGivesNothingWithoutAnItemOrAReply)
{
    answer("getconfigurl", 0);
    EXPECT_FALSE(GetConfig());
    makeMainUnreachable();
    EXPECT_FALSE(GetConfig());
}

// Arguments map to mail, name, password, imagecode, contactp, contactt and branchcode; extra reply
// fields such as authcode and userno are ignored, and only userid is returned.
TEST_F(AccountMethodsTest, RegisterSendsEveryKeyAndReturnsTheUserId)
{
    answer("register", 0, R"({"userid":"org-1","authcode":"a","userno":12})");
    EXPECT_EQ(Register("a.b@c.cn", QStringLiteral("单位"), "secret1", "", QStringLiteral("张三"),
                       "010-1", 0),
              "org-1");
    EXPECT_EQ(LastResultCode, 0);
    ASSERT_EQ(sent("register").size(), 1u);
    EXPECT_EQ(sent("register")[0].body,
              "{\"branchcode\":0,\"contactp\":\"张三\",\"contactt\":\"010-1\",\"imagecode\":\"\","
              "\"lang\":0,\"mail\":\"a.b@c.cn\",\"name\":\"单位\",\"password\":\"secret1\","
              "\"type\":10}\n");
}

// Each failure gives an empty id, and LastResultCode holds 0, the service's code, or kNoReplyCode,
// depending on the case.
TEST_F(AccountMethodsTest, RegisterFailuresGiveAnEmptyUserIdAndKeepTheCode)
{
    answer("register", 0, R"({"authcode":"a"})");
    EXPECT_EQ(Register("m", "n", "p", "", "c", "t", 0), "") << "code 0 without userid";
    EXPECT_EQ(LastResultCode, 0);
    answer("register", -402);
    EXPECT_EQ(Register("m", "n", "p", "", "c", "t", 0), "");
    EXPECT_EQ(LastResultCode, -402);
    makeMainUnreachable();
    EXPECT_EQ(Register("m", "n", "p", "", "c", "t", 0), "");
    EXPECT_EQ(LastResultCode, kNoReplyCode);
}

// Both wrappers return true only on code 0; LastResultCode is reset to 0 before the last call, so
// kNoReplyCode afterwards comes from ModifyPwd and is not left over from FindPwd.
TEST_F(AccountMethodsTest, FindPwdAndModifyPwdAreTrueExactlyOnCodeZero)
{
    answer("sendpass", 0);
    EXPECT_TRUE(FindPwd("org@x.cn"));
    EXPECT_EQ(sent("sendpass")[0].body, "{\"aid\":\"org@x.cn\",\"usertype\":10}\n");
    answer("sendpass", -901);
    EXPECT_FALSE(FindPwd("org@x.cn"));
    EXPECT_EQ(LastResultCode, -901);

    answer("modifypass", 0);
    EXPECT_TRUE(ModifyPwd("old123", "new456"));
    EXPECT_EQ(sent("modifypass")[0].body, "{\"newpass\":\"new456\",\"oldpass\":\"old123\"}\n");
    answer("modifypass", -905);
    EXPECT_FALSE(ModifyPwd("old123", "new456"));
    EXPECT_EQ(LastResultCode, -905);

    makeMainUnreachable();
    EXPECT_FALSE(FindPwd("org@x.cn"));
    EXPECT_EQ(LastResultCode, kNoReplyCode);
    LastResultCode = 0;
    EXPECT_FALSE(ModifyPwd("old123", "new456"));
    EXPECT_EQ(LastResultCode, kNoReplyCode);
}

// The request body is empty; a nonzero code gives "" even when the reply carries an image.
TEST_F(AccountMethodsTest, ImageCodePostsAnEmptyBody)
{
    answer("imagecode", 0, R"({"image":"/9j/4AAQ"})");
    EXPECT_EQ(GetImageCode(), "/9j/4AAQ");
    EXPECT_EQ(sent("imagecode")[0].body, "");
    answer("imagecode", -1, R"({"image":"/9j/4AAQ"})");
    EXPECT_EQ(GetImageCode(), "");
    EXPECT_EQ(LastResultCode, -1);
}

// Leading or trailing spaces fail, so the whole text must match; a hyphen, two dots before "@", a
// doubled "@" and a trailing dot all fail, and the domain needs a dot.
TEST(EmailCheck, WholeTextMustMatchThePattern)
{
    struct Case {
        const char *text;
        bool valid;
    } const cases[] = {
        {"ab.cd@ef.gh", true}, {"a_b@c.d", true}, {"abc@def.com.cn", true},
        {"a@b.c", true},       {"ab@cd", false},  {"ab.cd@ef.gh ", false},
        {" ab@cd.ef", false},  {"ab@cd.", false}, {"a.b.c@d.e", false},
        {"ab@@cd.ef", false},  {"", false},       {"ab-cd@ef.gh", false},
        {"ab@cd.ef.", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsValidEmail(c.text), c.valid) << c.text;
}

// Lengths 6 through 15 are accepted and 5 and 16 are not; the comparison is exact and
// case-sensitive, and it works on Chinese text.
TEST(AccountChecks, PasswordLengthAndConfirmation)
{
    EXPECT_FALSE(IsAcceptedPasswordLength("12345"));
    EXPECT_TRUE(IsAcceptedPasswordLength("123456"));
    EXPECT_TRUE(IsAcceptedPasswordLength("123456789012345"));
    EXPECT_FALSE(IsAcceptedPasswordLength("1234567890123456"));
    EXPECT_TRUE(SamePassword(QStringLiteral("密码abc"), QStringLiteral("密码abc")));
    EXPECT_FALSE(SamePassword("abcdef", "abcdeF"));
    EXPECT_EQ(UnknownErrorText(-404505), QStringLiteral("未知错误(-404505)！"));
}

} // namespace
