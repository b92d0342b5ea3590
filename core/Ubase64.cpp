#include "core/Ubase64.h"

#include <array>
#include <cstring>

namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<unsigned char, 256> makeDecodeTable()
{
    std::array<unsigned char, 256> table{};
    for (auto &v : table)
        v = 64;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    return table;
}

constexpr std::array<unsigned char, 256> kDecode = makeDecodeTable();

qsizetype encodedLength(qsizetype count)
{
    return (count + 2) / 3 * 4;
}

qsizetype decodedCapacity(qsizetype length)
{
    return (length + 3) / 4 * 3;
}

// Decodes the first n characters of text (text[n] must be readable and not "=").
qsizetype decode(unsigned char *out, const char *text, qsizetype n)
{
    const auto *in = reinterpret_cast<const unsigned char *>(text);
    unsigned char *o = out;
    qsizetype pos = 0;
    unsigned kept = 0;
    for (unsigned i = 0;; ++i) {
        if (i % 4 == 0) {
            // Whole groups of four alphabet characters, the common case.
            while (pos + 4 <= n) {
                const unsigned a = kDecode[in[pos]], b = kDecode[in[pos + 1]],
                               c = kDecode[in[pos + 2]], d = kDecode[in[pos + 3]];
                if ((a | b | c | d) & 64)
                    break;
                const unsigned v = a << 18 | b << 12 | c << 6 | d;
                o[0] = static_cast<unsigned char>(v >> 16);
                o[1] = static_cast<unsigned char>(v >> 8);
                o[2] = static_cast<unsigned char>(v);
                o += 3;
                pos += 4;
            }
        }
        // Symbol by symbol: skipped characters, padding, a short last group.
        if (in[pos] == '=')
            break;
        unsigned v = 64;
        while (pos < n && (v = kDecode[in[pos++]]) == 64) {
        }
        if (v == 64)
            break;
        switch (i % 4) {
        case 0:
            kept = v;
            break;
        case 1:
            *o++ = static_cast<unsigned char>(kept << 2 | v >> 4);
            kept = v & 0x0F;
            break;
        case 2:
            *o++ = static_cast<unsigned char>(kept << 4 | v >> 2);
            kept = v & 0x03;
            break;
        default:
            *o++ = static_cast<unsigned char>(kept << 6 | v);
            break;
        }
    }
    return o - out;
}

} // namespace

char Base64EncodeChar(int value)
{
    return kAlphabet[value & 0x3F];
}

int Base64DecodeChar(char c)
{
    return kDecode[static_cast<unsigned char>(c)];
}

int Base64Encode(char *out, const void *bytes, qsizetype count)
{
    const auto *in = static_cast<const unsigned char *>(bytes);
    char *o = out;
    qsizetype i = 0;
    for (; i + 3 <= count; i += 3) {
        const unsigned v = in[i] << 16 | in[i + 1] << 8 | in[i + 2];
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[v >> 12 & 0x3F];
        o[2] = kAlphabet[v >> 6 & 0x3F];
        o[3] = kAlphabet[v & 0x3F];
        o += 4;
    }
    if (count - i == 1) {
        const unsigned v = in[i] << 16;
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[v >> 12 & 0x3F];
        *o++ = '=';
        *o++ = '=';
    } else if (count - i == 2) {
        const unsigned v = in[i] << 16 | in[i + 1] << 8;
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[v >> 12 & 0x3F];
        *o++ = kAlphabet[v >> 6 & 0x3F];
        *o++ = '=';
    }
    *o = '\0';
    return static_cast<int>(o - out);
}

int Base64Decode(void *out, const char *text)
{
    if (!text)
        return 0;
    return static_cast<int>(
        decode(static_cast<unsigned char *>(out), text, static_cast<qsizetype>(std::strlen(text))));
}

QByteArray Base64Encode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QByteArray text(encodedLength(bytes.size()), Qt::Uninitialized);
    // QByteArray keeps a NUL after its last byte, so the encoder's terminator has room.
    Base64Encode(text.data(), bytes.constData(), bytes.size());
    return text;
}

QByteArray Base64Decode(const QByteArray &text)
{
    const qsizetype zero = text.indexOf('\0');
    const qsizetype n = zero >= 0 ? zero : text.size();
    QByteArray bytes(decodedCapacity(n), Qt::Uninitialized);
    bytes.truncate(decode(reinterpret_cast<unsigned char *>(bytes.data()), text.constData(), n));
    return bytes;
}

namespace
{
bool keptAsIs(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '*' || c == '+' || c == '@' || c == '/';
}
} // namespace

QByteArray EscapeUri(const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() * 3);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 256) {
            out += "%u";
            out += QByteArray::number(c, 16).toUpper();
        } else if (keptAsIs(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}
