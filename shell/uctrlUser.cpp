#include "shell/uctrlUser.h"

#include "core/uLoginParam.h"

using quillet::json::readInt;
using quillet::json::readText;
using quillet::json::text;

namespace
{

void NameMethod(TBaseMethod &method, const char *name)
{
    method.MethodName = name;
    method.ListKey.clear();
}

} // namespace

void TGetConfigMethod::Init()
{
    NameMethod(*this, "getconfigurl");
}

void TGetConfigMethod::BuildParams()
{
    const auto *p = ParamAs<tagConfigParam>();
    if (!p)
        return;
    Request["version"] = text(p->version);
    Request["lang"] = ClientLang;
}

TItem TGetConfigMethod::ParseItem(const Json::Value &value)
{
    auto r = std::make_unique<tagConfigParam>();
    readText(value, "updateurl", r->updateurl);
    readText(value, "msghost", r->msghost);
    readInt(value, "msgport", r->msgport);
    readText(value, "quurl", r->quurl);
    readText(value, "imageurl", r->imageurl);
    readText(value, "fonturl", r->fonturl);
    readText(value, "exhiburl", r->exhiburl);
    readText(value, "updatecontent", r->updatecontent);
    readText(value, "weburl", r->weburl);
    return TItem(std::move(r));
}

void TGetImageCodeMethod::Init()
{
    NameMethod(*this, "imagecode");
}

TItem TGetImageCodeMethod::ParseItem(const Json::Value &value)
{
    auto r = std::make_unique<tagGetImageCodeParam>();
    readText(value, "image", r->image);
    return TItem(std::move(r));
}

void TRegisterMethod::Init()
{
    NameMethod(*this, "register");
}

void TRegisterMethod::BuildParams()
{
    Request = Json::Value();
    const auto *p = ParamAs<tagRegisterParam>();
    if (!p)
        return;
    Request["mail"] = text(p->mail);
    Request["contactp"] = text(p->contactp);
    Request["contactt"] = text(p->contactt);
    Request["name"] = text(p->name);
    Request["type"] = p->kind;
    Request["password"] = text(p->password);
    Request["imagecode"] = text(p->imagecode);
    Request["branchcode"] = p->branchcode;
    Request["lang"] = ClientLang;
}

TItem TRegisterMethod::ParseItem(const Json::Value &value)
{
    auto r = std::make_unique<tagRegisterParam>();
    readText(value, "userid", r->userid);
    readText(value, "authcode", r->authcode);
    readText(value, "sendmobile", r->sendmobile);
    readInt(value, "userno", r->userno);
    return TItem(std::move(r));
}

void TFindPwdMethod::Init()
{
    NameMethod(*this, "sendpass");
}

void TFindPwdMethod::BuildParams()
{
    Request = Json::Value();
    const auto *p = ParamAs<tagFindPwdParam>();
    if (!p)
        return;
    Request["aid"] = text(p->aid);
    Request["usertype"] = p->usertype;
}

void TModifyPwdMethod::Init()
{
    NameMethod(*this, "modifypass");
}

void TModifyPwdMethod::BuildParams()
{
    Request = Json::Value();
    const auto *p = ParamAs<tagModifyPwdParam>();
    if (!p)
        return;
    Request["oldpass"] = text(p->oldpass);
    Request["newpass"] = text(p->newpass);
}

std::unique_ptr<tagConfigParam> GetConfig()
{
    tagConfigParam param;
    param.version = QString::fromLatin1(ClientVersion);
    TGetConfigMethod method;
    method.Param = &param;
    if (!method.Execute())
        return nullptr;
    return method.TakeItem<tagConfigParam>(0);
}

QString GetImageCode()
{
    TGetImageCodeMethod method;
    if (RunMethod(method) != 0)
        return QString();
    const auto *item = method.GetItemAs<tagGetImageCodeParam>(0);
    return item ? item->image : QString();
}

QString Register(const QString &mail, const QString &name, const QString &password,
                 const QString &imagecode, const QString &contactp, const QString &contactt,
                 int branchcode)
{
    tagRegisterParam param;
    param.mail = mail;
    param.name = name;
    param.password = password;
    param.imagecode = imagecode;
    param.contactp = contactp;
    param.contactt = contactt;
    param.branchcode = branchcode;
    param.kind = kOrganisationUserType;
    TRegisterMethod method;
    method.Param = &param;
    if (RunMethod(method) != 0)
        return QString();
    const auto *item = method.GetItemAs<tagRegisterParam>(0);
    return item ? item->userid : QString();
}

bool FindPwd(const QString &aid)
{
    tagFindPwdParam param;
    param.aid = aid;
    param.usertype = kOrganisationUserType;
    TFindPwdMethod method;
    method.Param = &param;
    return RunMethod(method) == 0;
}

bool ModifyPwd(const QString &oldpass, const QString &newpass)
{
    tagModifyPwdParam param;
    param.oldpass = oldpass;
    param.newpass = newpass;
    TModifyPwdMethod method;
    method.Param = &param;
    return RunMethod(method) == 0;
}
