/*
 * Builds the group page's frame and loads its tree. The tree has a managed root and a joined root;
 * each holds group nodes that own their records, and a managed group's sub-groups are fetched when
 * that group is selected. Server work goes through RunGroupJob, and its output is read back from
 * the same parameter with OutputOf. The member panel reaches the server only through the callbacks
 * MemberCalls builds. Rebuilds of the tree run with the tree's signals blocked and end by
 * selecting the managed root, which drives TreeView1Change. Timer3 defers the first load past
 * construction, and Timer2 defers the join-request dialog past that load.
 */
#include "community/ufmGroup.h"

#include "cardmgmt/uImageLabel.h"
#include "cardmgmt/uPageLook.h"
#include "community/uGroupDialogs.h"
#include "community/ufrmGroupResource.h"
#include "community/ufrmGroupjoindeal.h"
#include "core/uColor.h"
#include "core/uLook.h"
#include "core/uMethodBase.h"
#include "core/uUiServices.h"
#include "shell/uSessionCheck.h"
#include "shell/uShellLook.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui = quillet::ui;

namespace
{

constexpr TColor kBarColor = kCommandBarColor;
constexpr TColor kTreeColor = kPaneGreyColor;
// The LastResultCode value that LoadGroupTree treats as a timed-out session when it explains an
// empty tree.
constexpr int kSessionTimedOut = -903;
// A memlevel at or above this value makes a group's sub-groups loadable.
constexpr int kManagerLevel = 10;
// A grouptype that is never listed under the managed groups, and whose sub-groups are never
// fetched.
constexpr int kInternalGroup = 100;

// A function-local static, built on first use and shared by every TfmGroup.
TGroupPageWindows &pageWindows()
{
    static TGroupPageWindows windows;
    return windows;
}

// The timer is returned unstarted. Each one fires once, 10 ms after start(), and is owned by the
// page.
QTimer *oneShot(QObject *owner, const char *name)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(10);
    timer->setSingleShot(true);
    return timer;
}

// Runs the job behind the page's wait dialog; what it put out when that is a T.
template <class T> std::optional<T> jobOutput(TfmGroup *page, int command, tagQucardParam param)
{
    RunGroupJob(page, command, param, kWaitLoading);
    // When the job put out no value of type T, the caller gets nullopt, the same as a failure.
    if (T *out = OutputOf<T>(param))
        return std::move(*out);
    return std::nullopt;
}

} // namespace

void SetGroupPageWindows(TGroupPageWindows windows)
{
    // Replaces all callbacks at once, so any field left empty in the argument clears the one set
    // before.
    pageWindows() = std::move(windows);
}

const TGroupPageWindows &GroupPageWindows()
{
    return pageWindows();
}

// --- nodes -----------------------------------------------------------------------------------

TGroupTreeNode::TGroupTreeNode(const QString &text, int imageIndex)
    : QTreeWidgetItem(Type), imageIndex_(imageIndex)
{
    setText(0, text);
    setIcon(0, GroupImage(imageIndex));
}

// The delegating constructor reads groupname before the record is moved in, so group must not be
// null.
TGroupTreeNode::TGroupTreeNode(std::unique_ptr<tagEnumGroupParam> group, int imageIndex)
    : TGroupTreeNode(group->groupname, imageIndex)
{
    group_ = std::move(group);
}

TGroupTreeNode::~TGroupTreeNode() = default;

void TGroupTreeNode::SetGroup(std::unique_ptr<tagEnumGroupParam> group)
{
    group_ = std::move(group);
}

TGroupTreeNode *AsGroupNode(QTreeWidgetItem *item)
{
    // Returns null for a null item or an item of another type, so the static_cast only ever sees a
    // TGroupTreeNode.
    return item && item->type() == TGroupTreeNode::Type ? static_cast<TGroupTreeNode *>(item)
                                                        : nullptr;
}

// --- frame -------------------------------------------------------------------------------------

TfmGroup::TfmGroup(QWidget *owner) : TfmBaseP(owner)
{
    setObjectName(QStringLiteral("TfmGroup"));
    resize(1052, 641);
    setFont(yaHeiFont(13));
    // The frame must exist before the menus and the image-button bindings, because those refer to
    // its controls.
    BuildFrame();
    BuildMenus();
    BindImageButton(Members->Image12, 1);
    BindImageButton(Image10, 2);

    Timer1 = oneShot(this, "Timer1"); // nothing handles it
    Timer2 = oneShot(this, "Timer2");
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    Timer3 = oneShot(this, "Timer3");
    connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
    // The first full load runs from the event loop with withApplies 1, after the constructor has
    // returned.
    Timer3->start();
}

TfmGroup::~TfmGroup()
{
    // The entries point into the tree's records.
    Members->Clear();
}

void TfmGroup::BuildFrame()
{
    FillWithColor(this, clWhite);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Panel_left = PagePanel(this, "Panel_left", kTreeColor);
    // The left column keeps 300 px. The right side takes all the remaining width because of its
    // stretch of 1.
    Panel_left->setFixedWidth(300);
    outer->addWidget(Panel_left);
    BuildLeft(Panel_left);
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("PanelRight"));
    outer->addWidget(right, 1);
    BuildRight(right);
}

TImageLabel *TfmGroup::MakeLabel(QWidget *parent, const char *name, const QString &caption,
                                 int width, void (TfmGroup::*handler)())
{
    auto *label = new TImageLabel(parent, caption, "IDB_PNG_TEMPLATE_BTNON",
                                  "IDB_PNG_TEMPLATE_BTNDEF", "IDB_PNG_TEMPLATE_BTNDOWN");
    label->setObjectName(QString::fromLatin1(name));
    label->setScaledContents(true);
    label->setFixedSize(width, 24);
    // A click calls the given member function on the page. The three image names are the label's
    // states.
    label->OnClick = [this, handler](TImage *) { (this->*handler)(); };
    return label;
}

void TfmGroup::BuildLeft(QWidget *parent)
{
    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Panel3 = PagePanel(parent, "Panel3", kBarColor);
    Panel3->setFixedHeight(41);
    column->addWidget(Panel3);
    auto *bar = new QHBoxLayout(Panel3);
    bar->setContentsMargins(24, 0, 24, 0);
    bar->setSpacing(20);
    lblSearch = MakeLabel(Panel3, "lblSearch", QStringLiteral("查找加入群"), 100,
                          &TfmGroup::menu_searchClick);
    lblCreate =
        MakeLabel(Panel3, "lblCreate", QStringLiteral("创建群"), 100, &TfmGroup::menu_createClick);
    bar->addWidget(lblSearch);
    bar->addWidget(lblCreate);
    bar->addStretch(1);

    // The popup's entries are set for the current node before the menu opens.
    TreeView1 = MakePageTree(parent, kTreeColor, 14, [this](const QPoint &global) {
        PopupMenu1Popup();
        PopupMenu1->popup(global);
    });
    column->addWidget(TreeView1, 1);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
}

void TfmGroup::BuildRight(QWidget *parent)
{
    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Panel2 = PagePanel(parent, "Panel2", kBarColor);
    Panel2->setFixedHeight(41);
    column->addWidget(Panel2);
    auto *bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(6);
    // Left to right as the states leave them shown; hidden ones take no room.
    lblNotice =
        MakeLabel(Panel2, "lblNotice", QStringLiteral("公　告"), 68, &TfmGroup::menu_noticeClick);
    lblShare =
        MakeLabel(Panel2, "lblShare", QStringLiteral("共　享"), 68, &TfmGroup::popmnu_shareClick);
    lblInvite = MakeLabel(Panel2, "lblInvite", QStringLiteral("邀请加入群"), 80,
                          &TfmGroup::menu_inviteClick);
    lblSettings = MakeLabel(Panel2, "lblSettings", QStringLiteral("群设置"), 68,
                            &TfmGroup::menu_groupInfoClick);
    lblQrCode =
        MakeLabel(Panel2, "lblQrCode", QStringLiteral("群二维码"), 68, &TfmGroup::menu_qrcodeClick);
    lblContacts = MakeLabel(Panel2, "lblContacts", QStringLiteral("群联系人"), 68,
                            &TfmGroup::menu_contactsClick);
    lblExit = MakeLabel(Panel2, "lblExit", QStringLiteral("退出群"), 68, &TfmGroup::menu_exitClick);
    for (TImageLabel *label :
         {lblNotice, lblShare, lblInvite, lblSettings, lblQrCode, lblContacts, lblExit}) {
        bar->addWidget(label);
        // Every label starts hidden; being in the layout while hidden takes no space.
        label->hide();
    }
    bar->addStretch(1);
    Image10 = new TImage(Panel2);
    Image10->setObjectName(QStringLiteral("Image10"));
    Image10->setToolTip(QStringLiteral("刷新"));
    Image10->setCursor(Qt::PointingHandCursor);
    Image10->OnClick = [this](TImage *) { menu_refreshClick(); };
    bar->addWidget(Image10);

    Members = new TGroupMemberPanel(parent, TMemberPanelLook::Page,
                                    TOwnMemberCheck::OrganisationOnly, MemberCalls());
    Members->setObjectName(QStringLiteral("Panel4"));
    column->addWidget(Members, 1);
    connect(Members, &TGroupMemberPanel::contextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu2Popup();
        // After PopupMenu2Popup has set the entries for the clicked row, the menu opens only when
        // at least one of its two entries is visible.
        if (popmnu_removeMember->isVisible() || popmnu_copyMember->isVisible())
            PopupMenu2->popup(at);
    });
}

TMemberPanelCalls TfmGroup::MemberCalls()
{
    TMemberPanelCalls calls;
    // The group id travels in Text. The other callbacks pass several ids in Input, in the order
    // shown.
    calls.listMembers = [this](const QString &groupId) {
        tagQucardParam param;
        param.Text = groupId;
        return jobOutput<TRecordList<tagEnumGroupMemberParam>>(this, gcListMembers, param);
    };
    calls.listContacts = [this](const QString &groupId, const QString &organisationId) {
        tagQucardParam param;
        param.Input = QStringList{groupId, organisationId};
        return jobOutput<TRecordList<tagEnumGroupContactParam>>(this, gcListContacts, param);
    };
    calls.downloadCard = [this](const QString &cardId, const QString &info, int &cardType) {
        tagQucardParam param;
        param.Input = QStringList{cardId, info};
        RunGroupJob(this, gcDownloadCard, param, kWaitLoading);
        // The job reports the card type in Flag and the card in Text.
        cardType = param.Flag;
        return param.Text;
    };
    calls.companyInfo = [this](const QString &organisationId) {
        tagQucardParam param;
        param.Text = organisationId;
        return jobOutput<tagGetCompanyBaseinfoParam>(this, gcGetCompanyBaseInfo, param);
    };
    calls.removeMember = [this](const QString &groupId, const QString &memberId) {
        tagQucardParam param;
        param.Input = QStringList{groupId, memberId};
        // A nonzero result from RunGroupJob counts as success. Removal uses the submitting wait
        // text instead of the loading one.
        return RunGroupJob(this, gcRemoveMember, param, kWaitSubmitting) != 0;
    };
    return calls;
}

// --- tree --------------------------------------------------------------------------------------

TGroupTreeNode *TfmGroup::SelectedNode() const
{
    return AsGroupNode(TreeView1->currentItem());
}

tagEnumGroupParam *TfmGroup::SelectedGroup() const
{
    const TGroupTreeNode *node = SelectedNode();
    // The joined root has no record, so Group() is already null for it. The managed root is
    // excluded by its image.
    return node && node->ImageIndex() != giManagedRoot ? node->Group() : nullptr;
}

void TfmGroup::Timer3Timer()
{
    // FillNode only appends, so the list is emptied before the load refills it.
    GroupsWithoutContacts.clear();
    LoadGroupTree(1);
    if (!GroupsWithoutContacts.empty())
        Timer1->start();
}

void TfmGroup::Timer2Timer()
{
    // Returns when the last load brought no join requests or was made without them.
    if (!PendingApplies)
        return;
    TfrmGroupjoindeal dialog(this, *PendingApplies);
    dialog.exec();
}

void TfmGroup::LoadGroupTree(int withApplies)
{
    TreeView1->setFocus();
    // The entries point into the records of the nodes about to go.
    Members->Clear();
    {
        // Blocking signals keeps clear() and the new roots from running TreeView1Change against a
        // tree that is half built.
        const QSignalBlocker quiet(TreeView1);
        TreeView1->clear();
        RootManaged = new TGroupTreeNode(QStringLiteral("管理的群"), giManagedRoot);
        RootJoined = new TGroupTreeNode(QStringLiteral("加入的群"), giJoinedRoot);
        TreeView1->addTopLevelItem(RootManaged);
        TreeView1->addTopLevelItem(RootJoined);
    }
    tagQucardParam param;
    // Asks the job to include the pending join requests when this is 1.
    param.Flag = withApplies;
    RunGroupJob(this, gcListGroups, param, kWaitLoading);
    tagGroupListLoad load;
    // If the job put out nothing, load keeps its default, both lists are empty and none below is
    // true.
    if (auto *loaded = OutputOf<tagGroupListLoad>(param))
        load = std::move(*loaded);
    // With withApplies 0, the requests from the previous full load are kept.
    if (withApplies == 1)
        PendingApplies = std::move(load.Applies);
    const bool none = !load.Managed && !load.Joined;
    {
        const QSignalBlocker quiet(TreeView1);
        FillNode(RootManaged, std::move(load.Managed), giManagedGroup);
        FillNode(RootJoined, std::move(load.Joined), giJoinedGroup);
    }
    if (withApplies == 1 && PendingApplies)
        Timer2->start();
    if (none)
        ui::messageBox(this,
                       LastResultCode == kSessionTimedOut ? ResultText(kSessionTimedOut)
                                                          : QStringLiteral("尚未加入或创建任何群"),
                       kHintCaption);
    CheckSessionAndRelogin();
    // This is outside the blockers, so the change handler runs and the member panel shows the
    // managed root's empty state.
    TreeView1->setCurrentItem(RootManaged);
    TreeView1->expandAll();
    TreeView1->scrollToTop();
}

void TfmGroup::FillNode(QTreeWidgetItem *node, std::optional<TRecordList<tagEnumGroupParam>> list,
                        int kind)
{
    // Deletes the old child nodes together with their records.
    qDeleteAll(node->takeChildren());
    if (!list)
        return;
    for (tagEnumGroupParam &group : *list) {
        if (kind == giJoinedGroup && group.memlevel != 0)
            continue; // listed under the managed groups
        if (kind == giManagedGroup && group.grouptype == kInternalGroup)
            continue;
        // The copy is taken before the record is moved into its node below.
        if (group.contactcount == 0)
            GroupsWithoutContacts.push_back(group);
        node->addChild(
            new TGroupTreeNode(std::make_unique<tagEnumGroupParam>(std::move(group)), kind));
    }
}

void TfmGroup::LoadSubGroups()
{
    TGroupTreeNode *node = SelectedNode();
    // Roots are skipped because they have no parent, and nodes without a record are skipped as
    // well.
    if (!node || !node->parent() || !node->Group())
        return;
    const tagEnumGroupParam &group = *node->Group();
    // For example, memlevel 5 returns here. Memlevel 10, loaded 0 and a grouptype other than 100
    // fetch the sub-groups.
    if (group.memlevel < kManagerLevel || group.loaded == 1 || group.grouptype == kInternalGroup)
        return;
    tagQucardParam param;
    param.Text = group.groupid;
    RunGroupJob(this, gcListAdminGroups, param, kWaitLoading);
    std::optional<TRecordList<tagEnumGroupParam>> children;
    if (auto *list = OutputOf<TRecordList<tagEnumGroupParam>>(param))
        children = std::move(*list);
    {
        const QSignalBlocker quiet(TreeView1);
        // Sub-groups are filled as managed groups. Any without contacts are appended to
        // GroupsWithoutContacts as well.
        FillNode(node, std::move(children), giManagedGroup);
    }
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        TreeView1->expandRecursively(TreeView1->indexFromItem(node->child(i)));
}

void TfmGroup::TreeView1Change()
{
    // The order matters: details are hidden first, then the states, sub-groups and member list
    // follow the new selection.
    Members->HideDetails();
    UpdateCommandStates();
    LoadSubGroups();
    ListGroupMembers(0);
}

void TfmGroup::ListGroupMembers(int force)
{
    TGroupTreeNode *node = SelectedNode();
    // The managed root shows the panel's no-group state. The joined root and a null node pass a
    // null group instead.
    if (node && node == RootManaged)
        Members->ListNoGroup();
    else
        Members->ListGroupMembers(node ? node->Group() : nullptr, force);
}

void TfmGroup::ReloadTreeAfterChange()
{
    // Passes 0, so the pending join requests from the last full load stay as they are.
    LoadGroupTree(0);
}

void TfmGroup::OpenResources(int kind)
{
    tagEnumGroupParam *group = SelectedGroup();
    if (!group)
        return;
    // An injected resources window takes precedence. Without one, the page opens its own window
    // for the group.
    if (pageWindows().resources)
        pageWindows().resources(this, *group, kind);
    else
        OpenGroupResource(this, kind, tagResourceOwner::Of(*group));
}
