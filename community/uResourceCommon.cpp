#include "community/uResourceCommon.h"

#include "core/Uutil.h"

#include <QDateTime>
#include <algorithm>

tagResourceOwner tagResourceOwner::Of(const tagDEPARTMENT &department)
{
    tagResourceOwner o;
    o.Scope = kScopeDepartment;
    o.Id = department.departid;
    o.Name = department.departname;
    o.Level = 10;
    o.Department = &department;
    return o;
}

tagResourceOwner tagResourceOwner::Of(const tagEnumGroupParam &group)
{
    tagResourceOwner o;
    o.Scope = kScopeGroup;
    o.Id = group.groupid;
    o.Name = group.groupname;
    o.Level = group.memlevel;
    o.Group = &group;
    return o;
}

QString ResourceKindText(int kind)
{
    return kind == kResourceNotice ? QStringLiteral("公告") : QStringLiteral("共享");
}

QString RecipientsCaption(int kind)
{
    return kind == kResourceNotice ? QStringLiteral("编辑公告接收者")
                                   : QStringLiteral("编辑共享接收者");
}

int ResourcePageCount(int total)
{
    return total < kResourcePageSize ? 1 : DivRoundUp(total, kResourcePageSize);
}

QString ResourceTimeText(qint64 ms)
{
    const qint64 local = ms / 1000 - static_cast<qint64>(GetTimeZoneBias()) * 60;
    return QDateTime::fromSecsSinceEpoch(local, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString AttachmentSaveFilter(const QString &fileName)
{
    const QString all = QStringLiteral("所有文件|*.*");
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return all;
    const QString ext = fileName.mid(dot); // with its dot
    return ext.mid(1, 3) + QStringLiteral("|*") + ext + u'|' + all;
}

namespace
{

bool names(const TAuthDatumIds &list, const tagAuthDatumIdsParam &entry)
{
    return std::any_of(list.begin(), list.end(), [&](const tagAuthDatumIdsParam &e) {
        return e.id == entry.id && e.subid == entry.subid;
    });
}

} // namespace

tagRightsChange RightsDifference(const TAuthDatumIds *current, const TAuthDatumIds &chosen)
{
    static const TAuthDatumIds none;
    const TAuthDatumIds &now = current ? *current : none;
    tagRightsChange change;
    for (const tagAuthDatumIdsParam &e : now)
        if (!names(chosen, e))
            change.Revoke.push_back(e);
    for (const tagAuthDatumIdsParam &e : chosen)
        if (!names(now, e))
            change.Grant.push_back(e);
    return change;
}
