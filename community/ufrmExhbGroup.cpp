/*
 * Manages the groups linked to one exhibition: a tree whose root is the exhibition and whose
 * children are its groups, beside a member panel for the selected group. On first show
 * LoadGroupTree fetches the groups, skips audience ones and collects those with no contacts; a 10
 * ms timer then opens a notice about them. Changing the tree's current node hides member details,
 * updates the commands and lists members. The pop-up entries carry the handlers, and the toolbar
 * buttons other than refresh just trigger an entry. Creating or unlinking a group reloads the
 * whole tree.
 */
#include "community/ufrmExhbGroup.h"

#include "cardmgmt/uPageLook.h"
#include "community/uExhibitionCommon.h"
#include "community/uGroupCommands.h"
#include "community/uGroupDialogs.h"
#include "community/uGroupMemberPanel.h"
#include "community/ufmGroup.h"
#include "community/ufrmExhbCreategroup.h"
#include "community/ufrmExhbInputGrName.h"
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
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui = quillet::ui;

namespace
{

constexpr TColor kBarColor = kLightGreyColor;
constexpr TColor kTreeColor = kPaneGreyColor;
// The image index tells the root (0) from a group node (1); SelectedGroup and UpdateCommands
// depend on it.
constexpr int kRootImage = 0;
constexpr int kGroupImage = 1;

// Runs the call on this thread behind the owner's wait window; the call's result.
template <class Call> auto waited(QWidget *owner, const QString &text, Call call)
{
    // The result starts value-initialised, so it keeps that default unless the call runs and
    // returns.
    decltype(call()) result{};
    // The call is captured by reference, which holds because it runs on this thread before the
    // function returns.
    runWithWaitText(owner, text, [&] { result = call(); });
    return result;
}

} // namespace

TfrmExhbGroup::TfrmExhbGroup(QWidget *owner, const tagExhibitinfoParam *exhibition)
    : TBaseForm(owner, 1000, 600), Exhibition(exhibition)
{
    setObjectName(QStringLiteral("frmExhbGroup"));
    setMinimumSize(600, 400);
    // Without an exhibition the title reads "会展群 - []".
    SetTitle(QStringLiteral("会展群 - [") + (Exhibition ? Exhibition->name : QString()) + u']');
    // Menus come before the toolbar because each linked button copies its entry's text and
    // trigger.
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
    // A right-click refreshes which entries are visible before the menu pops up.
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
    BuildMembers(splitter);
    // Initial split of the 1000-pixel width: 313 for the tree, 687 for the members.
    splitter->setSizes({313, 687});

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1Timer stops the timer on its first tick, so it fires once per start.
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    LoadWhenFirstShown(this, [this] { FormShow(); });
}

TfrmExhbGroup::~TfrmExhbGroup()
{
    // The entries point into the tree's records.
    Members->Clear();
}

void TfrmExhbGroup::BuildMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds one entry: creates the action, names it and routes its trigger to the member handler
    // passed in.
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
        // Only the trigger is connected; enabled state is set for buttons and entries alike in
        // UpdateCommands.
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

void TfrmExhbGroup::BuildMembers(QWidget *parent)
{
    // Every server call the member panel makes runs behind this window's wait window, with the
    // text for loading or submitting.
    TMemberPanelCalls calls;
    calls.listMembers = [this](const QString &groupId) {
        return waited(this, kWaitLoading, [&] { return EnumGroupMember(groupId, 0, 0); });
    };
    calls.listContacts = [this](const QString &groupId, const QString &organisationId) {
        return waited(this, QStringLiteral("正在加载单位群联系人，请稍候......"),
                      [&] { return EnumGroupContact(groupId, organisationId); });
    };
    // The card type is passed by reference to DownCardGroup, which may change it.
    calls.downloadCard = [this](const QString &cardId, const QString &info, int &cardType) {
        return waited(this, kWaitLoading, [&] { return DownCardGroup(cardType, cardId, info); });
    };
    calls.companyInfo = [this](const QString &organisationId) {
        return waited(this, kWaitLoading, [&] { return GetCompanyBaseinfo(organisationId); });
    };
    calls.removeMember = [this](const QString &groupId, const QString &memberId) {
        return waited(this, kWaitSubmitting, [&] { return OutGroup(groupId, memberId); });
    };
    Members = new TGroupMemberPanel(parent, TMemberPanelLook::Dialog, TOwnMemberCheck::AnyType,
                                    std::move(calls));
    Members->setObjectName(QStringLiteral("Panel1"));
    // Refreshes the kick entry's visibility, then pops the member menu at the panel's point.
    connect(Members, &TGroupMemberPanel::contextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu2Popup();
        PopupMenu2->popup(at);
    });
}

TGroupTreeNode *TfrmExhbGroup::SelectedNode() const
{
    return AsGroupNode(TreeView1->currentItem());
}

tagEnumGroupParam *TfrmExhbGroup::SelectedGroup() const
{
    TGroupTreeNode *node = SelectedNode();
    // No current node, or the root, gives null; only group nodes yield a record.
    return node && node->ImageIndex() != kRootImage ? node->Group() : nullptr;
}

void TfrmExhbGroup::FormShow()
{
    // Cleared first so the notice covers only this load. A refresh through ToolButton1 calls
    // LoadGroupTree alone and never starts the timer.
    NoContactGroups.clear();
    LoadGroupTree();
    if (!NoContactGroups.empty())
        Timer1->start();
}

void TfrmExhbGroup::Timer1Timer()
{
    Timer1->stop();
    auto *notice = new TfrmgroupnoContsNotify(this, NoContactGroups);
    // The notice is modeless and frees itself when closed.
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
}

void TfrmExhbGroup::LoadGroupTree()
{
    TreeView1->setFocus();
    // The member panel is cleared before the tree because its entries point into the tree's
    // records.
    Members->Clear();
    TreeView1->clear();
    const QString name = Exhibition ? Exhibition->name : QString();
    RootNode = new TGroupTreeNode(name, kRootImage);
    TreeView1->addTopLevelItem(RootNode);
    std::optional<TRecordList<tagEnumGroupParam>> list;
    const QString id = Exhibition ? Exhibition->exhibitid : QString();
    // A failed fetch leaves list empty and the tree holds only the root.
    runWithProgressText(this, kWaitLoading, [&] { list = GetExhbListGroup(id); });
    if (list)
        for (tagEnumGroupParam &group : *list) {
            // Audience groups belong to the visitors, not to the organiser.
            if (group.grouptype == kExhbGroupAudience)
                continue;
            // The copy for the notice is taken before the record is moved into its node; after the
            // move, group is spent.
            if (group.contactcount == 0)
                NoContactGroups.push_back(group);
            // Each node owns its group record through the unique_ptr.
            RootNode->addChild(new TGroupTreeNode(
                std::make_unique<tagEnumGroupParam>(std::move(group)), kGroupImage));
        }
    CheckSessionAndRelogin();
    // Making the root current runs TreeView1Change, which lists no group and disables the group
    // commands.
    TreeView1->setCurrentItem(RootNode);
    TreeView1->expandAll();
}

void TfrmExhbGroup::TreeView1Change()
{
    Members->HideDetails();
    UpdateCommands();
    // Passes force 0 here; a successful member removal relists with 1.
    ListGroupMembers(0);
}

void TfrmExhbGroup::UpdateCommands()
{
    const TGroupTreeNode *node = SelectedNode();
    // Only a group node enables the commands. Creating a group, in the menu or on ToolButton3, is
    // never disabled here.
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
    // Group entries are hidden, not just disabled, when no group is selected; creating a group
    // stays visible.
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

void TfrmExhbGroup::ListGroupMembers(int force)
{
    // The root and the tree's brief emptiness while it is rebuilt list no group.
    if (tagEnumGroupParam *group = SelectedGroup())
        Members->ListGroupMembers(group, force);
    else
        Members->ListNoGroup();
}

void TfrmExhbGroup::PopupMenu2Popup()
{
    // The kick entry shows only when the panel offers removal for the selected group, which may be
    // null.
    popmnu_groutmember->setVisible(Members->OffersRemoval(SelectedGroup()));
}

void TfrmExhbGroup::popmnu_groutmemberClick()
{
    if (Members->RemoveCurrentMember())
        ListGroupMembers(1);
}

void TfrmExhbGroup::popmnu_treeview_grManageClick()
{
    TGroupTreeNode *node = SelectedNode();
    // Checking SelectedGroup also ensures node is non-null and is a group node.
    if (!SelectedGroup())
        return;
    const QString id = node->Group()->groupid;
    // Fetches the group's details behind the wait window and hands them, with the node and the
    // member panel, to EditGroupInfo.
    EditGroupInfo(this, *node, waited(this, kWaitLoading, [&] { return GetGroupInfo(id, 1); }),
                  *Members);
}

void TfrmExhbGroup::popmnu_treeview_invitejoininClick()
{
    // SelectedGroup may be null here; the callback sends the invitation with a fixed greeting and
    // reports failure or success.
    InviteIntoGroup(this, SelectedGroup(), [this](const QString &groupId, const QStringList &ids) {
        if (!waited(this, kWaitSubmitting, [&] {
                return InviteJoinGroup(ids, groupId, QStringLiteral("加入这个群吧"));
            })) {
            ReportFailure(this);
            return;
        }
        ui::messageBox(this, QStringLiteral("您的邀请已经成功发出！"), kHintCaption);
    });
}

void TfrmExhbGroup::popmnu_treeview_groupcontactClick()
{
    const tagEnumGroupParam *group = SelectedGroup();
    if (!group)
        return;
    // The contact dialog is modal and shares this window's lifetime scope.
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
    // Unlinking needs both a selected group and the exhibition it belongs to.
    if (!group || !Exhibition)
        return;
    // The id is copied before the modal question, and only the copy is used afterwards.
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
    // On failure the result text of LastResultCode is shown, then the session is checked.
    if (!unlinked) {
        ui::messageBox(this, ResultText(LastResultCode), QStringLiteral("解除关联失败"),
                       ui::MsgIcon::Warning);
        CheckSessionAndRelogin();
        return;
    }
    ui::messageBox(this, QStringLiteral("解除关联成功"), kHintCaption);
    // After unlinking, a full reload drops the group from the tree.
    LoadGroupTree();
}

void TfrmExhbGroup::popmnucreateexhbgroupClick()
{
    if (!Exhibition)
        return;
    // The chooser is scoped so it is destroyed before the name prompt opens.
    int kind = 0;
    {
        TfrmExhbCreateGr chooser(this);
        if (chooser.exec() != QDialog::Accepted)
            return;
        kind = chooser.GroupKind;
    }
    const std::optional<QString> name =
        AskExhibitionGroupName(this, ExhibitionGroupDefaultName(Exhibition->name, kind));
    // A cancelled prompt or an empty name creates nothing.
    if (!name || name->isEmpty())
        return;
    // CreateExhibitionGroup receives the chosen kind and a fixed 1; no value means the group was
    // not created.
    const std::optional<QString> groupId =
        CreateExhibitionGroup(this, Exhibition->exhibitid, *name, kind, 1);
    if (!groupId)
        return;
    // Contacts are asked for the new group before the tree is reloaded.
    AskGroupContacts(*groupId);
    LoadGroupTree();
}

void TfrmExhbGroup::AskGroupContacts(const QString &groupId)
{
    AskExhibitionGroupContacts(this, groupId);
}
