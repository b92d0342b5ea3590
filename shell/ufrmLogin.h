#pragma once
// The login window: the organisation's administrator signs in with the organisation's e-mail
// address and password. The start instance shows itself when made; the session check makes
// temporary ones and shows them modally. Closing it in any way ends the program; a successful
// login records the session, remembers the account, shows the main window and closes the window.
#include <QByteArray>
#include <QDialog>
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class TImage;
class TfrmShowInfo;
class TThreadBaseP;

namespace quillet::shell
{
class TImageButton;
}

class TfrmLogin : public QDialog
{
    Q_OBJECT
  public:
    // showAtOnce: the start instance, which shows itself as soon as it is made.
    explicit TfrmLogin(QWidget *owner, bool showAtOnce = false);
    ~TfrmLogin() override;

    QFrame *Panel2 = nullptr;  // title bar
    QFrame *Panel10 = nullptr; // behind the close image
    TImage *Image3 = nullptr;  // close image
    TImage *Image4 = nullptr;  // banner background
    TImage *Image1 = nullptr;  // banner picture
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QFrame *Panel7 = nullptr;
    QFrame *Panel8 = nullptr;
    QLineEdit *Edit_UserName = nullptr;
    QLineEdit *Edit_Password = nullptr;
    QCheckBox *CheckBox_setPwd = nullptr;
    QCheckBox *CheckBox_isAutoLogin = nullptr;
    quillet::shell::TImageButton *Label_name = nullptr; // the login button
    TImage *Label4 = nullptr;                           // "注册帐号"
    TImage *Label5 = nullptr;                           // " 忘了密码"

    TfrmShowInfo *WaitForm = nullptr;
    int ThreadOk = 0;

    // Handlers.
    void Label_nameClick();
    void CheckBox_setPwdClick();
    void CheckBox_isAutoLoginClick();
    void Label4Click();
    void Label5Click();
    void Image3Click();

    // True once a login of this window was accepted.
    bool LoginSucceeded() const { return succeeded_; }

  public slots:
    void reject() override;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void BuildForm();
    void FormShow();
    void DoLogin();
    void LoadSettings();
    void SaveSettings(const QString &account, const QString &password);
    void OnLoginDone(TThreadBaseP *Sender, int Command, int Success, int Result, void *Param);
    void RecordSession(const QString &account, const QString &userid, const QString &name,
                       int usertype);
    void Finish();

    bool succeeded_ = false;
};

// The start instance, made by the program's start; it lives until the program ends.
extern TfrmLogin *frmLogin;

// The caption the login button gets back after a login attempt.
inline constexpr char kLoginButtonIdleCaption[] = "登录(&L)";
