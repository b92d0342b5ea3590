/*
 * Maps a server result code to its user text by a linear scan over a fixed table of UTF-8 texts,
 * then converts the matching text, or a generic text carrying the number, to code page 936.
 */
#include "core/uResultCode.h"

#include "platform/CodePage.h"

#include <QString>

namespace
{

struct ResultText {
    int code;
    const char *text; // UTF-8
};

// The punctuation differs between rows on purpose: these are the texts users know.
constexpr ResultText kResultTexts[] = {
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

} // namespace

QByteArray UnknownErrorMessage(int code)
{
    // An unlisted code such as -7 gets the generic text with "(-7)" filled in by arg.
    return quillet::platform::toCodePage936(QStringLiteral("未知错误(%1)").arg(code));
}

QByteArray GetResultMessage(int code)
{
    for (const ResultText &row : kResultTexts) {
        if (row.code == code)
            return quillet::platform::toCodePage936(QString::fromUtf8(row.text));
    }
    return UnknownErrorMessage(code);
}
