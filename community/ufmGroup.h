#pragma once
// The "群" page: the groups the organisation manages (with their sub-groups) and the groups it
// has joined on the left; on the right the members of the selected group, where organisations
// unfold into their contacts and departments into their cards and sub-departments, beside the
// card of the selected person or the details of the selected organisation. Server work runs on
// TThreadGroup behind the page's wait dialog; messages go through the injectable services.
//
// ufmGroup.cpp keeps the frame, the tree and its loading (the member list and the detail
// panels are a TGroupMemberPanel); ufmGroupMenus.cpp the menus, image-labels and their states;
// ufmGroupCommands.cpp the commands.
#include "api/uctrlGroup.h"
#include "community/uGroupMemberPanel.h"
#include "core/ufmBaseP.h"

#include <QString>
#include <QTreeWidgetItem>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QMenu;
class QTimer;
class QTreeWidget;
class TImageLabel;
class TfmGroup;

// A node of the group tree: a root (no record) or a group that owns its record.
class TGroupTreeNode : public QTreeWidgetItem
{
  public:
    static constexpr int Type = QTreeWidgetItem::UserType + 3;

    TGroupTreeNode(const QString &text, int imageIndex);
    TGroupTreeNode(std::unique_ptr<tagEnumGroupParam> group, int imageIndex);
    ~TGroupTreeNode() override;

    int ImageIndex() const { return imageIndex_; }
    tagEnumGroupParam *Group() const { return group_.get(); }
    // Replaces the record; the old one is released.
    void SetGroup(std::unique_ptr<tagEnumGroupParam> group);

  private:
    int imageIndex_;
    std::unique_ptr<tagEnumGroupParam> group_;
};

// The node, when the item is one of the group tree's nodes.
TGroupTreeNode *AsGroupNode(QTreeWidgetItem *item);

// Windows of the page that other parts of the client provide. An empty one leaves its command
// without effect.
struct TGroupPageWindows {
    // The notices (kind 1) or shared files (kind 11) of a group, modal over the owner; when
    // empty, the page opens its own notices window.
    std::function<void(QWidget *owner, tagEnumGroupParam &group, int kind)> resources;
    // "批量添加成员" and "分发成员" for a managed group.
    std::function<void(TfmGroup *page, tagEnumGroupParam &group)> importMembers;
    std::function<void(TfmGroup *page, tagEnumGroupParam &group)> distributeMembers;
    // "导出抽奖数据": the group's members as listed anew, and the group's id.
    std::function<void(QWidget *owner, TRecordList<tagEnumGroupMemberParam> members,
                       const QString &groupId)>
        exportMembers;
};
void SetGroupPageWindows(TGroupPageWindows windows);
const TGroupPageWindows &GroupPageWindows();

class TfmGroup : public TfmBaseP
{
    Q_OBJECT
  public:
    explicit TfmGroup(QWidget *owner);
    ~TfmGroup() override;

    // --- tree (ufmGroup.cpp) -------------------------------------------------------------------
    // Rebuilds the tree; with withApplies 1 also the pending join requests, which are then
    // offered from Timer2.
    void LoadGroupTree(int withApplies);
    // Puts the groups of a list under the node (kind 1 managed, 2 joined).
    void FillNode(QTreeWidgetItem *node, std::optional<TRecordList<tagEnumGroupParam>> list,
                  int kind);
    // The sub-groups of the selected managed group, once per group record.
    void LoadSubGroups();
    void TreeView1Change();
    void Timer3Timer();
    void Timer2Timer();

    // The selected node; null when none.
    TGroupTreeNode *SelectedNode() const;
    // The selected group when a group node is selected (a node with a record, not a root).
    tagEnumGroupParam *SelectedGroup() const;

    // Fills the member list of the selected group; force 1 fetches the members anew.
    void ListGroupMembers(int force);

    // --- menus and states (ufmGroupMenus.cpp) ----------------------------------------------
    void UpdateCommandStates();
    void PopupMenu1Popup();
    void PopupMenu2Popup();

    // --- commands (ufmGroupCommands.cpp) ---------------------------------------------------
    void menu_refreshClick();
    void menu_groupInfoClick();
    void menu_inviteClick();
    void menu_contactsClick();
    void menu_qrcodeClick();
    void menu_noticeClick();
    void popmnu_shareClick();
    void menu_exitClick();
    void menu_dissolveClick();
    void menu_searchClick();
    void menu_createClick();
    void menu_createCompanyClick();
    void popmnu_subgroupClick();
    void popmnu_exportClick();
    void popmnu_addMembersClick();
    void popmnu_importMembersClick();
    void popmnu_distributeClick();
    void popmnu_removeMemberClick();
    void popmnu_copyMemberClick();

    // --- page fields ---------------------------------------------------------------------------
    TGroupTreeNode *RootManaged = nullptr; // "管理的群"
    TGroupTreeNode *RootJoined = nullptr;  // "加入的群"
    // Join requests waiting for an answer, from the last full load.
    std::optional<TRecordList<tagEnumApplyParam>> PendingApplies;
    // Groups without a contact of the organisation, from the last full load.
    TRecordList<tagEnumGroupParam> GroupsWithoutContacts;

    // --- controls, named as the design names them -------------------------------------------
    QFrame *Panel_left = nullptr;
    QFrame *Panel3 = nullptr;         // left bar
    TImageLabel *lblSearch = nullptr; // 查找加入群
    TImageLabel *lblCreate = nullptr; // 创建群
    QTreeWidget *TreeView1 = nullptr;
    QFrame *Panel2 = nullptr;           // right bar
    TImageLabel *lblNotice = nullptr;   // 公　告
    TImageLabel *lblShare = nullptr;    // 共　享
    TImageLabel *lblInvite = nullptr;   // 邀请加入群
    TImageLabel *lblSettings = nullptr; // 群设置
    TImageLabel *lblQrCode = nullptr;   // 群二维码
    TImageLabel *lblContacts = nullptr; // 群联系人
    TImageLabel *lblExit = nullptr;     // 退出群
    TImage *Image10 = nullptr;          // refresh
    // The member list with the card and organisation panels.
    TGroupMemberPanel *Members = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;

    // The frame's menu "群": no window shows it, but it keeps the commands' enabled states.
    QMenu *MainMenu1 = nullptr;
    QAction *menu_refresh = nullptr;
    QAction *menu_groupInfo = nullptr;
    QAction *menu_invite = nullptr;
    QAction *menu_contacts = nullptr;
    QAction *menu_qrcode = nullptr;
    QAction *menu_notice = nullptr;
    QAction *menu_exit = nullptr;
    QAction *menu_dissolve = nullptr;
    QAction *menu_search = nullptr;
    QAction *menu_create = nullptr;
    QAction *menu_createCompany = nullptr;

    QMenu *PopupMenu1 = nullptr; // tree
    QAction *popmnu_settings = nullptr;
    QAction *popmnu_invite = nullptr;
    QAction *popmnu_contacts = nullptr;
    QAction *popmnu_qrcode = nullptr;
    QAction *popmnu_notice = nullptr;
    QAction *popmnu_share = nullptr;
    QAction *popmnu_exit = nullptr;
    QAction *popmnu_dissolve = nullptr;
    QAction *popmnu_export = nullptr;
    QAction *popmnu_subgroup = nullptr;
    QAction *popmnu_addMembers = nullptr;
    QAction *popmnu_importMembers = nullptr;
    QAction *popmnu_distribute = nullptr;

    QMenu *PopupMenu2 = nullptr; // member list
    QAction *popmnu_removeMember = nullptr;
    QAction *popmnu_copyMember = nullptr;

  private:
    void BuildFrame();
    void BuildLeft(QWidget *parent);
    void BuildRight(QWidget *parent);
    void BuildMenus();
    TImageLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, int width,
                           void (TfmGroup::*handler)());
    // How the member panel reaches the service: through the page's job thread.
    TMemberPanelCalls MemberCalls();
    // Opens the notices or shares of the selected group.
    void OpenResources(int kind);
    // After a change of a group: the tree without the join requests.
    void ReloadTreeAfterChange();
};
