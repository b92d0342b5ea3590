/*
 * Keeps imported signing certificates in a private folder as pairs of files named by the
 * certificate's SHA-256 fingerprint. The .p12 file holds the imported PKCS#12 bytes, and the .cer
 * file holds the certificate alone in DER so the certificate can be listed without a password.
 * Import parses and checks the file and then writes .p12 before .cer. Listing reads only .cer
 * files that have a .p12 beside them. Unlocking parses the .p12 again with the password and
 * accepts it only when its certificate equals the listed one. Parsing runs inside a Pkcs12Scope
 * that switches to a context with the default and legacy providers, and passwords travel as
 * SecretBytes.
 */
#include "cardmgmt/uCertFolder.h"

#include "core/udm.h"
#include "platform/SafeWrite.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace quillet::cardmgmt
{

namespace
{

// PKCS#12 files are a few kilobytes; anything far larger is the wrong file.
constexpr qint64 kMaxPkcs12Size = 1024 * 1024;

const QFile::Permissions kPrivateFile = platform::kOwnerReadWrite;

struct Pkcs12Free {
    void operator()(PKCS12 *p) const { PKCS12_free(p); }
};
using Pkcs12Ptr = std::unique_ptr<PKCS12, Pkcs12Free>;

struct CertStackFree {
    // Frees the stack and every certificate in it, for the extra chain certificates that
    // PKCS12_parse returns.
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};

// The providers for reading PKCS#12 files, loaded once and kept until the program ends.
class Pkcs12Context
{
  public:
    Pkcs12Context()
    {
        ctx_ = OSSL_LIB_CTX_new();
        // A failed context leaves every pointer null. Errors from a missing provider are cleared
        // so later error checks do not see them.
        if (!ctx_)
            return;
        default_ = OSSL_PROVIDER_load(ctx_, "default");
        legacy_ = OSSL_PROVIDER_load(ctx_, "legacy"); // may be missing: newer files still open
        ERR_clear_error();
    }
    ~Pkcs12Context()
    {
        if (legacy_)
            OSSL_PROVIDER_unload(legacy_);
        if (default_)
            OSSL_PROVIDER_unload(default_);
        OSSL_LIB_CTX_free(ctx_);
    }
    OSSL_LIB_CTX *get() const { return ctx_; }

  private:
    OSSL_LIB_CTX *ctx_ = nullptr;
    OSSL_PROVIDER *default_ = nullptr;
    OSSL_PROVIDER *legacy_ = nullptr;
};

OSSL_LIB_CTX *pkcs12Context()
{
    // The local static is built on first use and destroyed at program exit.
    static Pkcs12Context context;
    return context.get();
}

QString utf8Of(const ASN1_STRING *s)
{
    unsigned char *out = nullptr;
    // ASN1_STRING_to_UTF8 allocates its output, which is freed after copying. A negative length
    // means the conversion failed and gives an empty string.
    const int n = ASN1_STRING_to_UTF8(&out, s);
    if (n < 0)
        return QString();
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(out), n);
    OPENSSL_free(out);
    return text;
}

QString nameText(const X509_NAME *name)
{
    // Prefers the first common name. Any other name is printed on one line through a memory BIO,
    // without ASN1_STRFLGS_ESC_MSB so UTF-8 bytes are not escaped.
    const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (at >= 0)
        return utf8Of(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
    BIO *bio = BIO_new(BIO_s_mem());
    if (!bio)
        return QString();
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    QString text = QString::fromUtf8(data, static_cast<qsizetype>(n));
    BIO_free(bio);
    return text;
}

QDateTime timeOf(const ASN1_TIME *t)
{
    std::tm tm{};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return QDateTime();
    // ASN1 times are UTC. tm_year counts from 1900 and tm_mon from 0, hence the offsets before the
    // conversion to local time.
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC)
        .toLocalTime();
}

QString fingerprintOf(X509 *cert)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (X509_digest(cert, EVP_sha256(), md, &n) != 1)
        return QString();
    // SHA-256 gives 32 bytes, so the stem is 64 lowercase hex characters, the form isCertId
    // accepts.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(md), n).toHex());
}

QByteArray derOf(X509 *cert)
{
    // The first call measures and the second writes. i2d_X509 advances the pointer it is given, so
    // a local copy is passed.
    const int n = i2d_X509(cert, nullptr);
    if (n <= 0)
        return QByteArray();
    QByteArray der(n, Qt::Uninitialized);
    auto *p = reinterpret_cast<unsigned char *>(der.data());
    i2d_X509(cert, &p);
    return der;
}

X509Ptr certFromDer(const QByteArray &der)
{
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    // An empty array, as from a failed read, gives null.
    return X509Ptr(d2i_X509(nullptr, &p, der.size()));
}

QString p12Path(const QString &id)
{
    return CertFolderPath() + id + QStringLiteral(".p12");
}

QString cerPath(const QString &id)
{
    return CertFolderPath() + id + QStringLiteral(".cer");
}

// A plain stem of hex digits, so an id never names a path outside the folder.
bool isCertId(const QString &id)
{
    return !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) {
        // Lowercase only, matching fingerprintOf, so "." and "/" can never appear in a stem.
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

QByteArray readSmallFile(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly) && file.size() <= kMaxPkcs12Size;
    return *ok ? file.read(kMaxPkcs12Size + 1) : QByteArray();
}

Pkcs12Ptr pkcs12Of(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    return Pkcs12Ptr(d2i_PKCS12(nullptr, &p, bytes.size()));
}

// The password that opens the file's integrity check (an empty one may be stored as none).
bool passwordOpens(PKCS12 *p12, const SecretBytes &password)
{
    if (!PKCS12_mac_present(p12))
        return true; // no check: a wrong password shows when the bags are decrypted
    if (password.size() == 0)
        return PKCS12_verify_mac(p12, nullptr, 0) == 1 || PKCS12_verify_mac(p12, "", 0) == 1;
    return PKCS12_verify_mac(p12, password.data(), static_cast<int>(password.size())) == 1;
}

enum class ParseResult { Parsed, Unreadable, WrongPassword, NoKey };

// The key of the file's bytes and the certificate that belongs to it.
ParseResult parsePkcs12(const QByteArray &bytes, const SecretBytes &password, X509Ptr &cert,
                        PKeyPtr &key)
{
    // The scope covers the whole parse, so the legacy provider's older encryption algorithms are
    // available.
    const Pkcs12Scope scope;
    const Pkcs12Ptr p12 = pkcs12Of(bytes);
    if (!p12) {
        ERR_clear_error();
        return ParseResult::Unreadable;
    }
    if (!passwordOpens(p12.get(), password))
        return ParseResult::WrongPassword;
    EVP_PKEY *k = nullptr;
    X509 *c = nullptr;
    STACK_OF(X509) *others = nullptr;
    const int ok = PKCS12_parse(p12.get(), password.data(), &k, &c, &others);
    // The outputs are taken into owners before ok is checked, so every return releases them; the
    // extra chain certificates are dropped.
    std::unique_ptr<STACK_OF(X509), CertStackFree> keepOthers(others);
    cert.reset(c);
    key.reset(k);
    ERR_clear_error();
    // A failure after the integrity check passed is still reported as a wrong password.
    if (ok != 1)
        return ParseResult::WrongPassword;
    // The certificate must carry the public half of the key.
    if (!key || !cert || X509_check_private_key(cert.get(), key.get()) != 1) {
        ERR_clear_error();
        return ParseResult::NoKey;
    }
    return ParseResult::Parsed;
}

} // namespace

void X509Free::operator()(X509 *p) const
{
    X509_free(p);
}

void PKeyFree::operator()(EVP_PKEY *p) const
{
    EVP_PKEY_free(p);
}

SecretBytes::SecretBytes(QByteArray bytes) : bytes_(std::move(bytes))
{
    // detach gives this object an unshared buffer, so wipe overwrites only its own copy.
    bytes_.detach();
}

SecretBytes::SecretBytes(SecretBytes &&other) noexcept : bytes_(std::move(other.bytes_)) {}

SecretBytes &SecretBytes::operator=(SecretBytes &&other) noexcept
{
    if (this != &other) {
        // The old secret is wiped before the new one moves in.
        wipe();
        bytes_ = std::move(other.bytes_);
    }
    return *this;
}

SecretBytes::~SecretBytes()
{
    wipe();
}

SecretBytes SecretBytes::takeFrom(QString &text)
{
    SecretBytes secret(text.toUtf8());
    // The QString's UTF-16 buffer is overwritten in place; data() detaches first when the string
    // is shared.
    if (!text.isEmpty())
        OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
    return secret;
}

void SecretBytes::wipe()
{
    if (!bytes_.isEmpty())
        OPENSSL_cleanse(bytes_.data(), static_cast<size_t>(bytes_.size()));
    bytes_.clear();
}

// Installs the PKCS#12 context as the thread's default and keeps the previous one, which the
// destructor restores; scopes must therefore nest.
Pkcs12Scope::Pkcs12Scope() : previous_(OSSL_LIB_CTX_set0_default(pkcs12Context())) {}

Pkcs12Scope::~Pkcs12Scope()
{
    OSSL_LIB_CTX_set0_default(previous_);
}

bool CertificateCanSign(X509 *cert)
{
    const EVP_PKEY *pub = X509_get0_pubkey(cert);
    // Only RSA keys qualify, and the key usage must include digital signature or non-repudiation.
    if (!pub || EVP_PKEY_get_base_id(pub) != EVP_PKEY_RSA)
        return false;
    // No keyUsage extension reads as every usage.
    const uint32_t usage = X509_get_key_usage(cert);
    return (usage & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) != 0;
}

CertInfo DescribeCertificate(X509 *cert)
{
    CertInfo info;
    info.subject = nameText(X509_get_subject_name(cert));
    info.issuer = nameText(X509_get_issuer_name(cert));
    info.notBefore = timeOf(X509_get0_notBefore(cert));
    info.notAfter = timeOf(X509_get0_notAfter(cert));
    info.canSign = CertificateCanSign(cert);
    return info;
}

QString CertFolderPath()
{
    return DataDir + QStringLiteral("certificates/");
}

bool EnsureCertFolder()
{
    const QString folder = CertFolderPath();
    // Owner-only permissions are set even when the folder already existed with wider rights.
    return platform::makePrivatePath(folder) &&
           QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

std::vector<CertInfo> ListCertificates()
{
    std::vector<CertInfo> list;
    const QStringList names =
        QDir(CertFolderPath()).entryList({QStringLiteral("*.cer")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        // chopped(4) drops ".cer". Entries are skipped when the stem is not a fingerprint, when no
        // .p12 exists beside it, or when the .cer does not parse.
        const QString id = name.chopped(4);
        if (!isCertId(id) || !QFile::exists(p12Path(id)))
            continue;
        bool ok = false;
        const X509Ptr cert = certFromDer(readSmallFile(cerPath(id), &ok));
        if (!cert)
            continue;
        CertInfo info = DescribeCertificate(cert.get());
        info.id = id;
        list.push_back(info);
    }
    ERR_clear_error();
    // Sorts by subject in the user's locale. The sort is stable, so equal subjects keep file-name
    // order.
    std::stable_sort(list.begin(), list.end(), [](const CertInfo &a, const CertInfo &b) {
        return a.subject.localeAwareCompare(b.subject) < 0;
    });
    return list;
}

bool LooksLikePkcs12(const QString &path)
{
    bool ok = false;
    const QByteArray bytes = readSmallFile(path, &ok);
    // Checks only the outer structure, without a password.
    const bool parsed = ok && pkcs12Of(bytes) != nullptr;
    ERR_clear_error();
    return parsed;
}

ImportResult ImportCertificate(const QString &path, const SecretBytes &password, QString *id)
{
    bool ok = false;
    const QByteArray bytes = readSmallFile(path, &ok);
    X509Ptr cert;
    PKeyPtr key;
    switch (ok ? parsePkcs12(bytes, password, cert, key) : ParseResult::Unreadable) {
    case ParseResult::Unreadable:
        return ImportResult::Unreadable;
    case ParseResult::WrongPassword:
        return ImportResult::WrongPassword;
    case ParseResult::NoKey:
        return ImportResult::NoKey;
    case ParseResult::Parsed:
        break;
    }
    // The key itself is not kept; only the file's bytes are stored.
    key.reset();
    // The pair is named by fingerprint, so importing the same certificate again overwrites the
    // same two files.
    const QString stem = fingerprintOf(cert.get());
    const QByteArray der = derOf(cert.get());
    if (stem.isEmpty() || der.isEmpty())
        return ImportResult::NoKey;
    // The key file first: a certificate is listed only once its key file is there.
    if (!EnsureCertFolder() || !platform::writeFileSafely(p12Path(stem), bytes, kPrivateFile) ||
        !platform::writeFileSafely(cerPath(stem), der, kPrivateFile))
        return ImportResult::NotSaved;
    if (id)
        *id = stem;
    return ImportResult::Imported;
}

UnlockResult UnlockCertificate(const QString &id, const SecretBytes &password, X509Ptr &cert,
                               PKeyPtr &key)
{
    // The outputs are cleared first, so every failure returns them empty.
    cert.reset();
    key.reset();
    bool okP12 = false, okCer = false;
    // An id that is not a fingerprint reads nothing and reports Unreadable before any path is
    // built from it.
    const QByteArray bytes = isCertId(id) ? readSmallFile(p12Path(id), &okP12) : QByteArray();
    const X509Ptr listed = okP12 ? certFromDer(readSmallFile(cerPath(id), &okCer)) : nullptr;
    X509Ptr c;
    PKeyPtr k;
    // A .cer that is missing or unparsable also counts as unreadable.
    switch (listed ? parsePkcs12(bytes, password, c, k) : ParseResult::Unreadable) {
    case ParseResult::Unreadable:
        ERR_clear_error();
        return UnlockResult::Unreadable;
    case ParseResult::WrongPassword:
        return UnlockResult::WrongPassword;
    case ParseResult::NoKey:
        return UnlockResult::Mismatch;
    case ParseResult::Parsed:
        break;
    }
    // The chooser showed the copy; sign only with the key of that very certificate.
    if (X509_cmp(c.get(), listed.get()) != 0)
        return UnlockResult::Mismatch;
    // The results move out only after every check, so the caller receives both or neither.
    cert = std::move(c);
    key = std::move(k);
    return UnlockResult::Unlocked;
}

} // namespace quillet::cardmgmt
