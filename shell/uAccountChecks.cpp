/*
 * Implements the account dialogs' checks. An e-mail test matches a pattern over code page 936
 * bytes, a password length test checks a range, a password comparison works on converted bytes,
 * and a text covers error codes that have no text of their own.
 */
#include "shell/uAccountChecks.h"

#include "platform/CodePage.h"

#include <boost/regex.hpp>
#include <stdexcept>

bool IsValidEmail(const QByteArray &ansiText)
{
    static const boost::regex pattern(R"((\w+)(\.|_)?(\w*)@(\w+)(\.(\w+))+)");
    try {
        return boost::regex_match(ansiText.constData(), ansiText.constData() + ansiText.size(),
                                  pattern);
    } catch (const std::runtime_error &) {
        // A text that makes the matcher give up (too complex) is not an address.
        return false;
    }
}

bool IsAcceptedPasswordLength(const QString &password)
{
    // Counts UTF-16 units: 6 and 15 pass, 5 and 16 fail.
    return password.size() >= 6 && password.size() <= 15;
}

bool SamePassword(const QString &password, const QString &confirmation)
{
    return quillet::platform::toCodePage936(password) ==
           quillet::platform::toCodePage936(confirmation);
}

QString UnknownErrorText(int code)
{
    return QStringLiteral("未知错误(%1)！").arg(code);
}
