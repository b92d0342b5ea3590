/*
 * Lets the user choose a certificate and unlock its key, then signs card data with it.
 * SelectCertificate picks a certificate through the prompts and checks each password inside the
 * password dialog. On success it keeps the certificate in CertContext and the key in Prov.
 * GetCertBytes and SignData read only those two members, so SelectCertificate has to succeed
 * first. SignData feeds the data and then the little-endian time into one SHA-1 digest-sign, the
 * same bytes SignedBytes builds. Failed steps store OpenSSL's last error code in LastError through
 * Fail.
 */
#include "cardmgmt/Usigndata.h"

#include "cardmgmt/uCertPrompts.h"
#include "core/Ulog.h"
#include "core/uUiServices.h"

#include <QtEndian>
#include <cerrno>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <optional>

using namespace quillet::cardmgmt;

namespace
{

struct MdCtxFree {
    void operator()(EVP_MD_CTX *p) const { EVP_MD_CTX_free(p); }
};

// Always 8 bytes, least significant first whatever the host's byte order: a time of 1 gives 01 00
// 00 00 00 00 00 00.
QByteArray timeBytes(qint64 time)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian<qint64>(time, bytes.data());
    return bytes;
}

} // namespace

QByteArray SignedBytes(const QByteArray &data, qint64 time)
{
    return data + timeBytes(time);
}

TSignData::TSignData(QWidget *owner, QString target) : owner_(owner), target_(std::move(target)) {}

TSignData::~TSignData() = default;

// Takes the newest code on OpenSSL's error queue, then empties the queue so a later failure is not
// blamed on this one. Returns that code, or -1 when the queue held nothing, as after a refusal
// that raised no OpenSSL error.
int TSignData::Fail()
{
    LastError = ERR_peek_last_error();
    ERR_clear_error();
    return LastError != 0 ? static_cast<int>(LastError) : -1;
}

int TSignData::SelectCertificate()
{
    // Any earlier choice is dropped first, so a cancelled or failed selection leaves no key to
    // sign with.
    CertContext.reset();
    Prov.reset();
    LastError = 0;
    if (!EnsureCertFolder()) {
        // The folder's failure reason comes from errno, not from OpenSSL's queue.
        LastError = static_cast<unsigned long>(errno);
        return -1;
    }
    CertificatePrompts &prompts = certificatePrompts();
    const QString id = prompts.chooseCertificate(owner_, target_);
    if (id.isEmpty())
        return 0;

    QString subject;
    // The subject only labels the password prompt. An id that no listed certificate has leaves it
    // empty, and when several entries share the id the last one wins.
    for (const CertInfo &info : ListCertificates())
        if (info.id == id)
            subject = info.subject;
    std::optional<UnlockResult> unlocked;
    X509Ptr cert;
    PKeyPtr key;
    // The callback runs for each password entered. unlocked keeps the result of the last attempt
    // and stays empty when no password was tried at all.
    const bool accepted = prompts.askPassword(
        owner_, {QStringLiteral("证书：") + subject, target_}, [&](const SecretBytes &password) {
            unlocked = UnlockCertificate(id, password, cert, key);
            return unlocked == UnlockResult::Unlocked        ? PasswordVerdict::Accepted
                   : unlocked == UnlockResult::WrongPassword ? PasswordVerdict::Wrong
                                                             : PasswordVerdict::Failed;
        });
    // Traced: no attempt, or a last attempt with the wrong password, returns 0. Any other unlock
    // failure returns Fail's code.
    if (!accepted || unlocked != UnlockResult::Unlocked) {
        WriteLog("PrivateKey error");
        // Cancelling the password, like cancelling the chooser, is no error of its own.
        return unlocked && unlocked != UnlockResult::WrongPassword ? Fail() : 0;
    }
    // Only RSA keys whose certificate allows signatures.
    if (!CertificateCanSign(cert.get())) {
        WriteLog("PrivateKey error");
        return Fail();
    }
    CertContext = std::move(cert);
    Prov = std::move(key);
    return 1;
}

int TSignData::GetCertBytes(QByteArray &bytes) const
{
    bytes.clear();
    if (!CertContext)
        return -1;
    // With a null buffer i2d_X509 only measures the DER length. The second call writes into the
    // sized array and advances p, which is why a copy of the data pointer is passed.
    const int n = i2d_X509(CertContext.get(), nullptr);
    if (n <= 0)
        return -1;
    bytes.resize(n);
    auto *p = reinterpret_cast<unsigned char *>(bytes.data());
    i2d_X509(CertContext.get(), &p);
    return 1;
}

int TSignData::SignData(const QByteArray &data, qint64 time, QByteArray &signature)
{
    signature.clear();
    if (!Prov) {
        WriteLog("hProv is null");
        return -1;
    }
    const Pkcs12Scope scope; // the key lives in the context it was read in
    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> hash(EVP_MD_CTX_new());
    // This binds SHA-1 and the held key. Only this failure also shows the numeric code to the
    // user; the later steps only log.
    if (!hash || EVP_DigestSignInit(hash.get(), nullptr, EVP_sha1(), nullptr, Prov.get()) != 1) {
        WriteLog("create Hash error");
        const int code = Fail();
        quillet::ui::messageBox(owner_, QString::number(code), QString());
        return code;
    }
    if (EVP_DigestSignUpdate(hash.get(), data.constData(), static_cast<size_t>(data.size())) != 1) {
        WriteLog("hash Data error");
        return Fail();
    }
    const QByteArray timeLe = timeBytes(time);
    // The time follows the data in the same digest, so the signature covers SignedBytes(data,
    // time).
    if (EVP_DigestSignUpdate(hash.get(), timeLe.constData(), 8) != 1) {
        WriteLog("hash time error");
        return Fail();
    }
    size_t length = 0;
    // A first final call with no buffer yields the largest possible signature length. The second
    // writes the signature and sets length to the bytes actually written, which the last resize
    // trims to.
    if (EVP_DigestSignFinal(hash.get(), nullptr, &length) != 1) {
        WriteLog("sign hash error");
        return Fail();
    }
    signature.resize(static_cast<qsizetype>(length));
    if (EVP_DigestSignFinal(hash.get(), reinterpret_cast<unsigned char *>(signature.data()),
                            &length) != 1) {
        signature.clear();
        WriteLog("sign hash error2");
        return Fail();
    }
    signature.resize(static_cast<qsizetype>(length));
    return 1;
}
