/*
 * Runs the one template command held in Command, with Param cast to the type that command expects.
 * A null Param or an unknown command does nothing, and FireDone is reached on every path.
 */
#include "cardmgmt/uThreadGetMyTemps.h"

#include <QStringList>

TThreadGetMyTemps::TThreadGetMyTemps(bool CreateSuspended) : TThreadBaseP(CreateSuspended) {}

void TThreadGetMyTemps::Execute()
{
    if (Param) {
        switch (Command) {
        case tcListTemplates:
            static_cast<TTemplateListParam *>(Param)->push_back(MouldService());
            break;
        case tcDownloadTemplate: {
            auto *mould = static_cast<tagMould *>(Param);
            mould->tempdata = Tempate(mould->tempid);
            break;
        }
        case tcAddTemplate: {
            auto *lines = static_cast<QStringList *>(Param);
            // A short list gives empty strings here. The new id is appended after the caller's
            // lines.
            lines->append(TempateAdd(lines->value(0), lines->value(1)));
            break;
        }
        case tcDeleteTemplate:
            Success = TempateDel(static_cast<tagMould *>(Param)->tempid);
            break;
        default:
            break;
        }
    }
    FireDone();
}
