#pragma once
// "邀请加入": the user picks holders of the organisation's distributed cards. The left list
// holds the candidates (status 0 only), kept in name order; the right list the chosen ones, in
// the order they were added. The opener reads the chosen card ids after OK.
#include "core/uCardInfo.h"
#include "core/uformBase.h"

#include <QStringList>
#include <vector>

class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmSelectCardUser : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmSelectCardUser(QWidget *owner);
    ~TfrmSelectCardUser() override;

    // The card ids of the chosen entries, in list order.
    QStringList GetSelectedIds() const;

    // First tick after creation: LoadCards.
    void Timer1Timer();
    // Every card of the organisation, behind a wait window; the distributed ones become
    // candidates.
    void LoadCards();
    void btnAddClick();
    void btnAddAllClick();
    void btnRemoveClick();
    void btnRemoveAllClick();

    // The record an entry stands for.
    const tagCARDINFO *Card(const QTreeWidgetItem *entry) const;

    QTreeWidget *lvAllCardUser = nullptr;
    QTreeWidget *lvselectCard = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnAddAll = nullptr;
    QPushButton *btnRemoveAll = nullptr;
    QPushButton *Button1 = nullptr; // 确定
    QPushButton *Button2 = nullptr; // 取消
    QTimer *Timer1 = nullptr;

  private:
    // A new entry for the record: sorted into the candidates, or appended to the chosen list.
    void AddCandidate(int record);
    void AddChosen(int record);
    void SetChosenButtons(bool enabled);
    void SetCandidateButtons(bool enabled);

    std::vector<tagCARDINFO> cards_; // the records; entries refer to them by index
};
