#pragma once
// A signer made at test time: an RSA key with a self-signed certificate, signing card data the
// way the service checks it (SHA-1 with RSA over the text and the time's 8 little-endian bytes).
#include <QByteArray>
#include <QString>
#include <memory>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <stdexcept>

namespace quillet::test
{

class TestSigner
{
  public:
    explicit TestSigner(const char *commonName)
        : key_(EVP_RSA_gen(1024), EVP_PKEY_free), cert_(X509_new(), X509_free)
    {
        X509 *c = cert_.get();
        X509_set_version(c, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
        X509_gmtime_adj(X509_getm_notBefore(c), 0);
        X509_gmtime_adj(X509_getm_notAfter(c), 86400);
        X509_NAME *name = X509_get_subject_name(c);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
        X509_set_issuer_name(c, name);
        X509_set_pubkey(c, key_.get());
        if (!key_ || X509_sign(c, key_.get(), EVP_sha256()) == 0)
            throw std::runtime_error("could not make a test certificate");
    }

    // Base64 of the certificate's DER bytes.
    QString certBase64() const
    {
        const int n = i2d_X509(cert_.get(), nullptr);
        QByteArray der(n, Qt::Uninitialized);
        auto *p = reinterpret_cast<unsigned char *>(der.data());
        i2d_X509(cert_.get(), &p);
        return QString::fromLatin1(der.toBase64());
    }

    // Base64 of the signature over the text's UTF-8 bytes and the time.
    QString sign(const QString &text, qint64 time) const
    {
        QByteArray message = text.toUtf8();
        for (int i = 0; i < 8; ++i)
            message.append(static_cast<char>(static_cast<quint64>(time) >> (8 * i)));
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
        size_t length = 0;
        EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key_.get());
        EVP_DigestSign(ctx.get(), nullptr, &length,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       static_cast<size_t>(message.size()));
        QByteArray signature(static_cast<qsizetype>(length), Qt::Uninitialized);
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       static_cast<size_t>(message.size()));
        signature.resize(static_cast<qsizetype>(length));
        return QString::fromLatin1(signature.toBase64());
    }

  private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
    std::unique_ptr<X509, decltype(&X509_free)> cert_;
};

} // namespace quillet::test
