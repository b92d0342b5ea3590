/*
 * Verifies a card signature: it decodes the Base64 certificate and signature, parses the
 * certificate from DER and takes its public key. It then checks an SHA-1 RSA signature over the
 * sign string followed by the signing time as 8 little-endian bytes. Any failed step, whether bad
 * Base64, a bad certificate, a key that is not RSA or a signature that does not match, gives
 * false. Only on success is the certificate's common name written to the caller's string.
 */
#include "standin/SignatureCheck.h"

#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <vector>

namespace quillet::standin
{

namespace
{

// Strict Base64: the whole text, padded, nothing else in it.
bool decodeBase64(const std::string &text, std::vector<unsigned char> &out)
{
    if (text.empty() || text.size() % 4 != 0)
        return false;
    // EVP_DecodeBlock writes 3 bytes for every 4 characters, counting the zero bytes that stand
    // for padding.
    out.resize(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char *>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0)
        return false;
    size_t padding = 0;
    // At most two trailing '=' characters are padding. Example: "QQ==" decodes to 3 bytes, 2 are
    // padding, and 1 byte is kept.
    for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it)
        ++padding;
    out.resize(static_cast<size_t>(n) - padding);
    return true;
}

std::string commonName(X509 *cert)
{
    const X509_NAME *name = X509_get_subject_name(cert);
    // Takes the first common-name entry of the subject; "" when there is none or when it cannot be
    // converted to UTF-8.
    const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (at < 0)
        return {};
    unsigned char *utf8 = nullptr;
    const int n =
        ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
    if (n < 0)
        return {};
    std::string cn(reinterpret_cast<char *>(utf8), static_cast<size_t>(n));
    OPENSSL_free(utf8);
    return cn;
}

} // namespace

bool signatureVerifies(const std::string &certBase64, const std::string &signatureBase64,
                       const std::string &signString, long long signTime, std::string *signer)
{
    std::vector<unsigned char> der, signature;
    if (!decodeBase64(certBase64, der) || !decodeBase64(signatureBase64, signature))
        return false;
    // d2i_X509 moves the pointer it is given, so it gets a copy and der itself stays intact.
    const unsigned char *p = der.data();
    std::unique_ptr<X509, decltype(&X509_free)> cert(
        d2i_X509(nullptr, &p, static_cast<long>(der.size())), X509_free);
    EVP_PKEY *key = cert ? X509_get0_pubkey(cert.get()) : nullptr;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char time[8];
    for (int i = 0; i < 8; ++i)
        time[i] = static_cast<unsigned char>(static_cast<unsigned long long>(signTime) >> (8 * i));
    const bool ok = key && EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA && ctx &&
                    EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key) == 1 &&
                    EVP_DigestVerifyUpdate(ctx.get(), signString.data(), signString.size()) == 1 &&
                    EVP_DigestVerifyUpdate(ctx.get(), time, sizeof time) == 1 &&
                    EVP_DigestVerifyFinal(ctx.get(), signature.data(), signature.size()) == 1;
    // Clears whatever the failed OpenSSL calls left in this thread's error queue, so later OpenSSL
    // calls do not see stale errors.
    ERR_clear_error();
    if (ok && signer)
        *signer = commonName(cert.get());
    return ok;
}

} // namespace quillet::standin
