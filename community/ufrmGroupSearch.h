#pragma once
// "查找加入群": finds public groups by keyword and applies to join one, naming the
// organisation's contacts and a message.
#include "api/uctrlGroup.h"
#include "core/uformBase.h"

class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

class TfrmGroupSearch : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmGroupSearch(QWidget *owner);
    ~TfrmGroupSearch() override;

    void btnSearchClick(); // 查找
    void btnJoinClick();   // 申请加入
    void PopupMenu1Popup();
    // The group of the selected entry; null when none is selected.
    const tagSearchGroupParam *SelectedGroup() const;

    TRecordList<tagSearchGroupParam> Groups;

    QTreeWidget *ListView1 = nullptr;
    QLineEdit *edtKeyword = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnJoin = nullptr;
    QMenu *PopupMenu1 = nullptr;
};
