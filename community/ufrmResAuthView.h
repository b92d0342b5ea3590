#pragma once
// "编辑公告接收者" / "编辑共享接收者": the people (cards of a department, members of a group) and
// the departments or sub-groups split into the candidates (left) and the recipients (right),
// moved between the two lists by their ticks. For an existing notice "确定" revokes and grants
// the difference itself; while publishing it only hands the chosen entries back.
#include "api/uctrlGroup.h"
#include "community/uResourceCommon.h"
#include "core/uformBase.h"

#include <QPixmap>
#include <QString>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TImageLabel;

class TfrmResAuthView : public TBaseForm
{
    Q_OBJECT
  public:
    // rights: the resource's current entries, or null (none, or not yet created); it must
    // outlive the dialog. An empty datumId: the resource is being published.
    TfrmResAuthView(QWidget *owner, int scope, int kind, const TAuthDatumIds *rights,
                    const QString &datumId, const tagResourceOwner &resourceOwner);
    ~TfrmResAuthView() override;

    // Row kinds.
    enum { rkUnit = 0, rkPerson = 1 };

    // Fetches the candidates and fills both lists; runs once the dialog is up.
    void LoadCandidates();
    // Sorts a list: departments or sub-groups first, then by caption ignoring letter case.
    static void SortRows(QTreeWidget *list);
    // ">>" and "<<": the ticked rows of `from` go, unticked, to `to`.
    void MoveTicked(QTreeWidget *from, QTreeWidget *to);
    // "全选" of a list: ticks or unticks all of its rows in turn.
    void ToggleAll(QTreeWidget *list);
    // Enter or the search picture: the next row whose caption begins with the box's text.
    void Search(QLineEdit *box, QTreeWidget *list);
    // Typing: the first row whose whole caption is the box's text.
    void FindExact(QLineEdit *box, QTreeWidget *list);
    // "确定".
    void btnOkClick();

    // The row the next search starts at; one for both boxes for the whole program run.
    static int SearchStart;

    const TAuthDatumIds *RightsList;
    QString OwnerId;
    QString DatumId;
    int Scope;
    int Kind;
    tagResourceOwner OwnerRecord;
    QString UnitWord; // "部门" or "群"
    // Built by "确定"; the publishing dialog takes it over.
    TAuthDatumIds ChosenList;

    QTreeWidget *lvAuthUser = nullptr;   // left: the candidates
    QTreeWidget *lvUnAuthUser = nullptr; // right: the recipients
    QLineEdit *EditLeftSearch = nullptr;
    QLineEdit *Edit1 = nullptr; // the right list's search box
    TImage *ImageLeftAll = nullptr;
    TImage *ImageRightAll = nullptr;
    TImageLabel *btnRight = nullptr; // ">>"
    TImageLabel *btnLeft = nullptr;  // "<<"
    TImageLabel *btnOk = nullptr;    // "确定"

  private:
    void BuildSide(int left, const QString &caption, const QString &column, QTreeWidget *&list,
                   QLineEdit *&search, TImage *&allPicture, const QString &listName,
                   const QString &searchName);
    QTreeWidgetItem *AddRow(int kind, const QString &id, const QString &caption, bool chosen);
    bool ChosenBefore(int kind, const QString &id) const;
    void PaintCell(QPainter &painter, const QRect &cell, QTreeWidgetItem *item);

    QPixmap tickOff_;
    QPixmap tickOn_;
    bool allTicked_[2] = {false, false}; // by list: left, right
};
