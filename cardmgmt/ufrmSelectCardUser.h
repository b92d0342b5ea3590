#pragma once
// "邀请加入": picks card holders of the organisation (distributed cards only) in two lists,
// the candidates sorted by name on the left and the chosen ones in the order chosen on the
// right. The group page and the exhibition groups read the chosen card ids.
#include "core/uCardInfo.h"
#include "core/uformBase.h"

#include <QStringList>
#include <vector>

class QPushButton;
class QTimer;
class QTreeWidget;

class TfrmSelectCardUser : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmSelectCardUser(QWidget *owner);
    ~TfrmSelectCardUser() override;

    // First loading, shortly after the picker shows.
    void Timer1Timer();
    void LoadCards();
    void btnAddClick();
    void btnAddAllClick();
    void btnRemoveClick();
    void btnRemoveAllClick();
    // The chosen cards' ids in the chosen list's order.
    QStringList GetSelectedIds() const;

    // Every card the service listed; the lists' entries point into it.
    std::vector<tagCARDINFO> Cards;

    QTreeWidget *lvAllCardUser = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnAddAll = nullptr;
    QPushButton *btnRemoveAll = nullptr;
    QTreeWidget *lvselectCard = nullptr;
    QPushButton *Button1 = nullptr; // 确定
    QPushButton *Button2 = nullptr; // 取消
    QTimer *Timer1 = nullptr;

  private:
    // Moves a copy of the entry into the list (the candidates sort it in) and deletes it.
    void MoveEntry(class QTreeWidgetItem *item, QTreeWidget *to);
};
