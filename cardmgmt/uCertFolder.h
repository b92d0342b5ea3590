#pragma once
// The user's signing certificates: PKCS#12 files (.pfx/.p12) with their private keys, kept in a
// private folder of the data folder (mode 0700, files 0600). Importing one opens it with its
// password once and keeps the file as it came, beside a copy of its certificate that the chooser
// shows without asking for a password. Passwords are never kept.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;

namespace quillet::cardmgmt
{

// Bytes that are overwritten before their memory is given back (a password).
class SecretBytes
{
  public:
    SecretBytes() = default;
    explicit SecretBytes(QByteArray bytes);
    ~SecretBytes();
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;
    SecretBytes(SecretBytes &&other) noexcept;
    SecretBytes &operator=(SecretBytes &&other) noexcept;

    // Takes the text's UTF-8 bytes and overwrites the text; the caller holds its only copy.
    static SecretBytes takeFrom(QString &text);
    const char *data() const { return bytes_.constData(); }
    qsizetype size() const { return bytes_.size(); }
    void wipe();

  private:
    QByteArray bytes_;
};

struct X509Free {
    void operator()(X509 *p) const;
};
struct PKeyFree {
    void operator()(EVP_PKEY *p) const;
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PKeyPtr = std::unique_ptr<EVP_PKEY, PKeyFree>;

struct CertInfo {
    QString id;      // the file names' stem: the certificate's SHA-256 fingerprint in hex
    QString subject; // common name, else the whole name
    QString issuer;
    QDateTime notBefore;
    QDateTime notAfter;
    bool canSign = false; // an RSA key whose key usage allows signatures
};

// The certificate's display fields; id is left empty.
CertInfo DescribeCertificate(X509 *cert);
// An RSA key whose key usage allows digital signatures (or says nothing about usage).
bool CertificateCanSign(X509 *cert);

// DataDir + "certificates/".
QString CertFolderPath();
// Creates the folder (0700) when it is missing; true when it is there afterwards.
bool EnsureCertFolder();
// The certificates in the folder, by subject; files without their pair are skipped.
std::vector<CertInfo> ListCertificates();

// Whether the file reads as PKCS#12 at all (before a password is asked for).
bool LooksLikePkcs12(const QString &path);

enum class ImportResult {
    Imported,
    Unreadable,    // not a PKCS#12 file (or too large to be one)
    WrongPassword, // the password does not open it
    NoKey,         // no private key, or no certificate of that key
    NotSaved,      // the folder or a file could not be written
};
// Copies the file into the folder when the password opens it; the new entry's id goes to *id.
// Importing the same certificate again replaces the stored file.
ImportResult ImportCertificate(const QString &path, const SecretBytes &password,
                               QString *id = nullptr);

enum class UnlockResult {
    Unlocked,
    Unreadable, // the stored file is missing or damaged
    WrongPassword,
    Mismatch, // the key is missing or is not the key of the listed certificate
};
// Opens the stored file of that entry with the password.
UnlockResult UnlockCertificate(const QString &id, const SecretBytes &password, X509Ptr &cert,
                               PKeyPtr &key);

// Runs PKCS#12 work with the "default" and "legacy" providers (older files use RC2-40), in a
// library context of its own so the rest of the program keeps OpenSSL's defaults.
class Pkcs12Scope
{
  public:
    Pkcs12Scope();
    ~Pkcs12Scope();
    Pkcs12Scope(const Pkcs12Scope &) = delete;
    Pkcs12Scope &operator=(const Pkcs12Scope &) = delete;

  private:
    OSSL_LIB_CTX *previous_;
};

} // namespace quillet::cardmgmt
