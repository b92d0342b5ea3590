/*
 * Builds the private-key password prompt and hands each typed password straight to the caller's
 * check. The constructor lays out the certificate and target labels, the masked edit and a hidden
 * error line on the dialog bands. Button1Click empties the edit and runs check_, then closes with
 * accept on Accepted, stays open with the error shown on Wrong, or closes with reject on Failed.
 */
#include "cardmgmt/ufrmCertPassword.h"

#include "shell/uShellLook.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace quillet::cardmgmt;

TfrmCertPassword::TfrmCertPassword(QWidget *owner, const PasswordRequest &request,
                                   PasswordCheck check)
    : TBaseForm(owner, 400, 200), check_(std::move(check))
{
    setObjectName(QStringLiteral("frmCertPassword"));
    setWindowTitle(QStringLiteral("输入私钥密码"));
    const quillet::shell::DialogBands bands = quillet::shell::makeDialogBands(Body());
    // Labels are plain text, so a certificate or target name that contains markup is shown as
    // typed rather than rendered.
    const auto addLabel = [&](const QString &name, const QString &text, int top) {
        auto *label = new QLabel(text, bands.upper);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(24, top, 352, 22);
        return label;
    };
    Label1 = addLabel(QStringLiteral("Label1"), request.certificate, 14);
    Label2 = addLabel(QStringLiteral("Label2"), request.target, 40);
    // The second line is hidden when the request names no target.
    Label2->setVisible(!request.target.isEmpty());
    Label3 = addLabel(QStringLiteral("Label3"), QStringLiteral("私钥密码："), 74);
    // Resized after addLabel so the caption fits beside the edit, which starts at x 100.
    Label3->setGeometry(24, 74, 76, 26);
    Edit_pwd = new QLineEdit(bands.upper);
    Edit_pwd->setObjectName(QStringLiteral("Edit_pwd"));
    Edit_pwd->setGeometry(100, 74, 276, 26);
    quillet::shell::setPasswordStars(Edit_pwd);
    LabelError =
        addLabel(QStringLiteral("LabelError"), QStringLiteral("密码不正确，请重新输入"), 106);
    LabelError->setStyleSheet(QStringLiteral("color: #d00000;"));
    LabelError->hide();

    Button1 = bands.submit;
    Button1->setText(QStringLiteral("确定"));
    Button2 = new QPushButton(QStringLiteral("取消"), bands.bottom);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFixedSize(84, 26);
    // The cast relies on the bottom band's layout being a QHBoxLayout; 取消 is placed after the
    // submit button.
    static_cast<QHBoxLayout *>(bands.bottom->layout())->addWidget(Button2);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Edit_pwd->setFocus();
}

TfrmCertPassword::~TfrmCertPassword()
{
    // The edit can still hold a typed password when the dialog closes by 取消 or the window's close
    // button; this empties it.
    Edit_pwd->setText(QString());
}

void TfrmCertPassword::Button1Click()
{
    // The edit lets go of its text first, so wiping our copy wipes the only one; setText, unlike
    // clear, also drops the undo history that holds what was typed.
    QString typed = Edit_pwd->text();
    Edit_pwd->setText(QString());
    PasswordVerdict verdict = PasswordVerdict::Failed;
    {
        const SecretBytes password = SecretBytes::takeFrom(typed);
        // With no check at all the verdict is Failed, which rejects the dialog.
        verdict = check_ ? check_(password) : PasswordVerdict::Failed;
    }
    switch (verdict) {
    case PasswordVerdict::Accepted:
        accepted_ = true;
        accept();
        break;
    // A wrong password keeps the dialog open, with the error line shown and the emptied edit
    // focused for another try.
    case PasswordVerdict::Wrong:
        LabelError->show();
        Edit_pwd->setFocus();
        break;
    case PasswordVerdict::Failed:
        reject();
        break;
    }
}
