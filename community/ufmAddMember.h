#pragma once
// "添加内部群成员": adds staff cards and whole departments of the organisation as members of an
// internal group. Departments load as they are selected; the chosen entries go to the service
// in one request.
#include "api/uctrlDepart.h"
#include "api/uctrlGroup.h"
#include "core/uformBase.h"

#include <QString>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfmAddMember : public TBaseForm
{
    Q_OBJECT
  public:
    TfmAddMember(QWidget *owner, const QString &groupId);
    ~TfmAddMember() override;

    // The organisation as the root, its departments and cards, the root selected.
    void FirstLoad();
    // Child departments of a node that has none yet.
    void LoadChildDepartments(QTreeWidgetItem *node);
    // Fetches the department's cards once and lists the distributed ones.
    void ShowDepartmentCards(QTreeWidgetItem *node);
    void TreeView1Change();
    void btnAddClick();     // 添加>
    void btnAddDeptClick(); // 添加部门
    void btnAddAllClick();  // 全部添加>>
    void btnRemoveClick();  // < 移除
    void btnRemoveAllClick();
    void btnOkClick(); // 确定

    // The department record of a tree node; null for none.
    tagDEPARTMENT *Department(QTreeWidgetItem *node) const;
    // The chosen entries, in list order.
    std::vector<tagAddGroupMemberIdsParam> ChosenMembers() const;

    QString GroupId;

    QPushButton *btnAddDept = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QTreeWidget *lvDeptMembers = nullptr; // 部门成员
    QPushButton *btnAdd = nullptr;
    QPushButton *btnAddAll = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnRemoveAll = nullptr;
    QPushButton *btnOk = nullptr;
    QTreeWidget *lvMembers = nullptr; // 添加成员

  private:
    // True when the id is already chosen.
    bool IsChosen(const QString &id) const;
    void Choose(const QString &id, int type, const QString &caption);
};
