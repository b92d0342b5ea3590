/*
 * Keeps a remembered password in a fixed-layout container. The writer hashes the text with MD5,
 * derives a DES key from that digest plus a two-byte salt, enciphers the zero-padded text block by
 * block and prefixes the magic and the digest. The reader checks the magic, rebuilds the same key
 * from the stored digest, deciphers, cuts at the first zero byte and accepts the text only when
 * its MD5 matches the stored one. EncodeStoredPassword and DecodeStoredPassword run these over an
 * in-memory buffer and convert to and from hexadecimal text for config.ini.
 */
#include "core/uPasswordContainer.h"

#include "core/uDes.h"
#include "core/uDigest.h"
#include "core/uSettings.h"
#include "core/udm.h"
#include "platform/CodePage.h"

#include <QBuffer>
#include <algorithm>
#include <cstring>

namespace
{

constexpr char kMagic[] = "quillet";
constexpr int kMagicSize = 7;
constexpr int kDigestOffset = 7;
constexpr int kBodyOffset = 32;
constexpr int kBlock = 8;
// Part of the stored format: containers written by earlier builds must keep reading back.
constexpr char kKeySalt[] = "ZQ";

TDesContext keyFromDigest(const Md5Digest &digest)
{
    // The 16 digest bytes followed by the 2 salt bytes, 18 in all.
    unsigned char material[16 + 2];
    std::memcpy(material, digest.data(), digest.size());
    std::copy_n(kKeySalt, 2, material + digest.size()); // two bytes, no terminator
    const Md5Digest key = Md5(material, sizeof material);
    TDesContext context;
    // DES takes only the first 8 of the 16 MD5 bytes as its key.
    DesSetKey(key.data(), kBlock, 0, context);
    return context;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Bytes of hexadecimal text up to the first pair that is not hexadecimal; an odd last digit is
// dropped.
QByteArray bytesOfHex(const QByteArray &hex)
{
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    // For example, "4A7" yields the single byte 0x4A; the lone 7 has no partner and is dropped.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.append(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

} // namespace

bool WriteTextContainer(QIODevice &stream, const QByteArray &text)
{
    const Md5Digest digest = Md5(text);
    const TDesContext context = keyFromDigest(digest);

    // An empty text still gets one block; a 10-byte text gives (10+7)/8 = 2 blocks, so 16 bytes
    // with 6 zero bytes of padding.
    const qsizetype blocks = text.isEmpty() ? 1 : (text.size() + kBlock - 1) / kBlock;
    QByteArray body(blocks * kBlock, '\0');
    std::memcpy(body.data(), text.constData(), static_cast<std::size_t>(text.size()));
    auto *bytes = reinterpret_cast<unsigned char *>(body.data());
    for (qsizetype i = 0; i < blocks; ++i)
        DesEncryptBlock(bytes + i * kBlock, bytes + i * kBlock, context);

    QByteArray container(kMagic, kMagicSize);
    container.append(reinterpret_cast<const char *>(digest.data()), digest.size());
    // 32 - 7 - 16 = 9 zero bytes fill the gap between the digest and the body offset.
    container.append(QByteArray(kBodyOffset - kDigestOffset - 16, '\0'));
    container.append(body);
    return stream.seek(0) && stream.write(container) == container.size();
}

int ReadTextContainer(QIODevice &stream, QByteArray &out)
{
    // Fewer than 40 bytes cannot hold the 32-byte header plus one block.
    if (stream.size() < kBodyOffset + kBlock || !stream.seek(0))
        return -1;
    if (stream.read(kMagicSize) != QByteArray(kMagic, kMagicSize))
        return -1;
    const QByteArray storedDigest = stream.read(16);
    if (storedDigest.size() != 16 || !stream.seek(kBodyOffset))
        return -1;
    Md5Digest digest;
    std::memcpy(digest.data(), storedDigest.constData(), digest.size());
    const TDesContext context = keyFromDigest(digest);

    QByteArray body = stream.readAll();
    auto *bytes = reinterpret_cast<unsigned char *>(body.data());
    // Only whole blocks are deciphered; any trailing bytes past the last full block stay as read.
    for (qsizetype i = 0; i + kBlock <= body.size(); i += kBlock)
        DesDecryptBlock(bytes + i, bytes + i, context);

    // Cutting at the first zero byte strips the padding the writer added.
    const qsizetype end = body.indexOf('\0');
    out = end < 0 ? body : body.left(end);
    return Md5(out) == digest ? 0 : -1;
}

QByteArray EncodeStoredPassword(const QByteArray &password)
{
    if (password.isEmpty())
        return {};
    QByteArray container;
    QBuffer buffer(&container);
    buffer.open(QIODevice::WriteOnly);
    if (!WriteTextContainer(buffer, password))
        return {};
    buffer.close();
    return container.toHex().toUpper();
}

QByteArray DecodeStoredPassword(const QByteArray &stored)
{
    if (stored.isEmpty())
        return {};
    // Hex is read only up to the first bad pair, so damaged text yields a short or altered
    // container that the reader rejects, and the result is empty.
    QByteArray container = bytesOfHex(stored);
    QBuffer buffer(&container);
    buffer.open(QIODevice::ReadOnly);
    QByteArray password;
    if (ReadTextContainer(buffer, password) != 0)
        return {};
    return password;
}

tagLoginParam LoadSavedLogin(const QString &configIniPath)
{
    tagLoginParam login;
    const QString path = configIniPath.isEmpty() ? ConfigIniPath() : configIniPath;
    login.aid = quillet::config::UserName.get(path);
    login.password = quillet::config::Password.get(path);
    // The type is fixed at 10 whatever the file holds.
    login.type = 10;
    return login;
}
