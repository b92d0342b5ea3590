/*
 * Runs the method object in Param and reports its outcome through FireDone.
 */
#include "core/uThreadLogin.h"

#include "core/uMethodBase.h"

void TThreadLogin::Execute()
{
    if (auto *method = static_cast<TBaseMethod *>(Param)) {
        Success = method->Execute();
        if (Success)
            Result = method->GetCode();
    }
    FireDone();
}
