#pragma once
// Password recovery: the server resets the organisation's password and mails the new one.
#include "core/uformBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmSetPwd : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmSetPwd(QWidget *owner);
    ~TfrmSetPwd() override;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit_mail = nullptr;
    QPushButton *Button1 = nullptr;

    void Button1Click();
};
