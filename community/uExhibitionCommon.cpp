/*
 * Renews the exhibition login with the current transfer's session and the signed-in user. Also
 * creates an exhibition group and links it under one wait window.
 */
#include "community/uExhibitionCommon.h"

#include "api/uctrlExhibition.h"
#include "core/udm_com.h"
#include "core/udm_transfer.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"

void RevalidateExhibitionLogin()
{
    const TdmTransfer *transfer = CurrentTransfer();
    // A missing transfer or dm_com sends empty values; the call is not skipped.
    ExhbLoginValidate(BranchCode, transfer ? transfer->SessionCookie() : QByteArray(),
                      dm_com ? dm_com->UserInfo.UserId : QByteArray());
}

std::optional<QString> CreateExhibitionGroup(QWidget *owner, const QString &exhibitid,
                                             const QString &name, int kind, int memvisual)
{
    std::optional<tagCreateGroupParam> created;
    bool linked = false;
    runWithWaitText(owner, kWaitSubmitting, [&] {
        // Linking is tried only after a group was created, so linked stays false when creation
        // fails.
        created =
            CreateGroup(name, QString(), 3, 1, 1, QString(), kind, 0, memvisual, 1, QString());
        if (created)
            linked = AddzhanhuiGroup(exhibitid, created->groupid, kind);
    });
    if (!created) {
        ReportFailure(owner);
        return std::nullopt;
    }
    quillet::ui::messageBox(owner, QStringLiteral("创建成功"), kHintCaption);
    // The group stays; only the link is missing.
    if (!linked)
        quillet::ui::messageBox(owner, QStringLiteral("关联失败"), kHintCaption);
    return created->groupid;
}
