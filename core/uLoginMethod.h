#pragma once
// "login" on the main service: the account, the password and the client version out, the
// organisation's identity back (one tagLoginParam item). The silent re-login of the server-call
// core runs it too, which is why it lives beside the core.
#include "core/uLoginParam.h"
#include "core/uMethodTable.h"

#include <QString>
#include <optional>
#include <utility>

class TLoginMethod : public quillet::api::TableMethod<tagLoginParam>
{
  public:
    TLoginMethod();
};

// The pair of this run's successful login, which the silent re-login uses before the stored one
// (the stored password exists only when the user asked for it to be remembered).
void SetSessionLogin(const QString &aid, const QString &password);
void ClearSessionLogin();
// The pair of this run, when there is one.
std::optional<std::pair<QString, QString>> SessionLogin();
