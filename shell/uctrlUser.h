#pragma once
// Server methods of the account area on the main service: the client configuration, the
// registration picture code, registration, password recovery and password change, each with
// the wrapper that runs it. The wrappers show nothing; callers choose their messages.
#include "core/uLoginParam.h"
#include "core/uMethodTable.h"

#include <QString>
#include <memory>

// "getconfigurl": request version; reply the service addresses and the update.
struct tagConfigParam {
    QString version{};
    QString updateurl{};
    QString msghost{};
    int msgport = 0;
    QString quurl{};
    QString imageurl{};
    QString fonturl{};
    QString exhiburl{};
    QString updatecontent{};
    QString weburl{};
};

// "imagecode" reply: the picture in Base64.
struct tagGetImageCodeParam {
    QString image{};
};

// "register": the organisation's request; userid, authcode, sendmobile and userno come back.
struct tagRegisterParam {
    QString mail{};
    QString password{};
    QString name{};
    QString contactp{};
    QString contactt{};
    QString imagecode{};
    int branchcode = 0;
    int kind = 0; // the form of the request; always 10 here
    QString userid{};
    QString authcode{};
    QString sendmobile{};
    int userno = 0;
};

// "sendpass": the account whose password the server resets and mails.
struct tagFindPwdParam {
    QString aid{};
    int usertype = 0;
};

// "modifypass": the logged-in organisation's old and new password.
struct tagModifyPwdParam {
    QString oldpass{};
    QString newpass{};
};

class TGetConfigMethod : public quillet::api::TableMethod<tagConfigParam>
{
  public:
    TGetConfigMethod();
};

class TGetImageCodeMethod : public quillet::api::TableMethod<tagGetImageCodeParam>
{
  public:
    TGetImageCodeMethod();
};

class TRegisterMethod : public quillet::api::TableMethod<tagRegisterParam>
{
  public:
    TRegisterMethod();
};

class TFindPwdMethod : public quillet::api::TableMethod<tagFindPwdParam>
{
  public:
    TFindPwdMethod();
};

class TModifyPwdMethod : public quillet::api::TableMethod<tagModifyPwdParam>
{
  public:
    TModifyPwdMethod();
};

// The "getconfigurl" item whatever the result code; null when the round trip failed or no item
// came back. Leaves LastResultCode alone.
std::unique_ptr<tagConfigParam> GetConfig();
// The picture code in Base64 on code 0, else empty.
QString GetImageCode();
// The new organisation's userid on code 0, else empty.
QString Register(const QString &mail, const QString &name, const QString &password,
                 const QString &imagecode, const QString &contactp, const QString &contactt,
                 int branchcode);
// True when the server accepted the request (code 0).
bool FindPwd(const QString &aid);
bool ModifyPwd(const QString &oldpass, const QString &newpass);
