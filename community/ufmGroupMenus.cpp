// The group page's commands: the frame's menu "群" (which no window shows, but which keeps the
// commands' enabled states), the pop-up menus of the tree and of the member list, and which
// entries and image-labels each group type and member level offers.
#include "cardmgmt/uImageLabel.h"
#include "community/ufmGroup.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

namespace
{

constexpr int kManagerLevel = 10;
constexpr int kInternalGroup = 100;

} // namespace

void TfmGroup::BuildMenus()
{
    using G = TfmGroup;
    // The helper creates an action, names it, and connects it through a member-function pointer
    // captured by value. Several actions share a handler, so entries in the frame menu and in the
    // pop-up run the same code.
    const auto add = [this](QMenu *menu, const char *name, const QString &caption,
                            void (G::*handler)()) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };

    MainMenu1 = new QMenu(QStringLiteral("群"), this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    menu_refresh =
        add(MainMenu1, "menu_refresh", QStringLiteral("刷新群列表"), &G::menu_refreshClick);
    MainMenu1->addSeparator();
    menu_groupInfo =
        add(MainMenu1, "menu_groupInfo", QStringLiteral("群信息"), &G::menu_groupInfoClick);
    menu_invite = add(MainMenu1, "menu_invite", QStringLiteral("邀请加入"), &G::menu_inviteClick);
    menu_contacts =
        add(MainMenu1, "menu_contacts", QStringLiteral("群联系人"), &G::menu_contactsClick);
    menu_qrcode = add(MainMenu1, "menu_qrcode", QStringLiteral("群二维码"), &G::menu_qrcodeClick);
    menu_notice = add(MainMenu1, "menu_notice", QStringLiteral("群资讯"), &G::menu_noticeClick);
    menu_notice->setToolTip(QStringLiteral("群资源"));
    menu_exit = add(MainMenu1, "menu_exit", QStringLiteral("退出群"), &G::menu_exitClick);
    menu_dissolve =
        add(MainMenu1, "menu_dissolve", QStringLiteral("解散群"), &G::menu_dissolveClick);
    // Dissolve starts hidden here. Like popmnu_export and popmnu_copyMember, it is never made
    // visible by this file.
    menu_dissolve->setVisible(false);
    MainMenu1->addSeparator();
    menu_search = add(MainMenu1, "menu_search", QStringLiteral("查找群"), &G::menu_searchClick);
    menu_create = add(MainMenu1, "menu_create", QStringLiteral("创建群"), &G::menu_createClick);
    menu_createCompany = add(MainMenu1, "menu_createCompany", QStringLiteral("创建单位内部群"),
                             &G::menu_createCompanyClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    popmnu_settings =
        add(PopupMenu1, "popmnu_settings", QStringLiteral("群设置"), &G::menu_groupInfoClick);
    popmnu_invite =
        add(PopupMenu1, "popmnu_invite", QStringLiteral("邀请加入"), &G::menu_inviteClick);
    popmnu_contacts =
        add(PopupMenu1, "popmnu_contacts", QStringLiteral("群联系人"), &G::menu_contactsClick);
    popmnu_qrcode =
        add(PopupMenu1, "popmnu_qrcode", QStringLiteral("群二维码"), &G::menu_qrcodeClick);
    popmnu_notice = add(PopupMenu1, "popmnu_notice", QStringLiteral("公告"), &G::menu_noticeClick);
    // PopupMenu1Popup never touches popmnu_share or popmnu_export, so share stays visible and
    // export stays hidden.
    popmnu_share = add(PopupMenu1, "popmnu_share", QStringLiteral("共享"), &G::popmnu_shareClick);
    popmnu_exit = add(PopupMenu1, "popmnu_exit", QStringLiteral("退出群"), &G::menu_exitClick);
    popmnu_dissolve =
        add(PopupMenu1, "popmnu_dissolve", QStringLiteral("解散群"), &G::menu_dissolveClick);
    popmnu_export =
        add(PopupMenu1, "popmnu_export", QStringLiteral("导出抽奖数据"), &G::popmnu_exportClick);
    popmnu_export->setVisible(false);
    popmnu_subgroup =
        add(PopupMenu1, "popmnu_subgroup", QStringLiteral("新建子群"), &G::popmnu_subgroupClick);
    popmnu_addMembers = add(PopupMenu1, "popmnu_addMembers", QStringLiteral("添加群成员"),
                            &G::popmnu_addMembersClick);
    PopupMenu1->addSeparator();
    popmnu_importMembers = add(PopupMenu1, "popmnu_importMembers", QStringLiteral("批量添加成员"),
                               &G::popmnu_importMembersClick);
    popmnu_distribute = add(PopupMenu1, "popmnu_distribute", QStringLiteral("分发成员"),
                            &G::popmnu_distributeClick);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    popmnu_removeMember = add(PopupMenu2, "popmnu_removeMember", QStringLiteral("踢出该成员"),
                              &G::popmnu_removeMemberClick);
    popmnu_copyMember = add(PopupMenu2, "popmnu_copyMember", QStringLiteral("复制成员"),
                            &G::popmnu_copyMemberClick);
    popmnu_copyMember->setVisible(false);
}

void TfmGroup::UpdateCommandStates()
{
    const TGroupTreeNode *node = SelectedNode();
    // A node counts as a group only when it has a parent. Top-level nodes disable all six actions
    // and hide all seven labels.
    const bool isGroup = node && node->parent();
    for (QAction *a :
         {menu_exit, menu_contacts, menu_qrcode, menu_groupInfo, menu_invite, menu_notice})
        a->setEnabled(isGroup);
    for (TImageLabel *l :
         {lblNotice, lblShare, lblInvite, lblSettings, lblQrCode, lblContacts, lblExit})
        l->setVisible(isGroup);
    // A group node without a record keeps everything enabled from the loops above. Member levels 1
    // to 9 also keep those defaults.
    const tagEnumGroupParam *group = isGroup ? node->Group() : nullptr;
    if (!group)
        return;
    if (group->memlevel == 0) {
        menu_exit->setEnabled(true);
        lblExit->show();
    } else if (group->memlevel >= kManagerLevel) {
        menu_exit->setEnabled(false);
        lblExit->hide();
        if (group->grouptype == kInternalGroup) {
            menu_contacts->setEnabled(false);
            menu_invite->setEnabled(false);
            lblContacts->hide();
            lblInvite->hide();
        }
    }
}

void TfmGroup::PopupMenu1Popup()
{
    // Every entry managed here is hidden first, so each pop-up starts clean. With no selected
    // group, the menu keeps only the entries this method leaves alone.
    for (QAction *a : {popmnu_settings, popmnu_invite, popmnu_exit, popmnu_dissolve,
                       popmnu_subgroup, popmnu_importMembers, popmnu_distribute, popmnu_contacts,
                       popmnu_notice, popmnu_qrcode, popmnu_addMembers})
        a->setVisible(false);
    const tagEnumGroupParam *group = SelectedGroup();
    if (!group)
        return;
    popmnu_settings->setVisible(true);
    const bool internal = group->grouptype == kInternalGroup;
    popmnu_addMembers->setVisible(internal);
    popmnu_invite->setVisible(!internal);
    popmnu_contacts->setVisible(!internal);
    popmnu_notice->setVisible(true);
    popmnu_qrcode->setVisible(true);
    // The pop-up shows settings, notice and QR code plus these extras. Level 0 outside internal
    // groups adds invite, contacts and exit. Level 0 in an internal group adds add-members. Levels
    // 1 to 9 add invite and contacts, or add-members if internal. A manager outside internal
    // groups adds invite, contacts, sub-group, import and distribute. A manager of an internal
    // group adds only add-members.
    if (group->memlevel != 0) {
        if (group->memlevel < kManagerLevel || internal)
            return;
        popmnu_subgroup->setVisible(true);
        popmnu_importMembers->setVisible(true);
        popmnu_distribute->setVisible(true);
    } else if (!internal) {
        popmnu_exit->setVisible(true);
    }
}

void TfmGroup::PopupMenu2Popup()
{
    popmnu_copyMember->setVisible(false);
    // Whether removal is offered is left to Members, which is passed the selected group even when
    // that is null.
    popmnu_removeMember->setVisible(Members->OffersRemoval(SelectedGroup()));
}
