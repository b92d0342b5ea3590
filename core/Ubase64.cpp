#include "core/Ubase64.h"

#include <array>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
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

// The decoding table once per place in a group, the value already shifted there; characters
// outside the alphabet set the top bit, so one test covers a whole line.
struct PlacedTables {
    std::array<std::array<quint32, 256>, 4> place;
};

constexpr PlacedTables makePlacedTables()
{
    PlacedTables t{};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 256; ++c)
            t.place[k][c] = kDecode[c] == 64 ? 0x80000000u : quint32(kDecode[c]) << (18 - 6 * k);
    return t;
}

constexpr PlacedTables kPlaced = makePlacedTables();

// Decodes `groups` groups of four alphabet characters into 3 * groups bytes; false on any other
// character (the output is then unspecified).
bool decodeGroupsScalar(const unsigned char *in, qsizetype groups, unsigned char *o)
{
    const auto &t = kPlaced.place;
    quint32 bad = 0;
    for (qsizetype g = 0; g < groups; ++g, in += 4, o += 3) {
        const quint32 v = t[0][in[0]] | t[1][in[1]] | t[2][in[2]] | t[3][in[3]];
        bad |= v;
        o[0] = static_cast<unsigned char>(v >> 16);
        o[1] = static_cast<unsigned char>(v >> 8);
        o[2] = static_cast<unsigned char>(v);
    }
    return !(bad & 0x80000000u);
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen characters at a time (classification and translation by nibble lookups, then packing
// the 6-bit values): picture texts are hundreds of kilobytes. Each block stores 16 bytes of which
// 12 are data, so the caller leaves at least 4 bytes of room after the last one.
__attribute__((target("ssse3"))) bool decodeBlocksSsse3(const unsigned char *in, qsizetype blocks,
                                                        unsigned char *o)
{
    const __m128i lutLo = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                        0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m128i lutHi = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                                        0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m128i lutRoll = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i mask2F = _mm_set1_epi8(0x2F);
    const __m128i pack = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    __m128i bad = _mm_setzero_si128();
    for (qsizetype b = 0; b < blocks; ++b, in += 16, o += 12) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
        const __m128i hiNibbles = _mm_and_si128(_mm_srli_epi32(s, 4), mask2F);
        const __m128i loNibbles = _mm_and_si128(s, mask2F);
        const __m128i hi = _mm_shuffle_epi8(lutHi, hiNibbles);
        const __m128i lo = _mm_shuffle_epi8(lutLo, loNibbles);
        bad = _mm_or_si128(bad, _mm_and_si128(lo, hi));
        const __m128i roll =
            _mm_shuffle_epi8(lutRoll, _mm_add_epi8(_mm_cmpeq_epi8(s, mask2F), hiNibbles));
        s = _mm_add_epi8(s, roll);
        // Pairs to 12 bits, pairs of pairs to 24, then the three bytes of each in order.
        s = _mm_maddubs_epi16(s, _mm_set1_epi32(0x01400140));
        s = _mm_madd_epi16(s, _mm_set1_epi32(0x00011000));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_shuffle_epi8(s, pack));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) == 0xFFFF;
}

bool haveSsse3()
{
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}
#endif

// Decodes `groups` whole groups; `room` is how many bytes `o` may take beyond them.
bool decodeGroups(const unsigned char *in, qsizetype groups, unsigned char *o, qsizetype room)
{
#if defined(__x86_64__) || defined(__i386__)
    if (haveSsse3()) {
        // Four groups a block; the last block's four spare bytes must land inside the output.
        qsizetype blocks = groups / 4;
        while (blocks > 0 && (groups - blocks * 4) * 3 + room < 4)
            --blocks;
        if (!decodeBlocksSsse3(in, blocks, o))
            return false;
        in += blocks * 16;
        o += blocks * 12;
        groups -= blocks * 4;
    }
#else
    Q_UNUSED(room);
#endif
    return decodeGroupsScalar(in, groups, o);
}

} // namespace

bool Base64DecodeExact(const QByteArray &text, qsizetype lineLength, QByteArrayView lineBreak,
                       QByteArray &out)
{
    if (lineLength <= 0 || lineLength % 4 != 0 || lineBreak.isEmpty())
        return false;
    const qsizetype stride = lineLength + lineBreak.size();
    const qsizetype lastLine = text.size() % stride;
    // A short last line is whole groups; a full one ends with the break (and leaves no rest).
    if (lastLine % 4 != 0 || lastLine == lineLength)
        return false;
    const qsizetype plain = text.size() / stride * lineLength + lastLine;
    const auto *in = reinterpret_cast<const unsigned char *>(text.constData());
    // The last group, wherever the line breaks put it, may hold the padding.
    const qsizetype lastGroup = lastLine ? text.size() - 4 : text.size() - 4 - lineBreak.size();
    qsizetype pad = 0;
    if (plain > 0 && in[lastGroup + 3] == '=')
        pad = in[lastGroup + 2] == '=' ? 2 : 1;
    out.resize(plain / 4 * 3 - pad);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    const unsigned char *outEnd = o + out.size();
    qsizetype pos = 0;
    for (qsizetype left = plain; left > 0;) {
        const qsizetype line = qMin(left, lineLength);
        const bool last = left == line;
        const qsizetype groups = line / 4 - (last && pad ? 1 : 0);
        if (!decodeGroups(in + pos, groups, o, outEnd - (o + groups * 3)))
            return false;
        pos += groups * 4;
        o += groups * 3;
        if (last && pad) {
            const unsigned a = kDecode[in[pos]], b = kDecode[in[pos + 1]];
            const unsigned c = pad == 1 ? kDecode[in[pos + 2]] : 0;
            if ((a | b | c) & 64 || (pad == 2 ? b & 0x0F : c & 0x03))
                return false;
            *o++ = static_cast<unsigned char>(a << 2 | b >> 4);
            if (pad == 1)
                *o++ = static_cast<unsigned char>(b << 4 | c >> 2);
            pos += 4;
        }
        left -= line;
        if (line == lineLength) {
            for (const char c : lineBreak)
                if (text[pos++] != c)
                    return false;
        }
    }
    return true;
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
