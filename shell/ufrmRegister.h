#pragma once
// Registration of a new organisation account: e-mail address (the later login account), name,
// contact person, telephone and password. On success the server mails an activation link.
#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TImage;

namespace quillet::shell
{
class TImageButton;
}

class TfrmRegster : public QDialog
{
    Q_OBJECT
  public:
    explicit TfrmRegster(QWidget *owner);
    ~TfrmRegster() override;

    QFrame *Panel2 = nullptr; // title bar
    QLabel *Label9 = nullptr; // title
    TImage *Image2 = nullptr; // close image
    QLineEdit *Edit_mail = nullptr;
    QLineEdit *Edit_name = nullptr;
    QLineEdit *Edit_user = nullptr;
    QLineEdit *Edit_tel = nullptr;
    QLineEdit *Edit_pwd = nullptr;
    QLineEdit *Edit_pwdConfirm = nullptr;
    // The picture-code and server rows and the submit button stay hidden.
    QLabel *Label7 = nullptr;
    QLineEdit *Edit_imgcode = nullptr;
    TImage *Image_imgcode = nullptr;
    QLabel *Label8 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *Button1 = nullptr;
    quillet::shell::TImageButton *Label_name = nullptr;

    void Button1Click();
    void Label_nameClick();
    void Image2Click();
    void Image_imgcodeClick();

  private:
    void BuildForm();
    QLineEdit *AddRow(QWidget *parent, int top, const QString &label, const QString &labelName,
                      const QString &panelName, const QString &editName);
    // Shows the warning, puts the focus on the field, and answers false.
    bool Refuse(const QString &text, QLineEdit *focus);
};
