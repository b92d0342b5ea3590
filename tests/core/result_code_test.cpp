/*
 * Checks GetResultMessage, which maps a server result code to its message as code page 936 bytes.
 * Each text is decoded with fromCodePage936 and compared with a UTF-8 literal. Any code without a
 * text of its own gives 未知错误 with the code in parentheses.
 */
#include "core/uResultCode.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

using quillet::platform::fromCodePage936;

TEST(ResultCode, EveryCodeWithItsOwnText)
{
    struct Case {
        int code;
        const char *text;
    };
    const Case cases[] = {
        {0, "操作成功!"},
        {100, "检测到新版本!"},
        {-2, "验证码错误"},
        {-4, "您当前使用的版本太旧，请及时更新到最新版本!"},
        {-207, "用户类型错误！"},
        {-901, "没有该用户！"},
        {-903, "会话超时，请重新登录！"},
        {-905, "密码错误"},
        {-906, "帐号已锁死，请锁死1小时过后再登录"},
        {-909, "请输入密码"},
        {-911, "帐号不存在"},
        {-2208, "此证书已经上载给其他用户！"},
        {-2315, "个人创建的群，单位不可加入"},
        {-2318, "已经在此群中！"},
        {-2319, "已经是联系人"},
        {-2322, "不可以踢出自己"},
        {-404505, "连接服务器失败"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fromCodePage936(GetResultMessage(c.code)), QString::fromUtf8(c.text)) << c.code;
}

TEST(ResultCode, OtherCodesGiveUnknownErrorWithTheCode)
{
    // Includes both ends of int and neighbours of known codes (-3, 101, -404504), so only exact
    // matches get their own text.
    for (int code : {-5001, -10000, 1, -3, 101, -404504, 2147483647, -2147483647 - 1}) {
        EXPECT_EQ(fromCodePage936(GetResultMessage(code)),
                  QString::fromUtf8("未知错误(%1)").arg(code))
            << code;
    }
    // Spelled out in full so the format is pinned without relying on arg.
    EXPECT_EQ(fromCodePage936(GetResultMessage(-5001)), QString::fromUtf8("未知错误(-5001)"));
}

TEST(ResultCode, TextsAreCodePage936)
{
    // Raw bytes with no decoding, so these pin the encoding itself.
    EXPECT_EQ(GetResultMessage(-905), QByteArray("\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3"));
    EXPECT_EQ(GetResultMessage(0), QByteArray("\xB2\xD9\xD7\xF7\xB3\xC9\xB9\xA6!"));
}
