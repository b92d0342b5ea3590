#pragma once
// What signing asks of the user: which certificate of the folder to use, and the password of its
// private key. Behind a global accessor like the desktop services, so tests answer for the user.
#include "cardmgmt/uCertFolder.h"

#include <QString>
#include <functional>

class QWidget;

namespace quillet::cardmgmt
{

enum class PasswordVerdict {
    Accepted, // the password opened the key: the prompt closes
    Wrong,    // ask again
    Failed,   // the key cannot be opened with any password: the prompt closes
};
// Tries one password; the bytes are wiped after the call.
using PasswordCheck = std::function<PasswordVerdict(const SecretBytes &password)>;

struct PasswordRequest {
    QString certificate; // the line naming the certificate, or the file being imported
    QString target;      // what the key is about to sign, or empty
};

class CertificatePrompts
{
  public:
    virtual ~CertificatePrompts() = default;
    // The id of the certificate the user chose (the chooser can import more into the folder),
    // or an empty text when the user cancelled. `target` says what is about to be signed.
    virtual QString chooseCertificate(QWidget *owner, const QString &target) = 0;
    // Asks until `check` accepts a password or fails. True only when it accepted one.
    virtual bool askPassword(QWidget *owner, const PasswordRequest &request,
                             const PasswordCheck &check) = 0;
};

// The prompts in use: the dialogs unless a test installed others.
CertificatePrompts &certificatePrompts();
// Installs prompts (not owned); nullptr restores the dialogs. Returns the ones installed before.
CertificatePrompts *setCertificatePrompts(CertificatePrompts *prompts);

// The whole import: a file dialog, the password, the copy into the folder, and a message when it
// did not work. The new certificate's id, or an empty text.
QString ImportCertificateInteractively(QWidget *owner);

} // namespace quillet::cardmgmt
