#include "community/ufrmExhbGroup.h"

#include "card/ufmViewCard.h"
#include "cardmgmt/uPageLook.h"
#include "cardmgmt/ufrmSelectCardUser.h"
#include "community/uExhibitionCommon.h"
#include "community/ufmGroup.h"
#include "community/ufrmExhbCreategroup.h"
#include "community/ufrmExhbInputGrName.h"
#include "community/ufrmGrInfoManage.h"
#include "community/ufrmGroup2DQRCode.h"
#include "community/ufrmGroupResource.h"
#include "community/ufrmGroupcontact.h"
#include "community/ufrmgroupnoContsNotify.h"
#include "core/uLook.h"
#include "core/uMethodBase.h"
#include "core/udm_com.h"
#include "core/ufrmWait.h"
#include "platform/CodePage.h"
#include "shell/uSessionCheck.h"
#include "shell/uShellLook.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui = quillet::ui;

namespace
{

constexpr TColor kBarColor = kLightGreyColor;
constexpr TColor kTreeColor = kPaneGreyColor;
constexpr int kRootImage = 0;
constexpr int kGroupImage = 1;

} // namespace

TfrmExhbGroup::TfrmExhbGroup(QWidget *owner, const tagExhibitinfoParam *exhibition)
    : TBaseForm(owner, 1000, 600), Exhibition(exhibition)
{
    setObjectName(QStringLiteral("frmExhbGroup"));
    setMinimumSize(600, 400);
    SetTitle(QStringLiteral("会展群 - [") + (Exhibition ? Exhibition->name : QString()) + u']');
    BuildMenus();
    auto *column = new QVBoxLayout(Body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BuildToolBar();
    column->addWidget(ToolBar1);
    auto *splitter = new QSplitter(Qt::Horizontal, Body());
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    column->addWidget(splitter, 1);
    TreeView1 = MakePageTree(splitter, kTreeColor, 13, [this](const QPoint &at) {
        PopupMenu1Popup();
        PopupMenu1->popup(at);
    });
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setMinimumWidth(100);
    QPalette blue = TreeView1->palette();
    blue.setColor(QPalette::Text, Qt::blue);
    TreeView1->setPalette(blue);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
    auto *right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("Panel1"));
    BuildRight(right);
    splitter->setSizes({313, 687});
    PanelCardgr->hide();
    Panelcompany->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    LoadWhenFirstShown(this, [this] { FormShow(); });
}

TfrmExhbGroup::~TfrmExhbGroup()
{
    // The entries point into the tree's records.
    ListView1->clear();
}

void TfrmExhbGroup::BuildMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto entry = [this](QAction *&action, const char *name, const QString &caption,
                              void (TfrmExhbGroup::*handler)()) {
        action = PopupMenu1->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    entry(popmnu_treeview_grManage, "popmnu_treeview_grManage", QStringLiteral("群信息"),
          &TfrmExhbGroup::popmnu_treeview_grManageClick);
    entry(popmnu_treeview_invitejoinin, "popmnu_treeview_invitejoinin", QStringLiteral("邀请加入"),
          &TfrmExhbGroup::popmnu_treeview_invitejoininClick);
    entry(popmnu_treeview_groupcontact, "popmnu_treeview_groupcontact", QStringLiteral("群联系人"),
          &TfrmExhbGroup::popmnu_treeview_groupcontactClick);
    entry(popmnu_qrcode, "popmnu_qrcode", QStringLiteral("群二维码"),
          &TfrmExhbGroup::popmnu_qrcodeClick);
    entry(popmnugroupresource, "popmnugroupresource", QStringLiteral("群资源"),
          &TfrmExhbGroup::popmnugroupresourceClick);
    PopupMenu1->addSeparator();
    entry(popmnucreateexhbgroup, "popmnucreateexhbgroup", QStringLiteral("创建会展群"),
          &TfrmExhbGroup::popmnucreateexhbgroupClick);
    entry(popmnudeleteexhbgroup, "popmnudeleteexhbgroup", QStringLiteral("解除群关联"),
          &TfrmExhbGroup::popmnudeleteexhbgroupClick);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    popmnu_groutmember = PopupMenu2->addAction(QStringLiteral("踢出该成员"));
    popmnu_groutmember->setObjectName(QStringLiteral("popmnu_groutmember"));
    connect(popmnu_groutmember, &QAction::triggered, this, [this] { popmnu_groutmemberClick(); });
}

void TfrmExhbGroup::BuildToolBar()
{
    ToolBar1 = new QToolBar(Body());
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(52);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FillWithColor(ToolBar1, kBarColor);
    QStyle *style = ToolBar1->style();
    ToolButton1 = ToolBar1->addAction(style->standardIcon(QStyle::SP_BrowserReload),
                                      QStringLiteral("刷新群列表"));
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    connect(ToolButton1, &QAction::triggered, this, [this] { ToolButton1Click(); });
    // The other buttons trigger their pop-up entry and follow its enabled state.
    const auto linked = [&](QAction *&button, const char *name, QAction *entry,
                            QStyle::StandardPixmap icon) {
        button = ToolBar1->addAction(style->standardIcon(icon), entry->text());
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QAction::triggered, entry, &QAction::trigger);
    };
    ToolBar1->addSeparator();
    linked(tbtninjoinin, "tbtninjoinin", popmnu_treeview_invitejoinin,
           QStyle::SP_FileDialogNewFolder);
    linked(tbtngroupcontact, "tbtngroupcontact", popmnu_treeview_groupcontact,
           QStyle::SP_FileDialogDetailedView);
    linked(tbtnqrcode, "tbtnqrcode", popmnu_qrcode, QStyle::SP_FileDialogInfoView);
    linked(tbngrresources, "tbngrresources", popmnugroupresource, QStyle::SP_DirOpenIcon);
    ToolBar1->addSeparator();
    linked(ToolButton3, "ToolButton3", popmnucreateexhbgroup, QStyle::SP_FileIcon);
    linked(tbtndeleteexhbgroup, "tbtndeleteexhbgroup", popmnudeleteexhbgroup, QStyle::SP_TrashIcon);
    linked(tbngrinfoManage, "tbngrinfoManage", popmnu_treeview_grManage,
           QStyle::SP_FileDialogContentsView);
}

void TfrmExhbGroup::BuildRight(QWidget *parent)
{
    auto *row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    ListView1 = new QTreeWidget(parent);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("群成员")});
    ListView1->setRootIsDecorated(false);
    ListView1->setIndentation(0);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(13);
    ListView1->setFont(tahoma);
    ListView1->setStyleSheet(QStringLiteral("QTreeWidget#ListView1 { background: %1; }")
                                 .arg(TColorToQColor(kListColor).name()));
    ListView1->setItemDelegate(MakeMemberDelegate(ListView1));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu2Popup();
        PopupMenu2->popup(ListView1->viewport()->mapToGlobal(at));
    });
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (TMemberListItem *item = AsMemberItem(current))
            Later(item, &TfrmExhbGroup::ShowMemberDetails);
    });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *clicked) {
        if (TMemberListItem *item = AsMemberItem(clicked))
            Later(item, &TfrmExhbGroup::ListView1Click);
    });
    row->addWidget(ListView1, 1);

    PanelCardgr = PagePanel(parent, "PanelCardgr", clWhite);
    PanelCardgr->setFixedWidth(500);
    auto *cardBox = new QVBoxLayout(PanelCardgr);
    cardBox->setContentsMargins(0, 0, 0, 0);
    fmViewCard1 = new TfmViewCard(PanelCardgr);
    fmViewCard1->setObjectName(QStringLiteral("fmViewCard1"));
    cardBox->addWidget(fmViewCard1);
    row->addWidget(PanelCardgr);

    Panelcompany = PagePanel(parent, "Panelcompany", clWhite);
    Panelcompany->setFixedWidth(300);
    auto *companyBox = new QVBoxLayout(Panelcompany);
    companyBox->setContentsMargins(0, 0, 0, 0);
    companyBox->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("单位信息"), Panelcompany);
    title->setObjectName(QStringLiteral("lblCompanyTitle"));
    title->setFixedHeight(41);
    title->setAlignment(Qt::AlignCenter);
    QFont song(QStringLiteral("宋体"));
    song.setPixelSize(16);
    song.setBold(true);
    title->setFont(song);
    title->setAutoFillBackground(true);
    QPalette pal = title->palette();
    pal.setColor(QPalette::Window, TColorToQColor(12419407));
    pal.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(pal);
    companyBox->addWidget(title);
    RichEdit1 = new QTextEdit(Panelcompany);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setFrameShape(QFrame::NoFrame);
    RichEdit1->viewport()->setCursor(Qt::ArrowCursor);
    companyBox->addWidget(RichEdit1, 1);
    row->addWidget(Panelcompany);
}

void TfrmExhbGroup::Later(TMemberListItem *item, void (TfrmExhbGroup::*work)(TMemberListItem *))
{
    listWork_.push_back([this, item, work] {
        if (ListView1->indexOfTopLevelItem(item) >= 0)
            (this->*work)(item);
    });
    QTimer::singleShot(0, this, [this] { DrainListWork(); });
}

void TfrmExhbGroup::DrainListWork()
{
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

TGroupTreeNode *TfrmExhbGroup::SelectedNode() const
{
    return AsGroupNode(TreeView1->currentItem());
}

tagEnumGroupParam *TfrmExhbGroup::SelectedGroup() const
{
    TGroupTreeNode *node = SelectedNode();
    return node && node->ImageIndex() != kRootImage ? node->Group() : nullptr;
}

void TfrmExhbGroup::FormShow()
{
    NoContactGroups.clear();
    LoadGroupTree();
    if (!NoContactGroups.empty())
        Timer1->start();
}

void TfrmExhbGroup::Timer1Timer()
{
    Timer1->stop();
    auto *notice = new TfrmgroupnoContsNotify(this, NoContactGroups);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
}

void TfrmExhbGroup::LoadGroupTree()
{
    TreeView1->setFocus();
    ListView1->clear();
    TreeView1->clear();
    const QString name = Exhibition ? Exhibition->name : QString();
    RootNode = new TGroupTreeNode(name, kRootImage);
    TreeView1->addTopLevelItem(RootNode);
    std::optional<TRecordList<tagEnumGroupParam>> list;
    const QString id = Exhibition ? Exhibition->exhibitid : QString();
    runWithProgressText(this, kWaitLoading, [&] { list = GetExhbListGroup(id); });
    if (list)
        for (tagEnumGroupParam &group : *list) {
            // Audience groups belong to the visitors, not to the organiser.
            if (group.grouptype == kExhbGroupAudience)
                continue;
            if (group.contactcount == 0)
                NoContactGroups.push_back(group);
            RootNode->addChild(new TGroupTreeNode(
                std::make_unique<tagEnumGroupParam>(std::move(group)), kGroupImage));
        }
    CheckSessionAndRelogin();
    TreeView1->setCurrentItem(RootNode);
    TreeView1->expandAll();
}

void TfrmExhbGroup::TreeView1Change()
{
    PanelCardgr->hide();
    Panelcompany->hide();
    UpdateCommands();
    ListGroupMembers(0);
}

void TfrmExhbGroup::UpdateCommands()
{
    const TGroupTreeNode *node = SelectedNode();
    const bool group = node && node->ImageIndex() == kGroupImage;
    for (QAction *a :
         {popmnu_treeview_grManage, popmnu_treeview_invitejoinin, popmnu_treeview_groupcontact,
          popmnugroupresource, popmnu_qrcode, popmnudeleteexhbgroup})
        a->setEnabled(group);
    for (QAction *a : {tbngrinfoManage, tbtninjoinin, tbtngroupcontact, tbngrresources, tbtnqrcode,
                       tbtndeleteexhbgroup})
        a->setEnabled(group);
}

void TfrmExhbGroup::PopupMenu1Popup()
{
    const bool shown = SelectedGroup() != nullptr;
    for (QAction *a :
         {popmnu_treeview_grManage, popmnu_treeview_invitejoinin, popmnu_treeview_groupcontact,
          popmnu_qrcode, popmnugroupresource, popmnudeleteexhbgroup})
        a->setVisible(shown);
    popmnucreateexhbgroup->setVisible(true);
}

void TfrmExhbGroup::ToolButton1Click()
{
    LoadGroupTree();
}

void TfrmExhbGroup::popmnu_treeview_grManageClick()
{
    TGroupTreeNode *node = SelectedNode();
    const tagEnumGroupParam *old = SelectedGroup();
    if (!old)
        return;
    const QString id = old->groupid;
    std::optional<tagEnumGroupParam> info;
    runWithWaitText(this, kWaitLoading, [&] { info = GetGroupInfo(id, 1); });
    if (!info) {
        ReportFailure(this);
        return;
    }
    auto group = std::make_unique<tagEnumGroupParam>(std::move(*info));
    // The member list shown points into the members, which move over with their records.
    group->loaded = old->loaded;
    group->members = std::move(node->Group()->members);
    node->SetGroup(std::move(group));
    {
        TfrmGrInfoManage dialog(this, *node->Group());
        dialog.exec();
    }
    node->setText(0, node->Group()->groupname);
    ListView1->headerItem()->setText(0, TfmGroup::MemberCaption(*node->Group()));
}

void TfrmExhbGroup::popmnu_treeview_invitejoininClick()
{
    const tagEnumGroupParam *group = SelectedGroup();
    if (!group)
        return;
    const QString groupId = group->groupid;
    QStringList ids;
    {
        TfrmSelectCardUser picker(this);
        if (picker.exec() != QDialog::Accepted)
            return;
        ids = picker.GetSelectedIds();
    }
    if (ids.isEmpty())
        return;
    bool invited = false;
    runWithWaitText(this, kWaitSubmitting, [&] {
        invited = InviteJoinGroup(ids, groupId, QStringLiteral("加入这个群吧"));
    });
    if (!invited) {
        ReportFailure(this);
        return;
    }
    ui::messageBox(this, QStringLiteral("您的邀请已经成功发出！"), kHintCaption);
}

void TfrmExhbGroup::popmnu_treeview_groupcontactClick()
{
    const tagEnumGroupParam *group = SelectedGroup();
    if (!group)
        return;
    TfrmGroupcontact dialog(this, group->groupname, group->groupid);
    dialog.exec();
}

void TfrmExhbGroup::popmnu_qrcodeClick()
{
    if (const tagEnumGroupParam *group = SelectedGroup())
        ShowGroupQrCode(this, ExhibitionGroupQrLinkText(group->groupid, group->groupname));
}

void TfrmExhbGroup::popmnugroupresourceClick()
{
    if (const tagEnumGroupParam *group = SelectedGroup())
        OpenGroupResource(this, kResourceNotice, tagResourceOwner::Of(*group));
}

void TfrmExhbGroup::popmnudeleteexhbgroupClick()
{
    const tagEnumGroupParam *group = SelectedGroup();
    if (!group || !Exhibition)
        return;
    const QString groupId = group->groupid;
    if (ui::messageBox(this,
                       QStringLiteral("您确定要解除与群[ ") + group->groupname +
                           QStringLiteral(" ]的关联吗？"),
                       QStringLiteral("确认"), ui::MsgIcon::Question,
                       ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes)
        return;
    bool unlinked = false;
    const QString exhibitId = Exhibition->exhibitid;
    runWithWaitText(this, kWaitSubmitting, [&] { unlinked = ExhbDeleteGroup(exhibitId, groupId); });
    if (!unlinked) {
        ui::messageBox(this, ResultText(LastResultCode), QStringLiteral("解除关联失败"),
                       ui::MsgIcon::Warning);
        CheckSessionAndRelogin();
        return;
    }
    ui::messageBox(this, QStringLiteral("解除关联成功"), kHintCaption);
    LoadGroupTree();
}

void TfrmExhbGroup::popmnucreateexhbgroupClick()
{
    if (!Exhibition)
        return;
    int kind = 0;
    {
        TfrmExhbCreateGr chooser(this);
        if (chooser.exec() != QDialog::Accepted)
            return;
        kind = chooser.GroupKind;
    }
    const std::optional<QString> name =
        AskExhibitionGroupName(this, ExhibitionGroupDefaultName(Exhibition->name, kind));
    if (!name || name->isEmpty())
        return;
    const std::optional<QString> groupId =
        CreateExhibitionGroup(this, Exhibition->exhibitid, *name, kind, 1);
    if (!groupId)
        return;
    AskGroupContacts(*groupId);
    LoadGroupTree();
}

void TfrmExhbGroup::AskGroupContacts(const QString &groupId)
{
    AskExhibitionGroupContacts(this, groupId);
}
