#pragma once
// The login job: runs the server-method object the caller put in Param (the login window's
// TLoginMethod) off the user-interface thread.
#include "core/uThreadBaseP.h"

class TThreadLogin : public TThreadBaseP
{
  public:
    explicit TThreadLogin(bool CreateSuspended = true) : TThreadBaseP(CreateSuspended) {}

  protected:
    // Success: the round trip brought back a reply; Result: then its code. A null Param reports
    // Success false and Result 0.
    void Execute() override;
};
