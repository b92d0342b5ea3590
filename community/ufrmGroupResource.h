#pragma once
// The notices ("公告") or shared files ("共享") of one department or group, twelve to a page in
// the service's order: publishing, details with the attachments, who has read one, a notice's
// recipients, and deleting one or several. Server work runs on the group job thread behind the
// window's wait dialog.
#include "api/uctrlGroup.h"
#include "community/uResourceCommon.h"
#include "core/uformBase.h"

#include <QPixmap>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TImageLabel;

class TfrmGroupResource : public TBaseForm
{
    Q_OBJECT
  public:
    TfrmGroupResource(QWidget *owner, int scope, int kind, const tagResourceOwner &resourceOwner);
    ~TfrmGroupResource() override;

    // Loads page n (1 to PageCount) with a title filter; a refused load leaves the list as it was.
    void LoadPage(int n, const QString &like);
    // Shows a page that came back: its rows, PageNo and PageCount from the total.
    void ShowPage(TRecordList<tagGroupEnumResourceParam> *list, int n, int total);
    // The search box's text without leading and trailing blanks.
    QString SearchText() const;

    // Paging.
    void FirstPageClick();
    void PriorPageClick();
    void NextPageClick();
    void LastPageClick();
    void EditpagenoEnter();

    // "新　建".
    void Label6Click();
    // "删　除" (top): into or out of the selection mode.
    void Label7Click();
    // "全选".
    void Label5Click();
    // The red "删　除": deletes the ticked rows.
    void Label8Click();
    // A click on a row in the selection mode switches its tick.
    void ToggleRow(QTreeWidgetItem *row);

    // The pop-up's commands, for the selected row.
    void ShowDetail();
    void ShowReadList();
    void EditRecipients();
    void DeleteSelected();

    // The record of a row; null for none.
    tagGroupEnumResourceParam *RecordOf(QTreeWidgetItem *row);
    bool SelectionMode() const { return selectionMode_; }

    QString OwnerId;
    int Level;
    int Scope;
    tagResourceOwner OwnerRecord;
    int Kind;
    int PageNo = 1;
    int PageCount = 1;
    int PageSize = kResourcePageSize;
    // The records of the shown page.
    TRecordList<tagGroupEnumResourceParam> Rows;

    TImageLabel *Label6 = nullptr; // 新　建
    TImageLabel *Label7 = nullptr; // 删　除 (top)
    QLineEdit *Edit_SearchParam1 = nullptr;
    TImage *Image10 = nullptr; // refresh
    QLabel *Label1 = nullptr;  // the kind text over the titles
    QTreeWidget *ListView1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *popmnuDetail = nullptr;
    QAction *popmnuReadList = nullptr;
    QAction *popmnuRecipients = nullptr;
    QAction *popmnuModify = nullptr;
    QAction *popmnuDelete = nullptr;
    TImage *Label5 = nullptr;      // 全选
    TImage *Image1 = nullptr;      // its tick picture
    TImageLabel *Label8 = nullptr; // the red 删　除
    QLineEdit *Editpageno = nullptr;
    QLabel *labPageno = nullptr;
    TImage *LabelFirst = nullptr; // |<
    TImage *LabelPrior = nullptr; // <
    TImage *LabelNext = nullptr;  // >
    TImage *LabelLast = nullptr;  // >|

  private:
    void BuildTopBar();
    void BuildBottomBar();
    void PaintCell(QPainter &painter, const QRect &cell, QTreeWidgetItem *row, int column);
    void PopupMenu1Popup(const QPoint &pos);
    void CountTicks();
    void SetDeleteButton(bool enabled, const QString &caption);
    // After a job: the text of LastResultCode when it is not 0. True when it is 0.
    bool JobSucceeded();
    bool DeleteResources(const QStringList &ids, const QString &failureCaption);

    QPixmap tickOff_;
    QPixmap tickOn_;
    QPixmap noticeIcon_;
    QPixmap shareIcon_;
    bool selectionMode_ = false;
    bool allTicked_ = false;
};

// Opens the window modal over the owner and frees it when it closes.
void OpenGroupResource(QWidget *owner, int kind, const tagResourceOwner &resourceOwner);
