#include "shell/uSessionCheck.h"

#include "core/udm.h"
#include "core/udm_com.h"
#include "core/udm_transfer.h"
#include "platform/CodePage.h"
#include "shell/uShellApp.h"
#include "shell/uctrlUser.h"
#include "shell/ufrmLogin.h"

using quillet::platform::fromCodePage936;

const int BranchCode = 0;

namespace
{

constexpr int kSessionInvalidCode = -5001;

} // namespace

void TExhbLoginValidateMethod::Init()
{
    MethodName = "loginvalidate";
    ListKey.clear();
    // The transport tells the services apart by this very text.
    const TdmTransfer *transfer = CurrentTransfer();
    BaseUrl = transfer ? transfer->ExhibitionServiceUrl() : ExhibitionUrl;
}

void TExhbLoginValidateMethod::BuildParams()
{
    Request = Json::Value();
    const auto *p = ParamAs<tagExhbLoginValidateParam>();
    if (!p)
        return;
    Request["sessionid"] = quillet::json::text(fromCodePage936(p->sessionid));
    Request["userid"] = quillet::json::text(fromCodePage936(p->userid));
    Request["usertype"] = p->usertype;
    Request["branchcode"] = p->branchcode;
}

bool ExhbLoginValidate(int branchcode, const QByteArray &sessionid, const QByteArray &userid)
{
    tagExhbLoginValidateParam param;
    param.sessionid = sessionid;
    param.userid = userid;
    param.usertype = kOrganisationUserType;
    param.branchcode = branchcode;
    TExhbLoginValidateMethod method;
    method.Param = &param;
    return RunMethod(method) == 0;
}

void CheckSessionAndRelogin()
{
    const int code = LastResultCode;
    if (code != kSessionTimeoutCode && code != kSessionInvalidCode)
        return;
    {
        TfrmLogin login(nullptr);
        login.exec();
    }
    // Closing the login window ends the program; nothing is renewed then.
    if (quillet::shell::applicationTerminated())
        return;
    const TdmTransfer *transfer = CurrentTransfer();
    ExhbLoginValidate(BranchCode, transfer ? transfer->SessionCookie() : QByteArray(),
                      dm_com ? dm_com->UserInfo.UserId : QByteArray());
}
