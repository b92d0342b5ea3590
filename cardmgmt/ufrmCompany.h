#pragma once
// The organisation's registered data and its introduction. The card page fills the controls
// from the service, shows the dialog and, when it was submitted, reads them back.
#include "core/Uutil.h"
#include "core/uformBase.h"

class QComboBox;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmCompany : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmCompany(QWidget *owner);
    ~TfrmCompany() override;

    // The founding date as the class library's date-time; dates before 1970-01-01 show as that
    // day. The time of day is kept, though the picker shows only the date.
    void SetRegDate(TDateTime date);
    TDateTime RegDate() const;

    // "提交": a legal representative is required; then Submitted and the dialog closes.
    void Button_submitClick();

    bool Submitted = false;

    QLineEdit *Edit_legalname = nullptr;
    QDateTimeEdit *DateTimePicker_regdate = nullptr;
    QLineEdit *Edit_reglocation = nullptr;
    QLineEdit *Edit_regmoney = nullptr;
    QComboBox *ComboBox_corpchar = nullptr;
    QComboBox *ComboBox_trade = nullptr;
    QPlainTextEdit *Memo_range = nullptr;
    QPlainTextEdit *Memo_infomation = nullptr;
    QFrame *Panel2 = nullptr;
    QPushButton *Button_submit = nullptr;
};
