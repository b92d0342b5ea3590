/*
 * Lets the user pick staff cards and departments of the signed-in organisation and adds them to
 * the group GroupId. The left tree holds TDeptNode items, each owning its department record.
 * Selecting or expanding a node loads its child departments once, and selecting a node lists its
 * cards in lvDeptMembers. The add and remove buttons copy entries into lvMembers, keeping each
 * entry's id and type in item data. OK sends all entries in one AddGroupMember call.
 */
#include "community/ufmAddMember.h"

#include "api/uctrlCard.h"
#include "cardmgmt/uCardTreeNode.h"
#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "community/ufmGroup.h"
#include "core/uListRows.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

namespace ui = quillet::ui;

namespace
{

// These are item data roles of the chosen list: the card or department id, and its type, which is
// 0 for a card and 10 for a department.
constexpr int kIdRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;

// A tree node owning its department record.
class TDeptNode : public QTreeWidgetItem
{
  public:
    explicit TDeptNode(tagDEPARTMENT department) : Department(std::move(department))
    {
        // Nodes start with false; LoadChildDepartments passes true once the children are fetched.
        ShowChildrenFetched(this, false);
    }
    tagDEPARTMENT Department;
};

QTreeWidget *makeList(QWidget *parent, const QString &name, const QString &caption,
                      const QRect &geometry)
{
    QTreeWidget *list = ReportList(parent, name, {caption}, geometry);
    // Several chosen entries can be selected and removed together; adding uses only the current
    // item.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption, int top)
{
    // Every button made here sits in the middle column at x 514, sized 96 by 28; only the top
    // differs.
    return PushButton(parent, name, caption, QRect(514, top, 96, 28));
}

} // namespace

TfmAddMember::TfmAddMember(QWidget *owner, const QString &groupId)
    : TBaseForm(owner, 853, 462), GroupId(groupId)
{
    setObjectName(QStringLiteral("fmAddMember"));
    setWindowTitle(QStringLiteral("添加内部群成员"));
    QWidget *body = Body();
    FillWithColor(body, clWhite);

    btnAddDept = PushButton(body, QStringLiteral("btnAddDept"), QStringLiteral("添加部门"),
                            QRect(10, 8, 96, 28));
    TreeView1 = new QTreeWidget(body);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setGeometry(10, 44, 250, 408);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setIconSize(QSize(32, 32));
    FitRowsToFont(TreeView1);
    lvDeptMembers = makeList(body, QStringLiteral("lvDeptMembers"), QStringLiteral("部门成员"),
                             QRect(270, 10, 234, 442));
    btnAdd = makeButton(body, QStringLiteral("btnAdd"), QStringLiteral("添加>"), 110);
    btnAddAll = makeButton(body, QStringLiteral("btnAddAll"), QStringLiteral("全部添加>>"), 150);
    btnRemove = makeButton(body, QStringLiteral("btnRemove"), QStringLiteral("< 移除"), 210);
    btnRemoveAll =
        makeButton(body, QStringLiteral("btnRemoveAll"), QStringLiteral("<<全部移除"), 250);
    btnOk = makeButton(body, QStringLiteral("btnOk"), QStringLiteral("确定"), 410);
    lvMembers = makeList(body, QStringLiteral("lvMembers"), QStringLiteral("添加成员"),
                         QRect(620, 10, 223, 442));

    connect(btnAddDept, &QPushButton::clicked, this, [this] { btnAddDeptClick(); });
    // Double-clicking a department adds the current one, as the 添加部门 button does.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { btnAddDeptClick(); });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
    // A department opened by its arrow before it was selected: its children are fetched.
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
        // The loaded flag stops a node that was already fetched from being fetched again each time
        // it opens.
        if (const tagDEPARTMENT *dept = Department(node); dept && !dept->loaded)
            LoadChildDepartments(node);
    });
    connect(lvDeptMembers, &QTreeWidget::itemDoubleClicked, this, [this] { btnAddClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnAddAll, &QPushButton::clicked, this, [this] { btnAddAllClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] { btnRemoveAllClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });

    LoadWhenFirstShown(this, [this] { FirstLoad(); });
}

TfmAddMember::~TfmAddMember() = default;

tagDEPARTMENT *TfmAddMember::Department(QTreeWidgetItem *node) const
{
    // Only TDeptNode items carry a record; any other item, or null, gives null.
    auto *dept = dynamic_cast<TDeptNode *>(node);
    return dept ? &dept->Department : nullptr;
}

void TfmAddMember::FirstLoad()
{
    TreeView1->clear();
    tagDEPARTMENT root;
    root.departid = SignedInOrgId();
    root.departname = SignedInOrgName();
    auto *node = new TDeptNode(std::move(root));
    node->setText(0, SignedInOrgName());
    node->setIcon(0, GroupImage(giDepartment));
    {
        // Signals are blocked so that adding and selecting the root does not run TreeView1Change.
        // The root's departments and cards are loaded directly below instead.
        const QSignalBlocker quiet(TreeView1);
        TreeView1->addTopLevelItem(node);
    }
    LoadChildDepartments(node);
    ShowDepartmentCards(node);
    {
        const QSignalBlocker quiet(TreeView1);
        TreeView1->setCurrentItem(node);
    }
    node->setExpanded(true); // the levels below are fetched when opened
}

void TfmAddMember::LoadChildDepartments(QTreeWidgetItem *node)
{
    tagDEPARTMENT *dept = Department(node);
    // A node that already has children is left alone, so selecting a node fetches again only while
    // it has none.
    if (!dept || node->childCount() > 0)
        return;
    std::optional<TRecordList<tagDEPARTMENT>> children;
    runWithProgressText(this, kWaitLoading, [&] { children = DeptList(dept->departid); });
    // The node is marked loaded even when the fetch brought nothing. Expanding it does not retry,
    // but selecting it still does, through the child count check.
    dept->loaded = true;
    ShowChildrenFetched(node, true);
    if (!children)
        return;
    for (tagDEPARTMENT &child : *children) {
        child.loaded = false;
        // The name is read before the record is moved into the node.
        const QString name = child.departname;
        auto *item = new TDeptNode(std::move(child));
        item->setText(0, name);
        item->setIcon(0, GroupImage(giDepartment));
        node->addChild(item);
    }
}

void TfmAddMember::ShowDepartmentCards(QTreeWidgetItem *node)
{
    tagDEPARTMENT *dept = Department(node);
    if (!dept)
        return;
    // Cards are kept on the record, so each department is fetched once. A fetch that brought
    // nothing is tried again the next time the department is shown.
    if (!dept->cards)
        runWithProgressText(this, kWaitLoading,
                            [&] { dept->cards = CardService(dept->departid, 0); });
    lvDeptMembers->clear();
    if (!dept->cards)
        return;
    // Only cards with status 0 are listed.
    for (const tagCARDINFO &card : *dept->cards)
        if (card.status == 0) {
            auto *item = new QTreeWidgetItem(lvDeptMembers, {card.name});
            item->setData(0, kIdRole, card.cardid);
        }
}

void TfmAddMember::TreeView1Change()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    // This check also covers the case of no current item, such as after the tree is cleared.
    if (!Department(node))
        return;
    LoadChildDepartments(node);
    ShowDepartmentCards(node);
    node->setExpanded(true);
}

bool TfmAddMember::IsChosen(const QString &id) const
{
    // Cards and departments are matched by id alone, in one list.
    for (int i = 0; i < lvMembers->topLevelItemCount(); ++i)
        if (lvMembers->topLevelItem(i)->data(0, kIdRole).toString() == id)
            return true;
    return false;
}

void TfmAddMember::Choose(const QString &id, int type, const QString &caption)
{
    auto *item = new QTreeWidgetItem(lvMembers, {caption});
    item->setData(0, kIdRole, id);
    item->setData(0, kTypeRole, type);
}

void TfmAddMember::btnAddClick()
{
    QTreeWidgetItem *card = lvDeptMembers->currentItem();
    // Under extended selection, a Ctrl-click can leave the current item unselected; in that case
    // nothing is added.
    if (!card || !card->isSelected())
        return;
    const QString id = card->data(0, kIdRole).toString();
    if (IsChosen(id)) {
        ui::messageBox(this, QStringLiteral("列表中已存在"), kHintCaption);
        return;
    }
    Choose(id, 0, card->text(0));
}

void TfmAddMember::btnAddDeptClick()
{
    const tagDEPARTMENT *dept = Department(TreeView1->currentItem());
    if (!dept)
        return;
    if (IsChosen(dept->departid)) {
        ui::messageBox(this, QStringLiteral("列表中已存在"), kHintCaption);
        return;
    }
    Choose(dept->departid, 10, dept->departname);
}

void TfmAddMember::btnAddAllClick()
{
    for (int i = 0; i < lvDeptMembers->topLevelItemCount(); ++i) {
        QTreeWidgetItem *card = lvDeptMembers->topLevelItem(i);
        const QString id = card->data(0, kIdRole).toString();
        // Entries already chosen are skipped without the message that the single add shows.
        if (!IsChosen(id))
            Choose(id, 0, card->text(0));
    }
}

void TfmAddMember::btnRemoveClick()
{
    // Deleting an item also removes it from its list.
    qDeleteAll(lvMembers->selectedItems());
}

void TfmAddMember::btnRemoveAllClick()
{
    lvMembers->clear();
}

std::vector<tagAddGroupMemberIdsParam> TfmAddMember::ChosenMembers() const
{
    std::vector<tagAddGroupMemberIdsParam> ids;
    for (int i = 0; i < lvMembers->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvMembers->topLevelItem(i);
        ids.push_back({item->data(0, kIdRole).toString(), item->data(0, kTypeRole).toInt()});
    }
    return ids;
}

void TfmAddMember::btnOkClick()
{
    const std::vector<tagAddGroupMemberIdsParam> ids = ChosenMembers();
    // With nothing chosen, OK does nothing and the form stays open.
    if (ids.empty())
        return;
    bool added = false;
    runWithWaitText(this, kWaitSubmitting,
                    [&] { added = AddGroupMember(QString(), GroupId, ids); });
    if (added) {
        ui::messageBox(this, QStringLiteral("操作成功"), kHintCaption);
        accept();
        return;
    }
    // On failure the form stays open and keeps its chosen entries.
    ui::messageBox(this, QStringLiteral("操作失败"), kHintCaption);
    CheckSessionAndRelogin();
}
