/*
 * Declares the password-change form: a TBaseForm holding three password edits and a submit button,
 * whose click runs Button1Click's checks and then the change request.
 */
#pragma once
// Change of the logged-in organisation's password.
#include "core/uformBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmModifyPwd : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmModifyPwd(QWidget *owner);
    ~TfrmModifyPwd() override;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Edit_old = nullptr;
    QLineEdit *Edit_pwd = nullptr;
    QLineEdit *Edit_pwdConfirm = nullptr;
    QPushButton *Button1 = nullptr;

    void Button1Click();
};
