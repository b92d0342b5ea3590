#pragma once
// The remembered login in config.ini [USER]: the account always, the enciphered password only
// when the user ticked "记住密码".
#include <QString>

namespace quillet::shell
{

struct RememberedLogin {
    QString account;           // [USER] USERNAME
    QString password;          // deciphered [USER] PASSWORD; empty unless fillPassword
    bool fillPassword = false; // [USER] ISJZPWD is exactly 1
    bool autoLogin = false;    // [USER] ISAUTOLOGIN is exactly 1
};

RememberedLogin readRememberedLogin();
// Writes the account and the two switches; the password is stored enciphered when
// rememberPassword is set and removed otherwise. False when config.ini could not be written.
bool writeRememberedLogin(const QString &account, const QString &password, bool rememberPassword,
                          bool autoLogin);
// After a password change: the pair this run logs in again with takes the new password, and so
// does [USER] PASSWORD when the password is remembered. False when config.ini could not be
// written.
bool rememberChangedPassword(const QString &newPassword);

// The text without leading and trailing blanks and control characters.
QString trimBlanks(const QString &text);

} // namespace quillet::shell
