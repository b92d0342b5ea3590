/*
 * Builds the password-reset dialog: one explanatory line and an e-mail edit on the upper band of a
 * TBaseForm body, with the band's submit button wired to Button1Click. The click checks the
 * address and asks FindPwd under a wait text. It accepts the dialog once the mail is reported
 * sent; otherwise it shows UnknownErrorText for LastResultCode and the dialog stays open.
 */
#include "shell/ufrmSetPwd.h"

#include "core/uMethodBase.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "platform/CodePage.h"
#include "shell/uAccountChecks.h"
#include "shell/uShellLook.h"
#include "shell/uctrlUser.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace quillet::shell;
namespace ui = quillet::ui;

TfrmSetPwd::TfrmSetPwd(QWidget *owner) : TBaseForm(owner, 376, 155)
{
    setObjectName(QStringLiteral("frmSetPwd"));
    setWindowTitle(QStringLiteral("找回密码"));
    const DialogBands bands = makeDialogBands(Body());
    Label2 = new QLabel(QStringLiteral("密码将被重置，重置后的密码将发送到您指定的单位邮箱"),
                        bands.upper);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(20, 16, 340, 22);
    Label1 = new QLabel(QStringLiteral("单位邮箱："), bands.upper);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 56, 70, 26);
    Edit_mail = new QLineEdit(bands.upper);
    Edit_mail->setObjectName(QStringLiteral("Edit_mail"));
    Edit_mail->setGeometry(92, 56, 262, 26);
    Edit_mail->setToolTip(QStringLiteral("稍后登录此邮箱找回密码"));
    Edit_mail->setPlaceholderText(QStringLiteral("稍后登录邮箱找回密码"));
    Button1 = bands.submit;
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Edit_mail->setFocus();
}

TfrmSetPwd::~TfrmSetPwd() = default;

void TfrmSetPwd::Button1Click()
{
    const QString hint = QStringLiteral("提示");
    const QString mail = Edit_mail->text();
    // Empty and malformed addresses share one branch, and the message is chosen by emptiness. The
    // format check sees the address converted to code page 936.
    if (mail.isEmpty() || !IsValidEmail(quillet::platform::toCodePage936(mail))) {
        ui::messageBox(
            this, mail.isEmpty() ? QStringLiteral("请输入邮箱") : QStringLiteral("邮箱格式不对"),
            hint, ui::MsgIcon::Warning);
        Edit_mail->setFocus();
        return;
    }
    bool sent = false;
    // FindPwd's answer comes back through the captured flag, which starts false. Every failure
    // code goes to UnknownErrorText, with no special cases.
    runWithWaitText(this, QStringLiteral("正在提交，请稍候......"), [&] { sent = FindPwd(mail); });
    if (sent) {
        ui::messageBox(this, QStringLiteral("邮件已发出，请登录邮箱，找回密码！"), hint,
                       ui::MsgIcon::Information);
        accept();
        return;
    }
    ui::messageBox(this, UnknownErrorText(LastResultCode), hint, ui::MsgIcon::Warning);
}
