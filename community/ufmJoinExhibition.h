#pragma once
// The "会展查询" page: a search over all exhibitions by name, dates, province and city, the
// matches 50 a page, and the details of a match. The pager repeats the last search's criteria.
#include "api/uctrlExhibition.h"
#include "core/ufmBaseP.h"

#include <QString>

class QAction;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TImage;

class TfmJoinExhibition : public TfmBaseP
{
    Q_OBJECT
  public:
    static constexpr int kPageSize = 50;

    explicit TfmJoinExhibition(QWidget *owner);
    ~TfmJoinExhibition() override;

    // "查询": a new search from the criteria in the edits, from page 1.
    void Button1Click();
    // Page n of the last search; nothing unless 1 <= n <= the page count.
    void GoToPage(int n);
    void EnablePager(bool on);
    void PopupMenu2Popup();
    void popmnuexhbdetailClick();

    // The record of a list row; null for none.
    static tagExhibitinfoParam *RecordOf(QTreeWidgetItem *item);

    int CurrentPage = 1;
    int PageCount = 1;
    qint64 SearchStart = 0;
    qint64 SearchEnd = 0;
    QString SearchName;
    QString SearchProvince;
    QString SearchCity;

    QLineEdit *edtname = nullptr;
    QDateTimeEdit *edtstartdate = nullptr;
    QDateTimeEdit *edtenddate = nullptr;
    QLineEdit *edtsheng = nullptr;
    QLineEdit *edtcity = nullptr;
    QPushButton *Button1 = nullptr; // 查询
    QTreeWidget *ListView1 = nullptr;
    QLabel *labPageno = nullptr;
    TImage *labPagefirst = nullptr;
    TImage *labPagePre = nullptr;
    TImage *labPageNext = nullptr;
    TImage *labPageend = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *popmnuexhbdetail = nullptr;

  private:
    void BuildLeft(QWidget *panel);
    void BuildRight(QWidget *panel);
    // Puts a page of matches into the list (the page owns their records).
    void FillList(TRecordList<tagExhibitinfoParam> &list);
    void ShowPageNo(int page, int count);
    static int PagesFor(int total);
};
