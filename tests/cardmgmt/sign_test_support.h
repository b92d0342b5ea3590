#pragma once
// What the signing tests share: keys, certificates and PKCS#12 files made at test time with the
// openssl command line (so nothing of the client makes what it reads), the check of a signature
// with `openssl dgst -sha1 -verify`, and prompts that answer for the user.
#include "cardmgmt/uCertPrompts.h"
#include "common/ScriptedServices.h"
#include "common/TestEnv.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace quillet::test
{

struct CertRequest {
    QString name;       // file stem
    QString commonName; // may be Chinese
    // keyUsage bits; empty for a certificate without the extension.
    QString keyUsage = QStringLiteral("critical,digitalSignature,nonRepudiation");
    QString keyType = QStringLiteral("rsa:1024"); // or "ec"
    QString password = QStringLiteral("p@ss 密码");
    bool legacy = false; // RC2-40 for the certificate, 3DES for the key, as older exports are
    bool withKey = true;
};

struct MadeCert {
    QString p12;     // the PKCS#12 file
    QString certPem; // its certificate
    QString keyPem;
    QString password;
};

class CertMaker
{
  public:
    explicit CertMaker(const QString &folder);

    MadeCert make(const CertRequest &request);
    // A PKCS#12 file holding the key of one and the certificate of another, linked to nothing.
    QString mismatched(const MadeCert &certOf, const MadeCert &keyOf, const QString &password);
    QByteArray der(const MadeCert &cert);
    // `openssl dgst -sha1 -verify` with the certificate's public key.
    bool verifies(const MadeCert &cert, const QByteArray &bytes, const QByteArray &signature);
    // Runs openssl; its output, or a failed test with what it said.
    QByteArray openssl(const QStringList &args, bool expectSuccess = true);

    QString folder() const { return folder_; }

  private:
    QString file(const QString &name) const { return folder_ + QLatin1Char('/') + name; }
    QString folder_;
    QString config_;
};

// Answers the certificate chooser and the password prompt for the user: the chooser takes the
// next scripted id (none: cancelled), the prompt tries the scripted passwords in turn until one
// is taken or none is left (then the user cancels). Installed for its lifetime.
class ScriptedCertPrompts : public cardmgmt::CertificatePrompts
{
  public:
    ScriptedCertPrompts();
    ~ScriptedCertPrompts() override;

    QString chooseCertificate(QWidget *owner, const QString &target) override;
    bool askPassword(QWidget *owner, const cardmgmt::PasswordRequest &request,
                     const cardmgmt::PasswordCheck &check) override;

    std::deque<QString> choices;
    std::deque<QString> passwords;
    std::vector<QString> chooserTargets;
    std::vector<cardmgmt::PasswordRequest> passwordRequests;
    std::vector<cardmgmt::PasswordVerdict> verdicts;

  private:
    cardmgmt::CertificatePrompts *previous_;
};

// The data folder (DataDir) inside the test's private environment, put back afterwards.
// Made once for the test program, outside every test's private folder.
struct SigningMaterials {
    CertMaker &maker;
    MadeCert signer;         // RSA, usage allows signatures, Chinese common name
    MadeCert legacySigner;   // the same kind, exported with RC2-40
    MadeCert noUsage;        // RSA without a keyUsage extension
    MadeCert encipherOnly;   // usage forbids signatures
    MadeCert ecSigner;       // an EC key
    MadeCert keyless;        // a certificate without its key
    QString notACertificate; // a text file named .p12
};

// Call it first from SetUpTestSuite: the files live outside every test's private folder.
SigningMaterials &signingMaterials();

class SigningTest : public QuilletTest
{
  public:
    static void SetUpTestSuite() { signingMaterials(); }

  protected:
    void SetUp() override;
    void TearDown() override;

    // Imports the file into the certificate folder and returns its id.
    QString import(const MadeCert &cert);

    static SigningMaterials &made() { return signingMaterials(); }

    ScriptedServices ui;
    ScriptedCertPrompts prompts;

  private:
    QString savedDataDir_;
};

} // namespace quillet::test
