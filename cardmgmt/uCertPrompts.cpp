/*
 * Provides the prompts that signing and import go through. By default these are dialogs kept in a
 * function-local static; a test can install other prompts through a plain pointer that
 * setCertificatePrompts swaps. ImportCertificateInteractively chains a file dialog, a PKCS#12
 * check and the password prompt. The password check performs the import itself, so each password
 * typed is a full import attempt, and the last attempt's result decides which message follows.
 */
#include "cardmgmt/uCertPrompts.h"

#include "cardmgmt/ufrmCertPassword.h"
#include "cardmgmt/ufrmSelectCert.h"
#include "core/uUiServices.h"
#include "platform/StandardFolders.h"

#include <QFileInfo>
#include <optional>

namespace quillet::cardmgmt
{

namespace
{

class DialogPrompts : public CertificatePrompts
{
  public:
    QString chooseCertificate(QWidget *owner, const QString &target) override
    {
        TfrmSelectCert dialog(owner, target);
        // SelectedId is read only when the chooser was accepted, so a cancelled chooser always
        // yields empty text.
        return dialog.exec() == QDialog::Accepted ? dialog.SelectedId() : QString();
    }
    bool askPassword(QWidget *owner, const PasswordRequest &request,
                     const PasswordCheck &check) override
    {
        TfrmCertPassword dialog(owner, request, check);
        // The exec return code is not used; the dialog's own Accepted flag is what reports whether
        // `check` accepted a password.
        dialog.exec();
        return dialog.Accepted();
    }
};

DialogPrompts &dialogPrompts()
{
    static DialogPrompts prompts;
    return prompts;
}

// Not owned. While it is null, certificatePrompts falls back to the dialogs.
CertificatePrompts *installed = nullptr;

// Every result other than NoKey and NotSaved gets the generic cannot-read text, and Unreadable is
// among them.
QString importFailureText(ImportResult result)
{
    switch (result) {
    case ImportResult::NoKey:
        return QStringLiteral("证书文件中没有私钥，或者私钥与证书不匹配");
    case ImportResult::NotSaved:
        return QStringLiteral("保存证书失败");
    default:
        return QStringLiteral("无法读取证书文件，请选择含私钥的个人证书文件（.pfx 或 .p12）");
    }
}

} // namespace

CertificatePrompts &certificatePrompts()
{
    return installed ? *installed : dialogPrompts();
}

CertificatePrompts *setCertificatePrompts(CertificatePrompts *prompts)
{
    CertificatePrompts *previous = installed;
    installed = prompts;
    return previous;
}

QString ImportCertificateInteractively(QWidget *owner)
{
    const QString path =
        ui::openFileName(owner, QStringLiteral("导入证书"), platform::documentsFolder(),
                         QStringLiteral("个人证书|*.pfx;*.p12|所有文件|*.*"));
    if (path.isEmpty())
        return QString();
    const QString hint = QStringLiteral("提示");
    if (!LooksLikePkcs12(path)) {
        ui::messageBox(owner, importFailureText(ImportResult::Unreadable), hint,
                       ui::MsgIcon::Warning);
        return QString();
    }
    // This stays empty when the user cancels before trying any password, which is how the end of
    // the function tells a plain cancel from a failure.
    std::optional<ImportResult> result;
    QString id;
    const bool accepted = certificatePrompts().askPassword(
        owner,
        {QStringLiteral("证书文件：") + QFileInfo(path).fileName(), QStringLiteral("导入个人证书")},
        [&](const SecretBytes &password) {
            result = ImportCertificate(path, password, &id);
            // WrongPassword keeps the prompt open for another try. Unreadable, NoKey and NotSaved
            // close it as Failed, because no other password would change them.
            return result == ImportResult::Imported        ? PasswordVerdict::Accepted
                   : result == ImportResult::WrongPassword ? PasswordVerdict::Wrong
                                                           : PasswordVerdict::Failed;
        });
    // A cancel after a wrong password leaves result at WrongPassword, which shows no message; any
    // other non-imported result is reported.
    if (accepted && result == ImportResult::Imported)
        return id;
    // Cancelling the password prompt says nothing more.
    if (result && result != ImportResult::WrongPassword)
        ui::messageBox(owner, importFailureText(*result), hint, ui::MsgIcon::Warning);
    return QString();
}

} // namespace quillet::cardmgmt
