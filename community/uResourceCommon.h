#pragma once
// What the notices and shares windows share: the department or group they act for, the kind
// texts, paging, the attachment size limit, the save dialog's filter for an attachment (its
// file name comes from PlainFileName), and the rights changes that turn one recipient list into
// another.
#include "api/uctrlDepart.h"
#include "api/uctrlGroup.h"
#include "core/uFileNames.h"

#include <QByteArray>
#include <QString>

inline constexpr int kScopeGroup = 0;
inline constexpr int kScopeDepartment = 1;
inline constexpr int kResourcePageSize = 12;
// One attachment may be at most 30 MB.
inline constexpr qint64 kMaxAttachmentBytes = 31457280;
// "from" of the detail request: 2 a group's resource, 3 a department's.
inline int ResourceFrom(int scope)
{
    return scope + 2;
}

// The department or group whose notices and shares a window shows. Made from the opener's
// record, which the window does not own and which must outlive it.
struct tagResourceOwner {
    int Scope = kScopeDepartment;
    QString Id;     // departid or groupid
    QString Name;   // departname or groupname
    int Level = 10; // 0 an ordinary member; a department is always managed
    const tagDEPARTMENT *Department = nullptr;
    const tagEnumGroupParam *Group = nullptr;

    static tagResourceOwner Of(const tagDEPARTMENT &department);
    static tagResourceOwner Of(const tagEnumGroupParam &group);
};

// "公告" for notices, "共享" for shares.
QString ResourceKindText(int kind);
// "编辑公告接收者" or "编辑共享接收者".
QString RecipientsCaption(int kind);

// Pages of twelve for a total: at least 1.
int ResourcePageCount(int total);

// A server time as local "yyyy-mm-dd HH:MM:SS", whole seconds, the zone's standard offset.
QString ResourceTimeText(qint64 ms);

// The save dialog's filter for an attachment: "doc|*.docx|所有文件|*.*" for "a.docx", only
// "所有文件|*.*" without an extension.
QString AttachmentSaveFilter(const QString &fileName);

// The entries to revoke (current ones no chosen entry names by id and subid) and to grant
// (chosen ones no current entry names), each in the order of its list.
struct tagRightsChange {
    TAuthDatumIds Revoke;
    TAuthDatumIds Grant;
};
tagRightsChange RightsDifference(const TAuthDatumIds *current, const TAuthDatumIds &chosen);
