#include "community/ufmGroup.h"

#include "card/ufmViewCard.h"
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

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui = quillet::ui;

namespace
{

constexpr TColor kBarColor = kCommandBarColor;
constexpr TColor kTreeColor = kPaneGreyColor;
constexpr int kSessionTimedOut = -903;
constexpr int kManagerLevel = 10;
constexpr int kInternalGroup = 100;

TGroupPageWindows &pageWindows()
{
    static TGroupPageWindows windows;
    return windows;
}

QTimer *oneShot(QObject *owner, const char *name)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(10);
    timer->setSingleShot(true);
    return timer;
}

} // namespace

QIcon GroupImage(int index)
{
    const QString path = QStringLiteral(":/grouppage/image%1.png").arg(index);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

void SetGroupPageWindows(TGroupPageWindows windows)
{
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
    return item && item->type() == TGroupTreeNode::Type ? static_cast<TGroupTreeNode *>(item)
                                                        : nullptr;
}

// --- frame -------------------------------------------------------------------------------------

TfmGroup::TfmGroup(QWidget *owner) : TfmBaseP(owner)
{
    setObjectName(QStringLiteral("TfmGroup"));
    resize(1052, 641);
    setFont(yaHeiFont(13));
    BuildFrame();
    BuildMenus();
    PanelCardgr->hide();
    Panelcompany->hide();
    PanelCardgr->setFixedWidth(500);
    Panelcompany->setFixedWidth(300);
    BindImageButton(Image12, 1);
    BindImageButton(Image10, 2);

    Timer1 = oneShot(this, "Timer1"); // nothing handles it
    Timer2 = oneShot(this, "Timer2");
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    Timer3 = oneShot(this, "Timer3");
    connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
    Timer3->start();
}

TfmGroup::~TfmGroup()
{
    // The entries point into the tree's records.
    ListView1->clear();
}

void TfmGroup::BuildFrame()
{
    FillWithColor(this, clWhite);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Panel_left = PagePanel(this, "Panel_left", kTreeColor);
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
        label->hide();
    }
    bar->addStretch(1);
    Image10 = new TImage(Panel2);
    Image10->setObjectName(QStringLiteral("Image10"));
    Image10->setToolTip(QStringLiteral("刷新"));
    Image10->setCursor(Qt::PointingHandCursor);
    Image10->OnClick = [this](TImage *) { menu_refreshClick(); };
    bar->addWidget(Image10);

    auto *area = new QWidget(parent);
    area->setObjectName(QStringLiteral("Panel4"));
    column->addWidget(area, 1);
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    ListView1 = new QTreeWidget(area);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(1);
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setIndentation(0);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setFont(yaHeiFont(14));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->setItemDelegate(MakeMemberDelegate(ListView1));
    row->addWidget(ListView1, 1);
    // Details and unfolding run after the click's own handling, so their waits never sit
    // inside the list's mouse handling, and one after the other.
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        TMemberListItem *item = AsMemberItem(current);
        if (!item)
            return;
        QueueListWork([this, item] {
            if (AsMemberItem(ListView1->currentItem()) == item)
                ShowMemberDetails(item);
        });
    });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *clicked) {
        TMemberListItem *item = AsMemberItem(clicked);
        QueueListWork([this, item] {
            if (ListView1->indexOfTopLevelItem(item) >= 0)
                ListView1Click(item);
        });
    });
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu2Popup();
        if (popmnu_removeMember->isVisible() || popmnu_copyMember->isVisible())
            PopupMenu2->popup(ListView1->viewport()->mapToGlobal(pos));
    });

    PanelCardgr = PagePanel(area, "PanelCardgr", clWhite);
    row->addWidget(PanelCardgr);
    auto *cardColumn = new QVBoxLayout(PanelCardgr);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    auto *strip = PagePanel(PanelCardgr, "Panel5", clWhite);
    strip->setFixedHeight(40);
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 8, 0);
    stripRow->addStretch(1);
    Image12 = new TImage(strip);
    Image12->setObjectName(QStringLiteral("Image12"));
    Image12->setCursor(Qt::PointingHandCursor);
    Image12->OnClick = [this](TImage *) { Image12Click(); };
    stripRow->addWidget(Image12);
    cardColumn->addWidget(strip);
    fmViewCard1 = new TfmViewCard(PanelCardgr);
    fmViewCard1->setObjectName(QStringLiteral("fmViewCard1"));
    cardColumn->addWidget(fmViewCard1, 1);

    Panelcompany = PagePanel(area, "Panelcompany", clWhite);
    row->addWidget(Panelcompany);
    auto *companyColumn = new QVBoxLayout(Panelcompany);
    companyColumn->setContentsMargins(0, 0, 0, 0);
    companyColumn->setSpacing(0);
    lblCompanyTitle = new QLabel(QStringLiteral("单位信息"), Panelcompany);
    lblCompanyTitle->setObjectName(QStringLiteral("lblCompanyTitle"));
    lblCompanyTitle->setFixedHeight(41);
    lblCompanyTitle->setAlignment(Qt::AlignCenter);
    QFont title(QStringLiteral("宋体"));
    title.setPixelSize(16);
    title.setBold(true);
    lblCompanyTitle->setFont(title);
    lblCompanyTitle->setAutoFillBackground(true);
    QPalette tip = lblCompanyTitle->palette();
    tip.setColor(QPalette::Window, TColorToQColor(clInfoBk));
    tip.setColor(QPalette::WindowText, TColorToQColor(clInfoText));
    lblCompanyTitle->setPalette(tip);
    companyColumn->addWidget(lblCompanyTitle);
    RichEdit1 = new QTextEdit(Panelcompany);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    companyColumn->addWidget(RichEdit1, 1);
}

// --- tree --------------------------------------------------------------------------------------

TGroupTreeNode *TfmGroup::SelectedNode() const
{
    return AsGroupNode(TreeView1->currentItem());
}

tagEnumGroupParam *TfmGroup::SelectedGroup() const
{
    const TGroupTreeNode *node = SelectedNode();
    return node && node->ImageIndex() != giManagedRoot ? node->Group() : nullptr;
}

void TfmGroup::Timer3Timer()
{
    GroupsWithoutContacts.clear();
    LoadGroupTree(1);
    if (!GroupsWithoutContacts.empty())
        Timer1->start();
}

void TfmGroup::Timer2Timer()
{
    if (!PendingApplies)
        return;
    TfrmGroupjoindeal dialog(this, *PendingApplies);
    dialog.exec();
}

void TfmGroup::LoadGroupTree(int withApplies)
{
    TreeView1->setFocus();
    // The entries point into the records of the nodes about to go.
    ListView1->clear();
    {
        const QSignalBlocker quiet(TreeView1);
        TreeView1->clear();
        RootManaged = new TGroupTreeNode(QStringLiteral("管理的群"), giManagedRoot);
        RootJoined = new TGroupTreeNode(QStringLiteral("加入的群"), giJoinedRoot);
        TreeView1->addTopLevelItem(RootManaged);
        TreeView1->addTopLevelItem(RootJoined);
    }
    tagQucardParam param;
    param.Flag = withApplies;
    RunGroupJob(this, gcListGroups, param, kWaitLoading);
    tagGroupListLoad load;
    if (auto *loaded = OutputOf<tagGroupListLoad>(param))
        load = std::move(*loaded);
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
    TreeView1->setCurrentItem(RootManaged);
    TreeView1->expandAll();
    TreeView1->scrollToTop();
}

void TfmGroup::FillNode(QTreeWidgetItem *node, std::optional<TRecordList<tagEnumGroupParam>> list,
                        int kind)
{
    qDeleteAll(node->takeChildren());
    if (!list)
        return;
    for (tagEnumGroupParam &group : *list) {
        if (kind == giJoinedGroup && group.memlevel != 0)
            continue; // listed under the managed groups
        if (kind == giManagedGroup && group.grouptype == kInternalGroup)
            continue;
        if (group.contactcount == 0)
            GroupsWithoutContacts.push_back(group);
        node->addChild(
            new TGroupTreeNode(std::make_unique<tagEnumGroupParam>(std::move(group)), kind));
    }
}

void TfmGroup::LoadSubGroups()
{
    TGroupTreeNode *node = SelectedNode();
    if (!node || !node->parent() || !node->Group())
        return;
    const tagEnumGroupParam &group = *node->Group();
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
        FillNode(node, std::move(children), giManagedGroup);
    }
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        TreeView1->expandRecursively(TreeView1->indexFromItem(node->child(i)));
}

void TfmGroup::TreeView1Change()
{
    PanelCardgr->hide();
    Panelcompany->hide();
    UpdateCommandStates();
    LoadSubGroups();
    ListGroupMembers(0);
}

void TfmGroup::QueueListWork(std::function<void()> work)
{
    listWork_.push_back(std::move(work));
    if (!listWorkRunning_)
        QTimer::singleShot(0, this, [this] { DrainListWork(); });
}

void TfmGroup::DrainListWork()
{
    // A job's wait lets queued work come in; it waits for the running one.
    if (listWorkRunning_)
        return;
    listWorkRunning_ = true;
    while (!listWork_.empty()) {
        const std::function<void()> work = std::move(listWork_.front());
        listWork_.pop_front();
        work();
    }
    listWorkRunning_ = false;
}

void TfmGroup::ReloadTreeAfterChange()
{
    LoadGroupTree(0);
}

void TfmGroup::OpenResources(int kind)
{
    tagEnumGroupParam *group = SelectedGroup();
    if (!group)
        return;
    if (pageWindows().resources)
        pageWindows().resources(this, *group, kind);
    else
        OpenGroupResource(this, kind, tagResourceOwner::Of(*group));
}
