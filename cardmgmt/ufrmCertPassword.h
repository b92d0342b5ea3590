#pragma once
// Asks for the password of a certificate's private key. Each try goes to a check at once and the
// typed text is wiped; nothing of it stays in the dialog, and a wrong password is asked again.
#include "cardmgmt/uCertPrompts.h"
#include "core/uformBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmCertPassword : public TBaseForm
{
    Q_OBJECT
  public:
    TfrmCertPassword(QWidget *owner, const quillet::cardmgmt::PasswordRequest &request,
                     quillet::cardmgmt::PasswordCheck check);
    ~TfrmCertPassword() override;

    // True once the check accepted a password.
    bool Accepted() const { return accepted_; }

    QLabel *Label1 = nullptr; // the certificate
    QLabel *Label2 = nullptr; // what it signs
    QLabel *Label3 = nullptr;
    QLineEdit *Edit_pwd = nullptr;
    QLabel *LabelError = nullptr;
    QPushButton *Button1 = nullptr; // 确定
    QPushButton *Button2 = nullptr; // 取消

    void Button1Click();

  private:
    quillet::cardmgmt::PasswordCheck check_;
    bool accepted_ = false;
};
