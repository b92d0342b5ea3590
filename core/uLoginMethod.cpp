#include "core/uLoginMethod.h"

#include "core/uPasswordContainer.h"
#include "core/udm.h"
#include "platform/CodePage.h"

#include <mutex>
#include <optional>

using quillet::json::member;

namespace
{

std::mutex sessionMutex;
std::optional<std::pair<QString, QString>> sessionLogin;

constexpr int kOrganisationUserType = 10;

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

void TLoginMethod::Init()
{
    MethodName = "login";
    ListKey.clear();
}

void TLoginMethod::BuildParams()
{
    const auto *p = ParamAs<tagLoginParam>();
    if (!p)
        return;
    Request["aid"] = quillet::json::text(p->aid);
    Request["password"] = quillet::json::text(p->password);
    Request["version"] = quillet::json::text(p->version);
    Request["type"] = p->type;
    Request["lang"] = ClientLang;
}

TItem TLoginMethod::ParseItem(const Json::Value &value)
{
    using namespace quillet::json;
    auto r = std::make_unique<tagLoginParam>();
    readText(value, "userid", r->userid);
    readText(value, "name", r->name);
    readInt(value, "usertype", r->type);
    readInt(value, "tries", r->tries);
    readInt(value, "userno", r->userno);
    // The server writes the integer 0 for "no update".
    const auto updateText = [&](const char *key, QString &out) {
        const Json::Value &v = member(value, key);
        const bool zero =
            (v.type() == Json::intValue || v.type() == Json::uintValue) && v.asLargestUInt() == 0;
        if (!v.isNull() && !zero)
            out = toText(v);
    };
    updateText("updateurl", r->updateurl);
    updateText("updatecontent", r->updatecontent);
    return TItem(std::move(r));
}

bool TBaseMethod::Relogin()
{
    tagLoginParam login;
    {
        std::lock_guard lock(sessionMutex);
        if (sessionLogin) {
            login.aid = sessionLogin->first;
            login.password = sessionLogin->second;
        }
    }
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
    method.Execute();
    return method.GetCode() >= 0;
}
