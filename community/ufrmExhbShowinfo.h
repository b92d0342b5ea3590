#pragma once
// "展会详情": an exhibition found by the search page, with its exhibitor groups; the
// organisation can ask to join one of them or create an audience group linked to the exhibition.
#include "api/uctrlExhibition.h"
#include "core/uformBase.h"

#include <QString>

class QAction;
class QMenu;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class TExhibitionSheet;

class TfrmExhbShowinfo : public TBaseForm
{
    Q_OBJECT
  public:
    // Takes a copy of the search page's record.
    TfrmExhbShowinfo(QWidget *owner, const tagExhibitinfoParam &record);
    ~TfrmExhbShowinfo() override;

    void LoadDetails();
    void ListExhibitorGroups();
    void PopupMenu2Popup();
    // "申请加入参展商群" and "申请加入".
    void popmnu_searchgr_joiningrClick();
    // "创建观众群".
    void Button2Click();
    void AskGroupContacts(const QString &groupId);

    // The group of a list row; null for none.
    static tagEnumGroupParam *GroupOf(QTreeWidgetItem *item);

    tagExhibitinfoParam Record; // the search's record, then the full one
    QTreeWidget *ListView1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *popmnu_searchgr_joiningr = nullptr;
    QPushButton *Button1 = nullptr; // 申请加入参展商群
    QPushButton *Button2 = nullptr; // 创建观众群
    QScrollArea *ScrollBox1 = nullptr;
    TExhibitionSheet *Panel2 = nullptr;
};
