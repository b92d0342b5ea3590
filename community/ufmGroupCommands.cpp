// The commands of the group page's menus, pop-ups and image-labels.
#include "community/uGroupCommands.h"
#include "community/uGroupDialogs.h"
#include "community/ufmAddMember.h"
#include "community/ufmGroup.h"
#include "community/ufrmGroup2DQRCode.h"
#include "community/ufrmGroupCreate.h"
#include "community/ufrmGroupCreateCompany.h"
#include "community/ufrmGroupSearch.h"
#include "community/ufrmGroupcontact.h"
#include "community/ufrmMoveGrpMember.h"
#include "core/uMethodBase.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"
#include "shell/uShellLook.h"

#include <QTreeWidget>

namespace ui = quillet::ui;

namespace
{

constexpr int kInternalGroup = 100;

} // namespace

void TfmGroup::menu_refreshClick()
{
    LoadGroupTree(1);
}

void TfmGroup::menu_searchClick()
{
    TfrmGroupSearch dialog(this);
    dialog.exec();
}

// Unlike popmnu_subgroupClick, which passes the selected group's id, this opens the create dialog
// with an empty id. The tree reloads only when the dialog reports Created, so cancelling leaves
// the tree as it is.
void TfmGroup::menu_createClick()
{
    TfrmGroupCreate dialog(this, QString());
    dialog.exec();
    if (dialog.Created)
        ReloadTreeAfterChange();
}

// Uses the same dialog as menu_createClick, seeded with the selected group's id. With no group
// selected it returns before any dialog opens.
void TfmGroup::popmnu_subgroupClick()
{
    const tagEnumGroupParam *group = SelectedGroup();
    if (!group)
        return;
    TfrmGroupCreate dialog(this, group->groupid);
    dialog.exec();
    if (dialog.Created)
        ReloadTreeAfterChange();
}

void TfmGroup::menu_createCompanyClick()
{
    TfrmGroupCreateCompany dialog(this);
    dialog.exec();
    if (dialog.Created)
        ReloadTreeAfterChange();
}

// A non-null SelectedGroup is taken to mean SelectedNode is non-null, because node is dereferenced
// without its own check.
void TfmGroup::menu_groupInfoClick()
{
    TGroupTreeNode *node = SelectedNode();
    if (!SelectedGroup())
        return;
    tagQucardParam param;
    param.Text = node->Group()->groupid;
    // The job's return value is ignored. Only the presence of a tagEnumGroupParam in its output
    // decides whether EditGroupInfo gets fresh data or an empty optional.
    RunGroupJob(this, gcGetGroupInfo, param, kWaitLoading);
    std::optional<tagEnumGroupParam> fresh;
    if (auto *info = OutputOf<tagEnumGroupParam>(param))
        fresh = std::move(*info);
    EditGroupInfo(this, *node, std::move(fresh), *Members);
}

void TfmGroup::menu_inviteClick()
{
    // InviteIntoGroup receives the selected group, possibly null, and this callback. The callback
    // does the submitting with the group id and member ids it is handed.
    InviteIntoGroup(this, SelectedGroup(), [this](const QString &groupId, const QStringList &ids) {
        tagQucardParam param;
        param.Text = groupId;
        param.Input = ids;
        if (RunGroupJob(this, gcInvite, param, kWaitSubmitting)) {
            ui::messageBox(this, QStringLiteral("操作成功！"), kHintCaption);
        } else {
            // On failure the text comes from LastResultCode, and then the session check runs.
            ui::messageBox(this, ResultText(LastResultCode), kHintCaption);
            CheckSessionAndRelogin();
        }
        // The member list is refetched with force 1 after success and after failure alike.
        ListGroupMembers(1);
    });
}

void TfmGroup::menu_contactsClick()
{
    const tagEnumGroupParam *group = SelectedGroup();
    if (!group)
        return;
    bool changed = false;
    {
        // The dialog lives in its own block, so it is destroyed before the member list is rebuilt.
        // Only its Changed flag is kept past the block.
        TfrmGroupcontact dialog(this, group->groupname, group->groupid);
        dialog.exec();
        changed = dialog.Changed;
    }
    if (changed)
        ListGroupMembers(1);
}

void TfmGroup::menu_qrcodeClick()
{
    // The QR code is built from link text derived from the group id. With no selection nothing is
    // shown.
    if (const tagEnumGroupParam *group = SelectedGroup())
        ShowGroupQrCode(this, GroupQrLinkText(group->groupid));
}

void TfmGroup::menu_noticeClick()
{
    OpenResources(kResourceNotice);
}

void TfmGroup::popmnu_shareClick()
{
    OpenResources(kResourceShare);
}

void TfmGroup::menu_exitClick()
{
    const tagEnumGroupParam *group = SelectedGroup();
    // Only memlevel 0 may leave. Managers (memlevel 10 or more) and every other nonzero level
    // return without a message, which matches UpdateCommandStates disabling exit for managers.
    if (!group || group->memlevel != 0)
        return;
    // The group name sits inside the question, and any answer but Yes aborts before the job is
    // sent.
    if (ui::messageBox(
            this, QStringLiteral("您确定要退出[ ") + group->groupname + QStringLiteral(" ]吗？"),
            QStringLiteral("退群确认"), ui::MsgIcon::Question,
            ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes)
        return;
    tagQucardParam param;
    param.Text = group->groupid;
    // On failure ReportFailure handles the message and the tree is left untouched. Only a
    // successful exit reloads it.
    if (!RunGroupJob(this, gcExitGroup, param, kWaitSubmitting)) {
        ReportFailure(this);
        return;
    }
    ui::messageBox(this, QStringLiteral("退群成功！"), kHintCaption);
    ReloadTreeAfterChange();
}

void TfmGroup::menu_dissolveClick()
{
    ui::messageBox(this, QStringLiteral("尚不可解散群"), QString());
}

void TfmGroup::popmnu_exportClick()
{
    const TGroupTreeNode *node = SelectedNode();
    if (!node || !node->Group())
        return;
    const QString groupId = node->Group()->groupid;
    tagQucardParam param;
    param.Text = groupId;
    // The member list is always fetched fresh here, even when the group already holds a cached
    // list from ListGroupMembers.
    RunGroupJob(this, gcListMembers, param, kWaitLoading);
    CheckSessionAndRelogin();
    auto *members = OutputOf<TRecordList<tagEnumGroupMemberParam>>(param);
    // The export hook is optional. The fetched records are moved into it only when both the list
    // and the hook exist.
    if (members && GroupPageWindows().exportMembers)
        GroupPageWindows().exportMembers(this, std::move(*members), groupId);
}

void TfmGroup::popmnu_addMembersClick()
{
    const tagEnumGroupParam *group = SelectedGroup();
    // Only groups of type kInternalGroup get the add-member dialog. For any other type the command
    // does nothing.
    if (!group || group->grouptype != kInternalGroup)
        return;
    TfmAddMember dialog(this, group->groupid);
    dialog.exec();
}

void TfmGroup::popmnu_importMembersClick()
{
    // The import hook receives the selected group by non-const reference. With no group or no hook
    // set, nothing happens.
    if (tagEnumGroupParam *group = SelectedGroup(); group && GroupPageWindows().importMembers)
        GroupPageWindows().importMembers(this, *group);
}

void TfmGroup::popmnu_distributeClick()
{
    if (tagEnumGroupParam *group = SelectedGroup(); group && GroupPageWindows().distributeMembers)
        GroupPageWindows().distributeMembers(this, *group);
}

void TfmGroup::popmnu_removeMemberClick()
{
    // The member list is refetched only when RemoveCurrentMember reports that a member was
    // removed.
    if (Members->RemoveCurrentMember())
        ListGroupMembers(1);
}

void TfmGroup::popmnu_copyMemberClick()
{
    const TMemberListItem *item = AsMemberItem(Members->ListView1->currentItem());
    TGroupTreeNode *node = SelectedNode();
    const tagEnumGroupParam *group = SelectedGroup();
    // Only a member entry with data qualifies. Contacts, cards and department entries return at
    // once.
    if (!item || item->Data.kind != mkMember || !item->Data.data || !group)
        return;
    // The cast relies on every mkMember entry pointing at a tagEnumGroupMemberParam, as
    // ListGroupMembers inserts them.
    const QString memberId = static_cast<const tagEnumGroupMemberParam *>(item->Data.data)->id;
    // The top-level managed group that holds the selected one.
    TGroupTreeNode *top = node;
    // This climbs until the node's parent is RootManaged. For example, with C under B under A
    // under RootManaged, top goes C, B, A and stops. A parent that is not a group node gives null,
    // and the command returns.
    while (top && top->parent() != RootManaged)
        top = AsGroupNode(top->parent());
    if (!top || !top->Group())
        return;
    QString target;
    {
        TfrmMoveGrpMember picker(this, *top->Group());
        // Closing the picker any way but Accepted aborts the copy. The picker is destroyed at the
        // end of the block once the target id has been read.
        if (picker.exec() != QDialog::Accepted)
            return;
        target = picker.GetTargetGroupId();
    }
    // Picking the group the member is already in is refused with a warning and no job is sent.
    if (target == group->groupid) {
        ui::messageBox(this, QStringLiteral("所选群和之前所在群一样"), kHintCaption,
                       ui::MsgIcon::Warning);
        return;
    }
    const QStringList ids{memberId};
    bool copied = false;
    // The callback writes the result into copied by reference while the wait text is shown.
    runWithWaitText(this, kWaitSubmitting,
                    [&] { copied = MoveGroupMember(group->groupid, target, &ids); });
    if (!copied) {
        ReportFailure(this);
        return;
    }
    ui::messageBox(this, QStringLiteral("复制成功"), kHintCaption);
    // After success the whole tree reloads, not just the member list.
    ReloadTreeAfterChange();
}
