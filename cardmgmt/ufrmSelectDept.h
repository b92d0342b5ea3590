#pragma once
// "移动到": the user picks a department of the organisation's tree, whose levels are fetched
// from the service when first opened, and may add a department on the way.
#include "api/uctrlDepart.h"
#include "core/uformBase.h"

#include <memory>

class QFrame;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmSelectDept : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmSelectDept(QWidget *owner);
    ~TfrmSelectDept() override;

    // The departid of the selected node's record; "" when none is selected.
    QString GetSelectedDeptId() const;

    // First tick after creation: builds the tree.
    void Timer1Timer();
    // The organisation as the only top node, with its first level loaded.
    void BuildTree();
    // LoadChildren behind a wait window whose bar follows the transfer, then the session check.
    void LoadChildrenWithWait(QTreeWidgetItem *node);
    // The node's sub-departments fetched anew; a failed fetch leaves it without children.
    void LoadChildren(QTreeWidgetItem *node);
    // A department selected for the first time is fetched once.
    void TreeView1Change();
    // The first selection or opening of a department fetches its sub-departments; the
    // organisation is fetched by BuildTree.
    void FetchOnce(QTreeWidgetItem *node);
    // "添加部门" under the selected node.
    void Button1Click();

    // The record of a node; null for none.
    static tagDEPARTMENT *Department(const QTreeWidgetItem *node);

    bool DeptAdded = false;

    QTreeWidget *TreeView1 = nullptr;
    QFrame *Panel1 = nullptr;
    QPushButton *Button1 = nullptr; // 添加部门
    QPushButton *Button2 = nullptr; // 确定
    QPushButton *Button3 = nullptr; // 取消
    QTimer *Timer1 = nullptr;

  private:
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, tagDEPARTMENT record);
};
