/*
 * Declares one method table per account request, naming the JSON request fields read from the
 * parameter struct and the reply fields written back into it, and binds each table to its method
 * class. The wrappers fill a struct with designated initialisers and run it through callText or
 * callFlag. GetConfig is the exception: it runs its method directly so it can hand over the reply
 * item itself.
 */
#include "shell/uctrlUser.h"

using namespace quillet::api;

namespace
{

// The request carries the struct's version and the constant ClientLang as "lang"; the reply's nine
// fields are written back into the same struct type.
const MethodDesc<tagConfigParam> kGetConfig{
    "getconfigurl",
    Base::Main,
    "",
    {{"version", &tagConfigParam::version}, {"lang", Constant{ClientLang}}},
    {{"updateurl", &tagConfigParam::updateurl},
     {"msghost", &tagConfigParam::msghost},
     {"msgport", &tagConfigParam::msgport},
     {"quurl", &tagConfigParam::quurl},
     {"imageurl", &tagConfigParam::imageurl},
     {"fonturl", &tagConfigParam::fonturl},
     {"exhiburl", &tagConfigParam::exhiburl},
     {"updatecontent", &tagConfigParam::updatecontent},
     {"weburl", &tagConfigParam::weburl}},
};

const MethodDesc<tagGetImageCodeParam> kGetImageCode{
    "imagecode", Base::Main, "", {}, {{"image", &tagGetImageCodeParam::image}},
};

// The struct's kind member travels under the JSON name "type", and "lang" is again the constant
// ClientLang rather than a member.
const MethodDesc<tagRegisterParam> kRegister{
    "register",
    Base::Main,
    "",
    {{"mail", &tagRegisterParam::mail},
     {"contactp", &tagRegisterParam::contactp},
     {"contactt", &tagRegisterParam::contactt},
     {"name", &tagRegisterParam::name},
     {"type", &tagRegisterParam::kind},
     {"password", &tagRegisterParam::password},
     {"imagecode", &tagRegisterParam::imagecode},
     {"branchcode", &tagRegisterParam::branchcode},
     {"lang", Constant{ClientLang}}},
    {{"userid", &tagRegisterParam::userid},
     {"authcode", &tagRegisterParam::authcode},
     {"sendmobile", &tagRegisterParam::sendmobile},
     {"userno", &tagRegisterParam::userno}},
};

// The reply table is empty: nothing from the reply is copied into the struct, as with "modifypass"
// below.
const MethodDesc<tagFindPwdParam> kFindPwd{
    "sendpass", Base::Main,
    "",         {{"aid", &tagFindPwdParam::aid}, {"usertype", &tagFindPwdParam::usertype}},
    {},
};

const MethodDesc<tagModifyPwdParam> kModifyPwd{
    "modifypass",
    Base::Main,
    "",
    {{"oldpass", &tagModifyPwdParam::oldpass}, {"newpass", &tagModifyPwdParam::newpass}},
    {},
};

} // namespace

TGetConfigMethod::TGetConfigMethod() : TableMethod(kGetConfig) {}
TGetImageCodeMethod::TGetImageCodeMethod() : TableMethod(kGetImageCode) {}
TRegisterMethod::TRegisterMethod() : TableMethod(kRegister) {}
TFindPwdMethod::TFindPwdMethod() : TableMethod(kFindPwd) {}
TModifyPwdMethod::TModifyPwdMethod() : TableMethod(kModifyPwd) {}

std::unique_ptr<tagConfigParam> GetConfig()
{
    tagConfigParam param;
    // The client's version is sent so the reply can describe the update for it.
    param.version = QString::fromLatin1(ClientVersion);
    TGetConfigMethod method;
    // Param points at the local struct, which lives until the function returns.
    method.Param = &param;
    // Only Execute's result is checked here; the first reply item is then handed over without
    // looking at a result code.
    if (!method.Execute())
        return nullptr;
    return method.TakeItem<tagConfigParam>(0);
}

QString GetImageCode()
{
    // An empty request struct is sent, and callText returns the reply's image field.
    return callText<TGetImageCodeMethod>({}, &tagGetImageCodeParam::image);
}

QString Register(const QString &mail, const QString &name, const QString &password,
                 const QString &imagecode, const QString &contactp, const QString &contactt,
                 int branchcode)
{
    // kind is fixed to kOrganisationUserType, and the text returned is the userid the reply writes
    // back.
    return callText<TRegisterMethod>({.mail = mail,
                                      .password = password,
                                      .name = name,
                                      .contactp = contactp,
                                      .contactt = contactt,
                                      .imagecode = imagecode,
                                      .branchcode = branchcode,
                                      .kind = kOrganisationUserType},
                                     &tagRegisterParam::userid);
}

bool FindPwd(const QString &aid)
{
    // usertype is fixed to kOrganisationUserType, as in the registration request.
    return callFlag<TFindPwdMethod>({.aid = aid, .usertype = kOrganisationUserType});
}

bool ModifyPwd(const QString &oldpass, const QString &newpass)
{
    return callFlag<TModifyPwdMethod>({.oldpass = oldpass, .newpass = newpass});
}
