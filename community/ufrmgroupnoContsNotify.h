#pragma once
// "以下群没有指定单位联系人": groups without a contact of the organisation; contacts are named for
// one group (pop-up or double click) or the same ones for all listed groups. Shown without
// blocking its owner; it frees itself when closed.
#include "api/uctrlGroup.h"
#include "core/uformBase.h"

#include <QString>

class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmgroupnoContsNotify : public TBaseForm
{
    Q_OBJECT
  public:
    TfrmgroupnoContsNotify(QWidget *owner, const TRecordList<tagEnumGroupParam> &groups);
    ~TfrmgroupnoContsNotify() override;

    // "指定联系人" for the selected group.
    void PopNameContactsClick();
    // "统一指定联系人": the same contacts for every listed group, then the window closes.
    void Button1Click();
    void PopupMenu1Popup();

    QTreeWidget *ListView1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QPushButton *Button1 = nullptr;

  private:
    // The picked contact ids; empty when the user named none (and was told so).
    QStringList PickContacts();
};
