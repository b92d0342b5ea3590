/*
 * Lets the user pick a target group from a tree whose root is the caller's top group. FirstLoad
 * adds the root, loads its managed sub-groups and selects it with signals blocked, then expands
 * the tree. Each later selection loads that node's sub-groups once, so deeper levels appear only
 * as they are reached. GetTargetGroupId reads the group id stored on the current node, and Button1
 * accepts the dialog.
 */
#include "community/ufrmMoveGrpMember.h"

#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "community/ufmGroup.h"
#include "core/uListRows.h"
#include "core/ufrmWait.h"

#include <QPushButton>
#include <QTreeWidget>

namespace
{

constexpr int kGroupIdRole = Qt::UserRole;
// Only sub-groups whose memlevel is at least this value are offered.
constexpr int kManagerLevel = 10;

} // namespace

TfrmMoveGrpMember::TfrmMoveGrpMember(QWidget *owner, const tagEnumGroupParam &topGroup)
    : TBaseForm(owner, 541, 404), TopGroup(topGroup)
{
    setObjectName(QStringLiteral("frmMoveGrpMember"));
    setWindowTitle(QStringLiteral("选择目标群"));
    QWidget *body = Body();
    FillWithColor(body, clWhite);
    TreeView1 = new QTreeWidget(body);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setGeometry(10, 10, 521, 344);
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(35);
    TreeView1->setIconSize(QSize(32, 32));
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FitRowsToFont(TreeView1);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
    Button1 = PushButton(body, QStringLiteral("Button1"), QStringLiteral("确定"),
                         QRect(233, 366, 75, 27));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    LoadWhenFirstShown(this, [this] { FirstLoad(); });
}

TfrmMoveGrpMember::~TfrmMoveGrpMember() = default;

void TfrmMoveGrpMember::FirstLoad()
{
    auto *root = new QTreeWidgetItem({TopGroup.groupname});
    root->setData(0, kGroupIdRole, TopGroup.groupid);
    root->setIcon(0, GroupImage(giManagedRoot));
    {
        // Without the blocker, setCurrentItem would run TreeView1Change and, when the root has no
        // managed sub-groups, query the service a second time.
        const QSignalBlocker quiet(TreeView1);
        TreeView1->addTopLevelItem(root);
        LoadSubGroups(root);
        TreeView1->setCurrentItem(root);
    }
    TreeView1->expandAll();
}

void TfrmMoveGrpMember::LoadSubGroups(QTreeWidgetItem *node)
{
    // A node that already has children is not queried again; one whose load gave none stays
    // childless and is queried again on each selection.
    if (!node || node->childCount() > 0)
        return;
    std::optional<TRecordList<tagEnumGroupParam>> groups;
    runWithProgressText(this, kWaitLoading, [&] {
        groups = EnumAdminGroup(node->data(0, kGroupIdRole).toString(), 0, 0);
    });
    // A failed load leaves the node as it was, with no message.
    if (!groups)
        return;
    for (const tagEnumGroupParam &g : *groups)
        if (g.memlevel >= kManagerLevel) {
            auto *child = new QTreeWidgetItem(node, {g.groupname});
            child->setData(0, kGroupIdRole, g.groupid);
            child->setIcon(0, GroupImage(giManagedRoot));
        }
}

void TfrmMoveGrpMember::TreeView1Change()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node)
        return;
    LoadSubGroups(node);
    node->setExpanded(true);
}

QString TfrmMoveGrpMember::GetTargetGroupId() const
{
    const QTreeWidgetItem *node = TreeView1->currentItem();
    // FirstLoad selects the root, so after the first show this is normally the root's id or a
    // chosen sub-group's.
    return node ? node->data(0, kGroupIdRole).toString() : QString();
}
