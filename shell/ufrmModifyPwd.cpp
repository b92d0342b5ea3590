/*
 * Builds the password-change dialog as three starred edits on the upper band of a TBaseForm body,
 * and sends the change when the band's submit button is clicked. Button1Click checks the typed
 * values locally and stops at the first failure, showing a warning and putting the focus on the
 * edit to fix. It then calls ModifyPwd under a wait text. On success the new password goes to
 * rememberChangedPassword before the dialog accepts. On failure the result code picks the message,
 * and CheckSessionAndRelogin runs.
 */
#include "shell/ufrmModifyPwd.h"

#include "core/uMethodBase.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "shell/uAccountChecks.h"
#include "shell/uLoginSettings.h"
#include "shell/uSessionCheck.h"
#include "shell/uShellLook.h"
#include "shell/uctrlUser.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace quillet::shell;
namespace ui = quillet::ui;

namespace
{

// Lays out one row at the given top: a right-aligned label 80 wide at x 20, then a 220-wide
// starred edit at x 106, leaving a 6-pixel gap. The label is handed back through the reference so
// the caller's member is set, and input is capped at 15 characters.
QLineEdit *addPasswordRow(QWidget *parent, int top, QLabel *&label, const QString &labelName,
                          const QString &text, const QString &editName)
{
    label = new QLabel(text, parent);
    label->setObjectName(labelName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(20, top, 80, 26);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(editName);
    edit->setGeometry(106, top, 220, 26);
    setPasswordStars(edit);
    edit->setMaxLength(15);
    return edit;
}

} // namespace

TfrmModifyPwd::TfrmModifyPwd(QWidget *owner) : TBaseForm(owner, 360, 192)
{
    setObjectName(QStringLiteral("frmModifyPwd"));
    setWindowTitle(QStringLiteral("修改密码"));
    const DialogBands bands = makeDialogBands(Body());
    // Rows sit 42 pixels apart, at tops 18, 60 and 102. The submit button is not created here; it
    // is taken from the bands.
    Edit_old = addPasswordRow(bands.upper, 18, Label1, QStringLiteral("Label1"),
                              QStringLiteral("原密码："), QStringLiteral("Edit_old"));
    Edit_pwd = addPasswordRow(bands.upper, 60, Label2, QStringLiteral("Label2"),
                              QStringLiteral("新密码："), QStringLiteral("Edit_pwd"));
    Edit_pwd->setPlaceholderText(QStringLiteral("6至15位字符"));
    Edit_pwdConfirm =
        addPasswordRow(bands.upper, 102, Label3, QStringLiteral("Label3"),
                       QStringLiteral("确认密码："), QStringLiteral("Edit_pwdConfirm"));
    Edit_pwdConfirm->setPlaceholderText(QStringLiteral("再输一次新密码"));
    Button1 = bands.submit;
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Edit_old->setFocus();
}

TfrmModifyPwd::~TfrmModifyPwd() = default;

void TfrmModifyPwd::Button1Click()
{
    const QString hint = QStringLiteral("提示");
    // Shared by the three checks: it warns, then moves the focus to the field to fix. It is used
    // with return, so the first failed check ends the click.
    const auto refuse = [&](const QString &text, QLineEdit *focus) {
        ui::messageBox(this, text, hint, ui::MsgIcon::Warning);
        focus->setFocus();
    };
    const QString oldPassword = Edit_old->text();
    const QString newPassword = Edit_pwd->text();
    // The old password gets the same length check, so one of the wrong length is refused before
    // any request is made.
    if (!IsAcceptedPasswordLength(oldPassword))
        return refuse(QStringLiteral("密码6至15位"), Edit_old);
    if (!IsAcceptedPasswordLength(newPassword))
        return refuse(QStringLiteral("密码6至15位"), Edit_pwd);
    if (!SamePassword(newPassword, Edit_pwdConfirm->text()))
        return refuse(QStringLiteral("两次密码输入不一致"), Edit_pwdConfirm);

    // The lambda returns nothing, so ModifyPwd's answer comes back through this captured flag. It
    // starts false, so if the assignment does not happen the result counts as a failure.
    bool changed = false;
    runWithWaitText(this, QStringLiteral("正在提交，请稍候......"),
                    [&] { changed = ModifyPwd(oldPassword, newPassword); });
    if (changed) {
        // The new password is stored only after the change call reports success.
        rememberChangedPassword(newPassword);
        ui::messageBox(this, QStringLiteral("修改成功！"), hint, ui::MsgIcon::Information);
        accept();
        return;
    }
    // Two result codes have their own text, and any other code is turned into text by
    // UnknownErrorText. The session check runs after every failure message, whatever the code, and
    // the dialog stays open.
    const int code = LastResultCode;
    const QString text = code == -905   ? QStringLiteral("原密码错误！")
                         : code == -903 ? QStringLiteral("会话超时！请重新登录！")
                                        : UnknownErrorText(code);
    ui::messageBox(this, text, hint, ui::MsgIcon::Warning);
    CheckSessionAndRelogin();
}
