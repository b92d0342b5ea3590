#pragma once
// "选择目标群": picks a group among a managed group and its managed sub-groups, which load as
// they are selected.
#include "api/uctrlGroup.h"
#include "core/uformBase.h"

#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmMoveGrpMember : public TBaseForm
{
    Q_OBJECT
  public:
    // The top group stays the caller's.
    TfrmMoveGrpMember(QWidget *owner, const tagEnumGroupParam &topGroup);
    ~TfrmMoveGrpMember() override;

    void FirstLoad();
    // The managed sub-groups of a node that has none yet.
    void LoadSubGroups(QTreeWidgetItem *node);
    void TreeView1Change();
    // The selected node's group id; "" when none is selected.
    QString GetTargetGroupId() const;

    const tagEnumGroupParam &TopGroup;

    QTreeWidget *TreeView1 = nullptr;
    QPushButton *Button1 = nullptr; // 确定
};
