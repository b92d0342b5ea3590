#include "shell/uLoginSettings.h"

#include "core/uLoginMethod.h"
#include "core/uPasswordContainer.h"
#include "core/uSettings.h"
#include "core/udm_com.h"
#include "platform/CodePage.h"

using quillet::platform::fromCodePage936;
using quillet::platform::toCodePage936;

namespace quillet::shell
{

namespace
{

QString storedPassword(const QString &password)
{
    return QString::fromLatin1(EncodeStoredPassword(toCodePage936(password)));
}

bool storePassword(const QString &password, bool remember)
{
    // Not remembered: nothing of the password stays in the file.
    if (remember)
        return config::Password.set(storedPassword(password));
    return config::Password.remove();
}

} // namespace

RememberedLogin readRememberedLogin()
{
    RememberedLogin r;
    r.account = config::UserName.get();
    r.fillPassword = config::RememberPassword.get() == 1;
    if (r.fillPassword)
        r.password = fromCodePage936(DecodeStoredPassword(config::Password.get().toLatin1()));
    r.autoLogin = config::AutoLogin.get() == 1;
    return r;
}

bool writeRememberedLogin(const QString &account, const QString &password, bool rememberPassword,
                          bool autoLogin)
{
    // Every write is tried, so a failed one does not keep the others from being made.
    bool written = config::UserName.set(account);
    written &= storePassword(password, rememberPassword);
    written &= config::RememberPassword.set(rememberPassword ? 1 : 0);
    written &= config::AutoLogin.set(autoLogin ? 1 : 0);
    return written;
}

bool rememberChangedPassword(const QString &newPassword)
{
    const QString account = dm_com ? fromCodePage936(dm_com->UserInfo.Account) : QString();
    SetSessionLogin(account, newPassword);
    // Remembered: the user ticked "记住密码" at the login, which stored a password.
    if (config::RememberPassword.get() == 1 && !config::Password.get().isEmpty())
        return storePassword(newPassword, true);
    return true;
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace quillet::shell
