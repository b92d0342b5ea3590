#pragma once
// After a failed server call: when the session is no longer valid (-903, -5001) the user signs
// in again in a temporary login window, and the client renews its login at the exhibition
// service ("loginvalidate") with the new session id.
#include "core/uMethodTable.h"

#include <QByteArray>

// Request of "loginvalidate"; texts in code page 936.
struct tagExhbLoginValidateParam {
    QByteArray sessionid{};
    QByteArray userid{};
    int usertype = 0;
    int branchcode = 0;
};

// "loginvalidate" on the exhibition service; the reply's items are not read.
class TExhbLoginValidateMethod : public quillet::api::TableMethod<tagExhbLoginValidateParam>
{
  public:
    TExhbLoginValidateMethod();
};

// The branch code the session check and the exhibition pages send; always 0.
extern const int BranchCode;

// True when "loginvalidate" answered with code 0. LastResultCode = the reply's code, or
// -404505 when the round trip failed.
bool ExhbLoginValidate(int branchcode, const QByteArray &sessionid, const QByteArray &userid);

// Runs after a command has shown its own failure message; acts only on -903 and -5001 in
// LastResultCode, which afterwards holds the code of "loginvalidate". User-interface thread only.
void CheckSessionAndRelogin();
