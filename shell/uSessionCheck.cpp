/*
 * Describes the "loginvalidate" request as a method table and wraps it in a call that reports
 * success as a flag. CheckSessionAndRelogin reads LastResultCode and acts only on the timeout or
 * invalid-session code. It then opens a modal login window and, unless the program was ended
 * meanwhile, sends the current transfer's session cookie and the logged-in user id to renew the
 * exhibition login.
 */
#include "shell/uSessionCheck.h"

#include "core/udm_com.h"
#include "core/udm_transfer.h"
#include "platform/CodePage.h"
#include "shell/uShellApp.h"
#include "shell/uctrlUser.h"
#include "shell/ufrmLogin.h"

using namespace quillet::api;
using quillet::json::text;
using quillet::platform::fromCodePage936;

const int BranchCode = 0;

namespace
{

constexpr int kSessionInvalidCode = -5001;

using P = tagExhbLoginValidateParam;
const MethodDesc<P> kLoginValidate{
    "loginvalidate",
    Base::Exhibition,
    "",
    {{"sessionid", [](const P &p, Json::Value &v) { v = text(fromCodePage936(p.sessionid)); }},
     {"userid", [](const P &p, Json::Value &v) { v = text(fromCodePage936(p.userid)); }},
     {"usertype", &P::usertype},
     {"branchcode", &P::branchcode}},
    {},
};

} // namespace

TExhbLoginValidateMethod::TExhbLoginValidateMethod() : TableMethod(kLoginValidate) {}

bool ExhbLoginValidate(int branchcode, const QByteArray &sessionid, const QByteArray &userid)
{
    return callFlag<TExhbLoginValidateMethod>({.sessionid = sessionid,
                                               .userid = userid,
                                               .usertype = kOrganisationUserType,
                                               .branchcode = branchcode});
}

void CheckSessionAndRelogin()
{
    // The code is read once up front, because the renewal call below overwrites LastResultCode.
    const int code = LastResultCode;
    if (code != kSessionTimeoutCode && code != kSessionInvalidCode)
        return;
    {
        // The block ends the login window's life before the renewal request is sent.
        TfrmLogin login(nullptr);
        login.exec();
    }
    // Closing the login window ends the program; nothing is renewed then.
    if (quillet::shell::applicationTerminated())
        return;
    const TdmTransfer *transfer = CurrentTransfer();
    // A missing transfer or dm_com sends an empty session id or user id rather than skipping the
    // call.
    ExhbLoginValidate(BranchCode, transfer ? transfer->SessionCookie() : QByteArray(),
                      dm_com ? dm_com->UserInfo.UserId : QByteArray());
}
