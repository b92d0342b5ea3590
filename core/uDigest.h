#pragma once
// MD5 digests (RFC 1321) and their upper-case hexadecimal text.
#include <QByteArray>
#include <array>
#include <cstddef>

using Md5Digest = std::array<unsigned char, 16>;

Md5Digest Md5(const void *data, std::size_t count);
inline Md5Digest Md5(const QByteArray &data)
{
    return Md5(data.constData(), static_cast<std::size_t>(data.size()));
}

// MD5 of count bytes as 32 upper-case hexadecimal characters.
QByteArray Md5Hex(const void *data, std::size_t count);

// Two characters of "0123456789ABCDEF" per byte, high nibble first, then a NUL; returns
// 2 * count. out must hold 2 * count + 1 bytes.
int BinToHexUpper(char *out, const unsigned char *bytes, int count);
