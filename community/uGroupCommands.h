#pragma once
// Group commands that the group page and an exhibition's group window both offer, apart from how
// each window reaches the service.
#include "api/uctrlGroup.h"

#include <QStringList>
#include <functional>
#include <optional>

class QWidget;
class TGroupMemberPanel;
class TGroupTreeNode;

// "邀请加入": the cards chosen in the card chooser go to `invite` with the group's id; nothing
// happens without a group, when the chooser is cancelled or when no card was chosen.
void InviteIntoGroup(
    QWidget *owner, const tagEnumGroupParam *group,
    const std::function<void(const QString &groupId, const QStringList &cardIds)> &invite);

// "群设置" with the group's record as fetched anew: the record replaces the node's (the members
// listed move over with it), the settings dialog edits it, then the node and the member caption
// take its name. Without a record the failure is reported and nothing changes.
void EditGroupInfo(QWidget *owner, TGroupTreeNode &node, std::optional<tagEnumGroupParam> fresh,
                   TGroupMemberPanel &members);
