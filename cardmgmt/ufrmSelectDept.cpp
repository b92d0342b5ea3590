/*
 * A department tree picker. A 10 ms timer builds the tree with the organisation's record as the
 * only top node and loads its first level. Deeper levels are fetched when a node is first selected
 * or expanded, through FetchOnce. Each node is a TDeptNode that owns its tagDEPARTMENT, whose
 * loaded flag marks a fetch already done. Tree signals are blocked while nodes are added or
 * removed, so TreeView1Change never starts a fetch in the middle of a change. "添加部门" creates the
 * department on the service, gives it a sort value after its siblings, then inserts and selects
 * its node.
 */
#include "cardmgmt/ufrmSelectDept.h"

#include "cardmgmt/uCardTreeNode.h"
#include "cardmgmt/uDialogParts.h"
#include "cardmgmt/ufrmNewDept.h"
#include "core/uListRows.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/udm_com.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"
#include "shell/uShellLook.h"

#include <QFrame>
#include <QIcon>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui = quillet::ui;

namespace
{

// A node of the picker's tree; it owns its department record.
class TDeptNode : public QTreeWidgetItem
{
  public:
    // This distinct item type lets Department tell department nodes from other items before it
    // downcasts.
    static constexpr int Type = QTreeWidgetItem::UserType + 3;
    explicit TDeptNode(tagDEPARTMENT record)
        : QTreeWidgetItem(Type), department(std::make_unique<tagDEPARTMENT>(std::move(record)))
    {
        setText(0, department->departname);
        // A function-local static: the icon is loaded once and shared by all nodes.
        static const QIcon icon(QStringLiteral(":/cardpage/tree1.png"));
        setIcon(0, icon);
        ShowChildrenFetched(this, department->loaded);
    }
    std::unique_ptr<tagDEPARTMENT> department;
};

} // namespace

TfrmSelectDept::TfrmSelectDept(QWidget *owner) : TBaseForm(owner, 500, 474)
{
    setObjectName(QStringLiteral("frmSelectDept"));
    setWindowTitle(QStringLiteral("移动到"));
    const TDialogBands bands = AddBottomBar(Body(), QStringLiteral("Panel1"), 40);
    Panel1 = bands.bar;
    Panel1->setFont(yaHeiFont(13));

    auto *fill = new QVBoxLayout(bands.upper);
    fill->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(bands.upper);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    fill->addWidget(TreeView1);
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setFrameShape(QFrame::NoFrame);
    TreeView1->setIndentation(35);
    TreeView1->setIconSize(QSize(32, 32));
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FitRowsToFont(TreeView1);
    TreeView1->setMouseTracking(true); // hot tracking
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(15);
    TreeView1->setFont(tahoma);
    QPalette pal = TreeView1->palette();
    pal.setColor(QPalette::Base, Qt::white);
    // The selection shows also without the focus.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    TreeView1->setPalette(pal);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
    connect(TreeView1, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *node) { FetchOnce(node); });

    Button1 =
        AddButton(Panel1, QStringLiteral("Button1"), QStringLiteral("添加部门"), {10, 6, 88, 32});
    Button2 =
        AddButton(Panel1, QStringLiteral("Button2"), QStringLiteral("确定"), {296, 6, 88, 32});
    Button3 =
        AddButton(Panel1, QStringLiteral("Button3"), QStringLiteral("取消"), {398, 6, 88, 32});
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // 确定 accepts even with nothing selected. The caller then gets "" from GetSelectedDeptId.
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TfrmSelectDept::Timer1Timer);
    Timer1->start();
}

TfrmSelectDept::~TfrmSelectDept()
{
    // Freeing the nodes moves the current item; nothing may load then.
    TreeView1->disconnect(this);
}

tagDEPARTMENT *TfrmSelectDept::Department(const QTreeWidgetItem *node)
{
    // The type is checked before static_cast, so any other item, or null, gives null.
    return node && node->type() == TDeptNode::Type
               ? static_cast<const TDeptNode *>(node)->department.get()
               : nullptr;
}

QString TfrmSelectDept::GetSelectedDeptId() const
{
    const tagDEPARTMENT *d = Department(TreeView1->currentItem());
    return d ? d->departid : QString();
}

void TfrmSelectDept::Timer1Timer()
{
    Timer1->stop();
    BuildTree();
}

QTreeWidgetItem *TfrmSelectDept::AddNode(QTreeWidgetItem *parent, tagDEPARTMENT record)
{
    auto *node = new TDeptNode(std::move(record));
    // Blocking the signals keeps the insertion from reaching TreeView1Change and starting a fetch.
    const QSignalBlocker block(TreeView1);
    if (parent)
        parent->addChild(node);
    else
        TreeView1->addTopLevelItem(node);
    return node;
}

void TfrmSelectDept::BuildTree()
{
    {
        const QSignalBlocker block(TreeView1);
        // Clearing moves the current item. Without the blocker, that would run FetchOnce on nodes
        // that are being deleted.
        TreeView1->clear();
    }
    QTreeWidgetItem *root = AddNode(nullptr, OrganisationDepartment());
    LoadChildrenWithWait(root);
    // Selecting and expanding the root both reach FetchOnce, which returns for top-level item 0.
    // So the root is not fetched a second time.
    TreeView1->setCurrentItem(root);
    root->setExpanded(true); // the levels below are fetched when opened
}

void TfrmSelectDept::LoadChildrenWithWait(QTreeWidgetItem *node)
{
    runWithProgressText(this, QStringLiteral("正在加载，请稍候......"),
                        [&] { LoadChildren(node); });
    CheckSessionAndRelogin();
}

void TfrmSelectDept::LoadChildren(QTreeWidgetItem *node)
{
    const tagDEPARTMENT *parent = Department(node);
    if (!parent)
        return;
    {
        // The old children are deleted under the blocker. If the current node were among them, the
        // change of current item would otherwise start a fetch.
        const QSignalBlocker block(TreeView1);
        qDeleteAll(node->takeChildren());
    }
    auto list = DeptList(parent->departid);
    // The node is marked as fetched even when DeptList fails; it then simply has no children.
    ShowChildrenFetched(node, true);
    if (!list)
        return;
    for (tagDEPARTMENT &d : *list) {
        // Each child starts as not loaded, so its own level is fetched on its first selection or
        // expansion.
        d.loaded = false;
        AddNode(node, std::move(d));
    }
}

void TfrmSelectDept::TreeView1Change()
{
    FetchOnce(TreeView1->currentItem());
}

void TfrmSelectDept::FetchOnce(QTreeWidgetItem *node)
{
    tagDEPARTMENT *d = Department(node);
    // The fetch is skipped for a non-department, for the top node (already loaded by BuildTree),
    // for a node that has children, and for one already fetched.
    if (!d || node == TreeView1->topLevelItem(0) || node->childCount() > 0 || d->loaded)
        return;
    // loaded is set before loading. setExpanded below emits itemExpanded, which calls FetchOnce
    // again; that call now returns at once.
    d->loaded = true;
    LoadChildrenWithWait(node);
    node->setExpanded(true);
}

void TfrmSelectDept::Button1Click()
{
    QTreeWidgetItem *parent = TreeView1->currentItem();
    tagDEPARTMENT *parentDept = Department(parent);
    if (!parentDept)
        return;
    // The siblings are fetched first. Otherwise the new node would be the only child, FetchOnce
    // would skip the parent later, and the new sort value would ignore the siblings that already
    // exist.
    if (!parentDept->loaded) {
        parentDept->loaded = true;
        LoadChildrenWithWait(parent);
        parent->setExpanded(true);
    }
    TfrmNewDept dialog(this);
    dialog.exec();
    if (!dialog.Submitted)
        return;
    const QString name = dialog.DeptName();
    const QString desc = dialog.DeptDesc();
    QString newId;
    runWithWaitText(this, QStringLiteral("正在添加部门，请稍候......"),
                    [&] { newId = AddDept(parentDept->departid, name, desc); });
    // An empty id from AddDept counts as failure; nothing is added to the tree.
    if (newId.isEmpty()) {
        ui::messageBox(this, QStringLiteral("添加部门失败"), QStringLiteral("提示"),
                       ui::MsgIcon::Warning);
        CheckSessionAndRelogin();
        return;
    }
    DeptAdded = true;
    SaveLocalDepartment(parentDept->departid, newId, name); // logs its own failure
    tagDEPARTMENT record;
    record.departid = newId;
    record.departname = name;
    record.desc = desc;
    // After the last sibling, whatever the values before it.
    record.sort = 1;
    for (int i = 0; i < parent->childCount(); ++i)
        if (const tagDEPARTMENT *sibling = Department(parent->child(i)))
            record.sort = sibling->sort;
    // The value is the last department child's sort plus 100, or 101 with no children. Example:
    // siblings with sorts 100, 300, 200 give 300.
    record.sort += 100;
    // One line in the form "id=sort", for example newId followed by "=300".
    const QStringList lines{newId + u'=' + QString::number(record.sort)};
    bool sorted = false;
    runWithWaitText(this, QStringLiteral("正在提交，请稍候......"),
                    [&] { sorted = SortChargeDepart(parentDept->departid, lines); });
    // A failed sort submission only triggers the session check; the node is still added below.
    if (!sorted)
        CheckSessionAndRelogin();
    QTreeWidgetItem *node = AddNode(parent, std::move(record));
    // Selecting the new node runs TreeView1Change like any other selection.
    TreeView1->setCurrentItem(node);
}
