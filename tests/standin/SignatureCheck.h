#pragma once
// Checks a card signature the way the service does: SHA-1 with RSA (PKCS#1 v1.5), by the key of
// the certificate that came with it, over the sign string's UTF-8 bytes followed by the signing
// time as 8 bytes, least significant first.
#include <string>

namespace quillet::standin
{

// certBase64: the certificate's DER bytes in Base64; signatureBase64: the signature in Base64.
// The certificate's common name goes to *signer when the signature verifies.
bool signatureVerifies(const std::string &certBase64, const std::string &signatureBase64,
                       const std::string &signString, long long signTime, std::string *signer);

} // namespace quillet::standin
