/*
 * Runs two group commands. One invites the chosen cards into a group through a send supplied by
 * the caller. The other swaps a node's group record for one fetched anew before the settings
 * dialog opens.
 */
#include "community/uGroupCommands.h"

#include "cardmgmt/ufrmSelectCardUser.h"
#include "community/uGroupDialogs.h"
#include "community/uGroupMemberPanel.h"
#include "community/ufmGroup.h"
#include "community/ufrmGrInfoManage.h"

void InviteIntoGroup(
    QWidget *owner, const tagEnumGroupParam *group,
    const std::function<void(const QString &groupId, const QStringList &cardIds)> &invite)
{
    if (!group)
        return;
    const QString groupId = group->groupid;
    QStringList ids;
    {
        // The picker lives in its own block, so it is destroyed before invite runs.
        TfrmSelectCardUser picker(owner);
        if (picker.exec() != QDialog::Accepted)
            return;
        ids = picker.GetSelectedIds();
    }
    if (!ids.isEmpty())
        invite(groupId, ids);
}

void EditGroupInfo(QWidget *owner, TGroupTreeNode &node, std::optional<tagEnumGroupParam> fresh,
                   TGroupMemberPanel &members)
{
    tagEnumGroupParam *old = node.Group();
    if (!old)
        return;
    if (!fresh) {
        ReportFailure(owner);
        return;
    }
    auto group = std::make_unique<tagEnumGroupParam>(std::move(*fresh));
    // The member list shown points into the members, which move over with their records.
    group->loaded = old->loaded;
    // loaded and members are taken from the old record before SetGroup, while old still points at
    // the node's record.
    group->members = std::move(old->members);
    node.SetGroup(std::move(group));
    {
        TfrmGrInfoManage dialog(owner, *node.Group());
        dialog.exec();
    }
    node.setText(0, node.Group()->groupname);
    members.ShowCaption(*node.Group());
}
