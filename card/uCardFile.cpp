/*
 * The writer takes the MD5 of the text and builds a 48-byte header of magic, digest and 26 zero
 * bytes. It zero pads the text to whole 8-byte blocks, enciphers each block in place under a key
 * drawn from the digest, and writes from offset 0. The reader undoes these steps and hands out the
 * text only when its digest matches the header.
 */
#include "card/uCardFile.h"

#include "core/uDes.h"
#include "core/uDigest.h"

#include <QIODevice>
#include <cstring>

namespace
{

constexpr char kMagic[] = "QUC1.0";
// 6 magic bytes, 16 digest bytes and 26 reserved bytes.
constexpr qint64 kHeaderSize = 48;
constexpr qint64 kDigestOffset = 6;

// The DES key: the first 8 bytes of MD5 (digest followed by "QUC").
bool prepareKey(const Md5Digest &digest, TDesContext &ctx)
{
    QByteArray seed(reinterpret_cast<const char *>(digest.data()), 16);
    seed.append(kMagic, 3);
    const Md5Digest k = Md5(seed);
    return DesSetKey(k.data(), 8, 0, ctx) == 0;
}

} // namespace

bool WriteCardFile(QIODevice &stream, const QByteArray &text)
{
    const Md5Digest digest = Md5(text);
    QByteArray file(kMagic, 6);
    file.append(reinterpret_cast<const char *>(digest.data()), 16);
    file.append(QByteArray(26, '\0'));

    TDesContext ctx;
    if (!prepareKey(digest, ctx))
        return false;
    // 13 bytes give 2 blocks with 3 zero bytes of padding. An empty text still gives one block of
    // zeros.
    const qsizetype blocks = text.isEmpty() ? 1 : (text.size() + 7) / 8;
    QByteArray body(blocks * 8, '\0');
    std::memcpy(body.data(), text.constData(), static_cast<size_t>(text.size()));
    auto *p = reinterpret_cast<unsigned char *>(body.data());
    for (qsizetype i = 0; i < blocks; ++i)
        DesEncryptBlock(p + i * 8, p + i * 8, ctx);
    file.append(body);

    if (!stream.seek(0))
        return false;
    return stream.write(file) == file.size();
}

int ReadCardFile(QIODevice &stream, QByteArray &out)
{
    // At least the header and one block are required, and only the first three magic bytes are
    // checked.
    if (stream.size() < kHeaderSize + 8 || !stream.seek(0))
        return -1;
    const QByteArray header = stream.read(kHeaderSize);
    if (header.size() != kHeaderSize || !header.startsWith(QByteArray(kMagic, 3)))
        return -1;
    Md5Digest digest;
    std::memcpy(digest.data(), header.constData() + kDigestOffset, 16);
    TDesContext ctx;
    if (!prepareKey(digest, ctx))
        return -1;
    QByteArray body = stream.readAll();
    auto *p = reinterpret_cast<unsigned char *>(body.data());
    // A trailing partial block stays enciphered.
    for (qsizetype i = 0; i + 8 <= body.size(); i += 8)
        DesDecryptBlock(p + i, p + i, ctx);
    // The padding goes by cutting at the first zero byte, so a text holding a zero byte is cut
    // there and then fails the digest check.
    const qsizetype end = body.indexOf('\0');
    if (end >= 0)
        body.truncate(end);
    // Only a text that matches its digest is handed out.
    if (Md5(body) != digest)
        return -1;
    out = body;
    return 0;
}
