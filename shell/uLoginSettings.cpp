#include "shell/uLoginSettings.h"

#include "core/uLoginMethod.h"
#include "core/uPasswordContainer.h"
#include "core/udm.h"
#include "core/udm_com.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"

using quillet::platform::fromCodePage936;
using quillet::platform::IniFile;
using quillet::platform::toCodePage936;

namespace quillet::shell
{

namespace
{

const QString kUser = QStringLiteral("USER");
const QString kUserName = QStringLiteral("USERNAME");
const QString kPassword = QStringLiteral("PASSWORD");
const QString kRememberPassword = QStringLiteral("ISJZPWD");
const QString kAutoLogin = QStringLiteral("ISAUTOLOGIN");

QString storedPassword(const QString &password)
{
    return QString::fromLatin1(EncodeStoredPassword(toCodePage936(password)));
}

bool storePassword(IniFile &ini, const QString &password, bool remember)
{
    // Not remembered: nothing of the password stays in the file.
    if (remember)
        return ini.writeString(kUser, kPassword, storedPassword(password));
    return ini.deleteKey(kUser, kPassword);
}

} // namespace

RememberedLogin readRememberedLogin()
{
    const IniFile ini(ConfigIniPath());
    RememberedLogin r;
    r.account = ini.readString(kUser, kUserName, QString());
    r.fillPassword = ini.readInteger(kUser, kRememberPassword, 1) == 1;
    if (r.fillPassword) {
        const QString stored = ini.readString(kUser, kPassword, QString());
        r.password = fromCodePage936(DecodeStoredPassword(stored.toLatin1()));
    }
    r.autoLogin = ini.readInteger(kUser, kAutoLogin, 0) == 1;
    return r;
}

bool writeRememberedLogin(const QString &account, const QString &password, bool rememberPassword,
                          bool autoLogin)
{
    IniFile ini(ConfigIniPath());
    // Every write is tried, so a failed one does not keep the others from being made.
    bool written = ini.writeString(kUser, kUserName, account);
    written &= storePassword(ini, password, rememberPassword);
    written &= ini.writeString(kUser, kRememberPassword,
                               rememberPassword ? QStringLiteral("1") : QStringLiteral("0"));
    written &=
        ini.writeString(kUser, kAutoLogin, autoLogin ? QStringLiteral("1") : QStringLiteral("0"));
    return written;
}

bool rememberChangedPassword(const QString &newPassword)
{
    const QString account = dm_com ? fromCodePage936(dm_com->UserInfo.Account) : QString();
    SetSessionLogin(account, newPassword);
    IniFile ini(ConfigIniPath());
    // Remembered: the user ticked "记住密码" at the login, which stored a password.
    if (ini.readInteger(kUser, kRememberPassword, 1) == 1 &&
        !ini.readString(kUser, kPassword, QString()).isEmpty())
        return storePassword(ini, newPassword, true);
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
