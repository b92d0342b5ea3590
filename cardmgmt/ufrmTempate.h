#pragma once
// The template chooser ("选择模板"): the organisation's templates with a preview of the selected
// one; "选中" closes it with the OK result and the opener reads GetSelectedTemplate. With no
// template it offers to make one in the designer, and "新建模板" does so at any time; a template
// made here is uploaded, added and selected. Jobs run on the template job thread.
#include "core/uformBase.h"

#include <QString>

class QFrame;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TfmViewCard;

class TfrmTempate : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmTempate(QWidget *owner);
    ~TfrmTempate() override;

    // The card XML of the selected template; "" when none is selected or it has no record.
    QString GetSelectedTemplate() const;
    // The designer (blank), then the upload of what it made.
    void MakeTemplate();

    void Timer1Timer();
    void ListView1SelectItem(QTreeWidgetItem *item);
    void ListView1ColumnClick(int column);
    // The sort order of two rows under SortColumn and SortAscending.
    int ListView1Compare(QTreeWidgetItem *item1, QTreeWidgetItem *item2) const;
    void BitBtn3Click();

    int SortColumn = 0;
    bool SortAscending = true;

    QTreeWidget *ListView1 = nullptr;
    QFrame *Panel6 = nullptr;
    TfmViewCard *fmViewCard1 = nullptr;
    QFrame *Panel4 = nullptr;       // bottom bar
    QPushButton *BitBtn3 = nullptr; // "新建模板"
    QPushButton *BitBtn1 = nullptr; // "选中"
    QTimer *Timer1 = nullptr;
};
