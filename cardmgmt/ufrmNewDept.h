#pragma once
// A department's name and description: the card page opens it to add a sub-department and to
// edit a department, the department picker to add a department on the way.
#include "core/uformBase.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmNewDept : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmNewDept(QWidget *owner);
    ~TfrmNewDept() override;

    // The texts as the user left them.
    QString DeptName() const;
    QString DeptDesc() const;

    // "提交": an empty name is refused, otherwise Submitted and the dialog closes.
    void Button_saveClick();

    bool Submitted = false;

    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit_deptName = nullptr;
    QPlainTextEdit *Memo_deptDesc = nullptr;
    QPushButton *Button_save = nullptr;
};
