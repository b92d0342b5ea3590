/*
 * Runs one group job, chosen by Command, on the record behind Param. Execute calls Dispatch, turns
 * any exception into a logged failure and signals completion through FireDone in every case.
 * Dispatch reads its input from Text, Flag or the typed Input and calls the group service. It
 * writes results to Output, Text, Flag or Success.
 */
#include "community/uThreadGroup.h"

#include "community/uGroupDialogs.h"
#include "core/Ulog.h"

#include <exception>

namespace
{

template <class T> T inputValue(const tagQucardParam &p)
{
    // An empty or differently typed Input yields a default T. A missing id list therefore becomes
    // empty, and its value(0) an empty string.
    const T *value = std::any_cast<T>(&p.Input);
    return value ? *value : T{};
}

template <class T> void putOutput(tagQucardParam &p, std::optional<T> value)
{
    // A call that brought nothing leaves Output as the caller set it.
    if (value)
        p.Output = std::move(*value);
}

} // namespace

TThreadGroup::TThreadGroup(bool CreateSuspended) : TThreadBaseP(CreateSuspended) {}

void TThreadGroup::Execute()
{
    try {
        Dispatch();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Except:") + QString::fromUtf8(e.what()));
        Failed();
    } catch (...) {
        WriteLog(QStringLiteral("Except:"));
        Failed();
    }
    // Completion is signalled both after normal work and after a caught exception.
    FireDone();
}

void TThreadGroup::Failed()
{
    // For a join, 0 would read as "joined".
    Success = Command == gcJoinGroup ? kJobFailedCode : 0;
}

void TThreadGroup::Dispatch()
{
    auto *p = static_cast<tagQucardParam *>(Param);
    // Without a record nothing runs, and Success keeps its value.
    if (!p)
        return;
    switch (Command) {
    case gcListGroups: {
        tagGroupListLoad load;
        load.Managed = EnumAdminGroup(QString(), 0, 0);
        load.Joined = EnumGroup(0, 0);
        // Applies stays empty unless Flag is exactly 1.
        if (p->Flag == 1)
            load.Applies = EnumApplyGroup(0, 0);
        p->Output = std::move(load);
        break;
    }
    case gcListMembers:
        putOutput(*p, EnumGroupMember(p->Text, 0, 0));
        break;
    case gcListAdminGroups:
        putOutput(*p, EnumAdminGroup(p->Text, 0, 0));
        break;
    case gcGetGroupInfo:
        putOutput(*p, GetGroupInfo(p->Text, 1));
        break;
    case gcInvite:
        Success = InviteJoinGroup(inputValue<QStringList>(*p), p->Text, QString());
        break;
    case gcExitGroup:
        Success = ExitGroup(p->Text);
        break;
    case gcRemoveMember: {
        const auto ids = inputValue<QStringList>(*p);
        Success = OutGroup(ids.value(0), ids.value(1));
        break;
    }
    case gcListContacts: {
        const auto ids = inputValue<QStringList>(*p);
        putOutput(*p, EnumGroupContact(ids.value(0), ids.value(1)));
        break;
    }
    case gcGetCompanyBaseInfo:
        putOutput(*p, GetCompanyBaseinfo(p->Text));
        break;
    case gcDownloadCard: {
        const auto ids = inputValue<QStringList>(*p);
        int cardType = 0;
        // Text is overwritten with the card text and Flag with the card type, which stays 0 if the
        // call leaves it unset.
        p->Text = DownCardGroup(cardType, ids.value(0), ids.value(1));
        p->Flag = cardType;
        break;
    }
    case gcAddContacts: {
        const QString groupId = p->Text;
        // Each card is added by its own call. Their results are ignored, and Success is not set.
        for (const QString &cardId : inputValue<QStringList>(*p))
            AddGroupContact(groupId, SignedInOrgId(), cardId);
        break;
    }
    case gcListMyContacts:
        putOutput(*p, EnumGroupContact(p->Text, SignedInOrgId()));
        break;
    case gcSearchGroups:
        putOutput(*p, SearchGroup(p->Text));
        break;
    case gcJoinGroup: {
        const auto request = inputValue<QStringList>(*p);
        // This is null when Output holds no QStringList, and it is passed on as it is.
        const QStringList *contacts = std::any_cast<QStringList>(&p->Output);
        Success = JointoGroup(request.value(0), request.value(1), contacts);
        break;
    }
    case gcListResources: {
        const auto r = inputValue<tagGroupEnumResourceParam>(*p);
        int total = 0;
        putOutput(*p, GroupEnumResource(total, r.id, r.restype, r.pageno, r.countperpage, r.like,
                                        r.isdepart, r.manager));
        // Flag is replaced by the total even when no list came back.
        p->Flag = total;
        break;
    }
    case gcGetResourceInfo:
        putOutput(*p, GroupGetResourceInfo(p->Text, p->Flag));
        break;
    case gcListDatumViews: {
        const auto r = inputValue<tagAuthDatumParam>(*p);
        // A nonzero Flag picks the department call; 0 picks the group call.
        putOutput(*p, p->Flag != 0
                          ? EnumDepartDatumView(r.datumid, r.id, r.flag, r.pageno, r.countperpage)
                          : EnumGroupDatumView(r.datumid, r.id, r.flag, r.pageno, r.countperpage));
        break;
    }
    case gcListDatumRights: {
        const auto r = inputValue<tagAuthDatumParam>(*p);
        putOutput(*p, p->Flag != 0
                          ? EnumDepartDatumRight(r.datumid, r.id, r.pageno, r.countperpage)
                          : Enumgroupdatumright(r.datumid, r.id, r.pageno, r.countperpage));
        break;
    }
    case gcDeleteResources: {
        const auto ids = inputValue<QStringList>(*p);
        Success = p->Flag != 0 ? Deldepartresource(ids) : Delgroupresource(ids);
        break;
    }
    default:
        break;
    }
}
