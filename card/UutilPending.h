/*
 * Small inline helpers: millimetre and pixel conversion at a given dpi, two-decimal formatting,
 * lenient number parsing, reordering of a hex colour's byte pairs, a flat scan for one tag's text,
 * and a two-byte check of a stream's start against a table. None keeps state; each reads only its
 * arguments and, for the last, the stream.
 */
#pragma once
// Stand-ins for the shared conversion helpers until the core versions land; same names and
// contracts, removed once core/Uutil.h is available.
#include <QByteArray>
#include <QIODevice>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

inline int RoundToInt(double v)
{
    // std::nearbyint follows the current rounding mode. By default ties go to even, so 2.5 gives 2
    // and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}
inline int MmToPixel(double mm, int dpi)
{
    // For example, 10 mm at 300 dpi is 118.11, which rounds to 118.
    long double p = static_cast<long double>(mm) * dpi * (1.0L / 25.4L);
    return RoundToInt(static_cast<double>(p));
}
inline double PixelToMm(int px, int dpi)
{
    // There is no rounding back, so 118 px at 300 dpi gives about 9.99 mm.
    return px * 25.4 / dpi;
}
inline QByteArray FloatToFixed2(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return QByteArray(buf);
}
inline double TextToFloat(const QByteArray &t)
{
    // strtod stops at the first character that cannot continue a number, and text with no number
    // gives 0.
    return std::strtod(t.constData(), nullptr);
}
inline int TextToInt(const QByteArray &t, int base)
{
    long v = std::strtol(t.constData(), nullptr, base);
    // long can be wider than int, so out-of-range values clamp. "abc" gives 0.
    if (v < INT_MIN)
        return INT_MIN;
    if (v > INT_MAX)
        return INT_MAX;
    return static_cast<int>(v);
}
inline QByteArray SwapColorHex(const QByteArray &t)
{
    // Pads on the left to six digits, keeping the last six, then swaps the outer pairs: "12345"
    // becomes "012345", then "452301".
    QByteArray s = ("000000" + t).right(6);
    return s.mid(4, 2) + s.mid(2, 2) + s.mid(0, 2);
}
// Walks only the top-level tags in order, so a tag nested inside a non-matching one is skipped
// with its parent. From "<x>10.00</x><y>5.00</y>", asking for y returns "5.00".
inline QByteArray GetTagValue(const QByteArray &fragment, const QByteArray &tag)
{
    QByteArray rest = fragment;
    for (;;) {
        int p = rest.indexOf('<');
        if (rest.isEmpty() || p < 0)
            return {};
        int e = p + 1;
        while (e < rest.size() && rest[e] != '\r' && rest[e] != '\n' && rest[e] != ' ' &&
               rest[e] != '>')
            ++e;
        QByteArray name = rest.mid(p + 1, e - p - 1);
        int d = rest.indexOf("</" + name + ">");
        if (d < 0)
            d = rest.indexOf('>') - name.size() - 2;
        if (d <= 0)
            return {};
        if (name != tag) {
            // Skips past the closing tag, whose length is the name plus three.
            rest = rest.mid(d + name.size() + 3);
            continue;
        }
        int gt = rest.indexOf('>');
        // An empty element such as "<y></y>" yields an empty result.
        return gt + 1 < d ? rest.mid(gt + 1, d - gt - 1) : QByteArray();
    }
}
inline int GetImageFormat(QIODevice &stream)
{
    stream.seek(0);
    // Fewer than three bytes gives -1. The read leaves the stream at position 2.
    if (stream.size() < 3)
        return -1;
    QByteArray b = stream.read(2);
    auto u = [&](int i) { return static_cast<unsigned char>(b[i]); };
    struct Sig {
        unsigned char a, b;
        int code;
    };
    static const Sig sigs[] = {{0x42, 0x4D, 0}, {0xFF, 0xD8, 1}, {0x47, 0x49, 2}, {0x89, 0x50, 3},
                               {0x49, 0x49, 4}, {0x0A, 0x05, 5}, {0x38, 0x42, 6}, {0x59, 0xA6, 7},
                               {0x01, 0xDA, 8}, {0x00, 0x00, 9}};
    for (const Sig &s : sigs)
        if (u(0) == s.a && u(1) == s.b)
            return s.code;
    // -2 means no table entry matched the first two bytes.
    return -2;
}
