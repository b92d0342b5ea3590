#pragma once
// Server methods of the account area on the main service: the client configuration, the
// registration picture code, registration, password recovery and password change, each with
// the wrapper that runs it. The wrappers show nothing; callers choose their messages.
#include "core/uMethodBase.h"

#include <QString>
#include <memory>

// The user type of an organisation, which every account request of this client names.
inline constexpr int kOrganisationUserType = 10;

// "getconfigurl": request version; reply the service addresses and the update.
struct tagConfigParam {
    QString version;
    QString updateurl;
    QString msghost;
    int msgport = 0;
    QString quurl;
    QString imageurl;
    QString fonturl;
    QString exhiburl;
    QString updatecontent;
    QString weburl;
};

// "imagecode" reply: the picture in Base64.
struct tagGetImageCodeParam {
    QString image;
};

// "register": the organisation's request; userid, authcode, sendmobile and userno come back.
struct tagRegisterParam {
    QString mail;
    QString password;
    QString name;
    QString contactp;
    QString contactt;
    QString imagecode;
    int branchcode = 0;
    int kind = 0; // the form of the request; always 10 here
    QString userid;
    QString authcode;
    QString sendmobile;
    int userno = 0;
};

// "sendpass": the account whose password the server resets and mails.
struct tagFindPwdParam {
    QString aid;
    int usertype = 0;
};

// "modifypass": the logged-in organisation's old and new password.
struct tagModifyPwdParam {
    QString oldpass;
    QString newpass;
};

class TGetConfigMethod : public TBaseMethod
{
  public:
    TGetConfigMethod() { Init(); }

  protected:
    void Init() override;
    void BuildParams() override;
    TItem ParseItem(const Json::Value &value) override;
};

class TGetImageCodeMethod : public TBaseMethod
{
  public:
    TGetImageCodeMethod() { Init(); }

  protected:
    void Init() override;
    TItem ParseItem(const Json::Value &value) override;
};

class TRegisterMethod : public TBaseMethod
{
  public:
    TRegisterMethod() { Init(); }

  protected:
    void Init() override;
    void BuildParams() override;
    TItem ParseItem(const Json::Value &value) override;
};

class TFindPwdMethod : public TBaseMethod
{
  public:
    TFindPwdMethod() { Init(); }

  protected:
    void Init() override;
    void BuildParams() override;
};

class TModifyPwdMethod : public TBaseMethod
{
  public:
    TModifyPwdMethod() { Init(); }

  protected:
    void Init() override;
    void BuildParams() override;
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
