#pragma once
// "会展群": the groups linked to one exhibition, the members of the selected group with their
// cards or organisation details, and a smaller set of the group page's commands; plus creating
// a group of one of four kinds linked to the exhibition, and unlinking a group. Server calls run
// on the user-interface thread behind the dialog's wait window.
//
// The member list and its detail panels are a TGroupMemberPanel, as on the group page.
#include "api/uctrlExhibition.h"
#include "api/uctrlGroup.h"
#include "core/uformBase.h"

#include <QString>

class QAction;
class QMenu;
class QTimer;
class QToolBar;
class QTreeWidget;
class TGroupMemberPanel;
class TGroupTreeNode;

class TfrmExhbGroup : public TBaseForm
{
    Q_OBJECT
  public:
    // The record stays the page's.
    TfrmExhbGroup(QWidget *owner, const tagExhibitinfoParam *exhibition);
    ~TfrmExhbGroup() override;

    void FormShow();
    void Timer1Timer();
    void LoadGroupTree();
    void TreeView1Change();
    void UpdateCommands();
    void PopupMenu1Popup();
    void PopupMenu2Popup();

    // Fills the member list of the selected group; force 1 fetches the members anew.
    void ListGroupMembers(int force);

    // --- commands ------------------------------------------------------------------------------
    void ToolButton1Click(); // 刷新群列表
    void popmnu_treeview_grManageClick();
    void popmnu_treeview_invitejoininClick();
    void popmnu_treeview_groupcontactClick();
    void popmnu_qrcodeClick();
    void popmnugroupresourceClick();
    void popmnucreateexhbgroupClick();
    void popmnudeleteexhbgroupClick();
    void popmnu_groutmemberClick();
    void AskGroupContacts(const QString &groupId);

    TGroupTreeNode *SelectedNode() const;
    // The selected group (a node with a record, not the root); null otherwise.
    tagEnumGroupParam *SelectedGroup() const;

    const tagExhibitinfoParam *Exhibition = nullptr;
    TGroupTreeNode *RootNode = nullptr;
    // Listed groups without a contact of the organisation (copies).
    TRecordList<tagEnumGroupParam> NoContactGroups;

    QToolBar *ToolBar1 = nullptr;
    QAction *ToolButton1 = nullptr;         // 刷新群列表
    QAction *tbtninjoinin = nullptr;        // 邀请加入
    QAction *tbtngroupcontact = nullptr;    // 群联系人
    QAction *tbtnqrcode = nullptr;          // 群二维码
    QAction *tbngrresources = nullptr;      // 群资源
    QAction *ToolButton3 = nullptr;         // 创建会展群
    QAction *tbtndeleteexhbgroup = nullptr; // 解除群关联
    QAction *tbngrinfoManage = nullptr;     // 群信息
    QTreeWidget *TreeView1 = nullptr;
    // The member list with the card and organisation panels.
    TGroupMemberPanel *Members = nullptr;
    QTimer *Timer1 = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *popmnu_treeview_grManage = nullptr;
    QAction *popmnu_treeview_invitejoinin = nullptr;
    QAction *popmnu_treeview_groupcontact = nullptr;
    QAction *popmnu_qrcode = nullptr;
    QAction *popmnugroupresource = nullptr;
    QAction *popmnucreateexhbgroup = nullptr;
    QAction *popmnudeleteexhbgroup = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *popmnu_groutmember = nullptr;

  private:
    void BuildMenus();
    void BuildToolBar();
    void BuildMembers(QWidget *parent);
};
