/*
 * Describes "login" as data, mapping request members from a tagLoginParam and reply members back
 * into it, and keeps this run's login pair behind a mutex. TBaseMethod::Relogin uses the session
 * pair first, then the saved login when a data directory is set, and runs TLoginMethod on that
 * record.
 */
#include "core/uLoginMethod.h"

#include "core/uPasswordContainer.h"
#include "core/udm.h"
#include "platform/CodePage.h"

#include <mutex>
#include <optional>

using namespace quillet::api;

namespace
{

// Guards sessionLogin for the three accessors and for Relogin's read of it.
std::mutex sessionMutex;
std::optional<std::pair<QString, QString>> sessionLogin;

using P = tagLoginParam;
// "usertype" in the reply writes the same type field the request sent, so after Execute the record
// holds the server's value.
const MethodDesc<P> kLogin{
    "login",
    Base::Main,
    "",
    {{"aid", &P::aid},
     {"password", &P::password},
     {"version", &P::version},
     {"type", &P::type},
     {"lang", Constant{ClientLang}}},
    {{"userid", &P::userid},
     {"name", &P::name},
     {"usertype", &P::type},
     {"tries", &P::tries},
     {"userno", &P::userno},
     // The server writes the integer 0 for "no update".
     {"updateurl", &P::updateurl, TextRead::UnlessZero},
     {"updatecontent", &P::updatecontent, TextRead::UnlessZero}},
};

} // namespace

void SetSessionLogin(const QString &aid, const QString &password)
{
    std::lock_guard lock(sessionMutex);
    sessionLogin.emplace(aid, password);
}

void ClearSessionLogin()
{
    std::lock_guard lock(sessionMutex);
    sessionLogin.reset();
}

std::optional<std::pair<QString, QString>> SessionLogin()
{
    std::lock_guard lock(sessionMutex);
    return sessionLogin;
}

TLoginMethod::TLoginMethod() : TableMethod(kLogin) {}

bool TBaseMethod::Relogin()
{
    // The pair is copied under the lock, which is released before the network call so that setting
    // or clearing the session login is never held up by a slow login.
    tagLoginParam login;
    {
        std::lock_guard lock(sessionMutex);
        if (sessionLogin) {
            login.aid = sessionLogin->first;
            login.password = sessionLogin->second;
        }
    }
    // The saved password is container text: it is decoded, then converted from code page 936.
    if (login.aid.isEmpty() && !DataDir.isEmpty()) {
        const tagLoginParam saved = LoadSavedLogin(ConfigIniPath());
        login.aid = saved.aid;
        login.password =
            quillet::platform::fromCodePage936(DecodeStoredPassword(saved.password.toLatin1()));
    }
    login.version = QString::fromLatin1(ClientVersion);
    login.type = kOrganisationUserType;

    TLoginMethod method;
    method.Param = &login;
    // Execute does not re-login for a method named "login", so this call cannot recurse into
    // Relogin.
    method.Execute();
    // A reply without an entry gives kNoEntryCode, which is negative and so counts as failure.
    return method.GetCode() >= 0;
}
