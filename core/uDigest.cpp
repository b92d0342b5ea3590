/*
 * Computes MD5 digests with the md5.h routines and renders them as upper-case hexadecimal text.
 */
#include "core/uDigest.h"

#include <md5.h>

Md5Digest Md5(const void *data, std::size_t count)
{
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, static_cast<const std::uint8_t *>(data), count);
    Md5Digest digest;
    MD5Final(digest.data(), &context);
    return digest;
}

QByteArray Md5Hex(const void *data, std::size_t count)
{
    const Md5Digest digest = Md5(data, count);
    // This holds 32 hex characters plus the NUL that BinToHexUpper writes; the NUL is left out of
    // the returned array.
    char text[2 * 16 + 1];
    BinToHexUpper(text, digest.data(), static_cast<int>(digest.size()));
    return QByteArray(text, sizeof text - 1);
}

int BinToHexUpper(char *out, const unsigned char *bytes, int count)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Each byte yields two characters, high nibble first; for example, 0x3A gives "3A".
    for (int i = 0; i < count; ++i) {
        *out++ = kDigits[bytes[i] >> 4];
        *out++ = kDigits[bytes[i] & 0x0F];
    }
    *out = '\0';
    return 2 * count;
}
