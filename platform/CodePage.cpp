#include "platform/CodePage.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace quillet::platform
{

namespace
{

// The descriptors a thread has opened, kept until it ends: opening one costs more than
// converting a short text, and iconv state is never shared across threads.
class Descriptors
{
  public:
    ~Descriptors()
    {
        for (const Entry &e : entries_)
            iconv_close(e.cd);
    }
    iconv_t get(const char *to, const char *from)
    {
        for (const Entry &e : entries_)
            if (std::strcmp(e.to, to) == 0 && std::strcmp(e.from, from) == 0)
                return e.cd;
        const iconv_t cd = iconv_open(to, from);
        // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's documented failure value
        if (cd != reinterpret_cast<iconv_t>(-1))
            entries_.push_back({to, from, cd});
        return cd;
    }

  private:
    struct Entry {
        const char *to;
        const char *from;
        iconv_t cd;
    };
    std::vector<Entry> entries_;
};

// A thread's descriptor for one direction, back in its initial state.
class Converter
{
  public:
    Converter(const char *to, const char *from) : cd_(descriptors().get(to, from))
    {
        if (ok())
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool ok() const
    {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's documented failure value
        return cd_ != reinterpret_cast<iconv_t>(-1);
    }
    iconv_t handle() const { return cd_; }

    // Converts one input unit run; returns false when the input holds a sequence the target
    // cannot take (EILSEQ) or is cut short (EINVAL).
    bool convert(const char *in, size_t inLen, QByteArray &out)
    {
        char *inPtr = const_cast<char *>(in);
        size_t inLeft = inLen;
        char buffer[256];
        while (inLeft > 0) {
            char *outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<qsizetype>(sizeof buffer - outLeft));
            if (r == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

  private:
    static Descriptors &descriptors()
    {
        thread_local Descriptors perThread;
        return perThread;
    }
    iconv_t cd_;
};

// Converts UTF-8 text to `charset`, replacing each character that cannot be converted by '?'.
QByteArray fromUtf8Replacing(const QByteArray &utf8, const char *charset)
{
    Converter conv(charset, "UTF-8");
    QByteArray out;
    if (!conv.ok())
        return out;
    // Fast path: the whole text converts.
    if (conv.convert(utf8.constData(), static_cast<size_t>(utf8.size()), out))
        return out;
    out.clear();
    iconv(conv.handle(), nullptr, nullptr, nullptr, nullptr);
    out.reserve(utf8.size());
    const char *p = utf8.constData();
    const char *end = p + utf8.size();
    while (p < end) {
        // Length of this UTF-8 character; QString::toUtf8 gives well-formed UTF-8.
        const unsigned char lead = static_cast<unsigned char>(*p);
        int len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
        if (p + len > end)
            len = static_cast<int>(end - p);
        QByteArray piece;
        if (conv.convert(p, static_cast<size_t>(len), piece))
            out.append(piece);
        else
            out.append('?');
        p += len;
    }
    return out;
}

// glibc's GB18030 has no bytes for 24 private-use characters that GBK data from Windows carries,
// and reads the two-byte codes of six of them as the Plane 2 ideographs. These are the codes
// GB18030-2022 gives them (newer iconv agrees), so every one of them comes back as it went in;
// the six ideographs then take their own four-byte codes.
struct Exception {
    char32_t ch;
    const char *bytes;
};
constexpr Exception kExceptions[] = {
    {0xE78D, "\x84\x31\x82\x36"},  {0xE78E, "\x84\x31\x82\x38"},  {0xE78F, "\x84\x31\x82\x37"},
    {0xE790, "\x84\x31\x82\x39"},  {0xE791, "\x84\x31\x83\x30"},  {0xE792, "\x84\x31\x83\x31"},
    {0xE793, "\x84\x31\x83\x32"},  {0xE794, "\x84\x31\x83\x33"},  {0xE795, "\x84\x31\x83\x34"},
    {0xE796, "\x84\x31\x83\x35"},  {0xE81E, "\x82\x35\x90\x37"},  {0xE826, "\x82\x35\x90\x38"},
    {0xE82B, "\x82\x35\x90\x39"},  {0xE82C, "\x82\x35\x91\x30"},  {0xE832, "\x82\x35\x91\x31"},
    {0xE843, "\x82\x35\x91\x32"},  {0xE854, "\x82\x35\x91\x33"},  {0xE864, "\x82\x35\x91\x34"},
    {0xE816, "\xFE\x51"},          {0xE817, "\xFE\x52"},          {0xE818, "\xFE\x53"},
    {0xE831, "\xFE\x6C"},          {0xE83B, "\xFE\x76"},          {0xE855, "\xFE\x91"},
    {0x20087, "\x95\x32\x90\x31"}, {0x20089, "\x95\x32\x90\x33"}, {0x200CC, "\x95\x32\x97\x30"},
    {0x215D7, "\x95\x36\xB9\x37"}, {0x2298F, "\x96\x30\xBA\x35"}, {0x241FE, "\x96\x35\xB6\x30"},
};

const char *exceptionBytes(char32_t ch)
{
    for (const Exception &e : kExceptions)
        if (e.ch == ch)
            return e.bytes;
    return nullptr;
}

// Byte length of the GB18030 character at p: 1, 2 or 4 (cut short at the end).
size_t characterLength(const char *p, const char *end)
{
    const auto lead = static_cast<unsigned char>(p[0]);
    size_t n = 1;
    if (lead >= 0x81 && lead <= 0xFE && end - p >= 2) {
        const auto second = static_cast<unsigned char>(p[1]);
        n = second >= 0x30 && second <= 0x39 ? 4 : 2;
    }
    return std::min(n, static_cast<size_t>(end - p));
}

char32_t exceptionAt(const char *p, size_t length)
{
    for (const Exception &e : kExceptions)
        if (std::strlen(e.bytes) == length && std::memcmp(e.bytes, p, length) == 0)
            return e.ch;
    return 0;
}

// GB18030 bytes to UTF-8 through iconv: each undecodable sequence becomes U+FFFD.
void decodeRun(Converter &conv, const char *p, const char *end, QByteArray &utf8)
{
    while (p < end) {
        // Feed the rest; on an undecodable sequence emit U+FFFD and step over one byte.
        char *inPtr = const_cast<char *>(p);
        size_t inLeft = static_cast<size_t>(end - p);
        char buffer[512];
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(conv.handle(), &inPtr, &inLeft, &outPtr, &outLeft);
        utf8.append(buffer, static_cast<qsizetype>(sizeof buffer - outLeft));
        p = inPtr;
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            utf8.append("\xEF\xBF\xBD");
            ++p;
        }
    }
}

// Whether the bytes may hold a code that iconv reads otherwise or not at all.
bool mayHoldException(const QByteArray &bytes)
{
    return bytes.contains('\xFE') || bytes.contains("\x84\x31") || bytes.contains("\x82\x35");
}

} // namespace

QByteArray toCodePage936(const QString &text)
{
    if (text.isEmpty())
        return {};
    const auto special = [](QChar c) {
        return (c.unicode() >= 0xE78D && c.unicode() <= 0xE864) ||
               (c.unicode() >= 0xD840 && c.unicode() <= 0xD850); // the six ideographs' lead
    };
    if (std::none_of(text.begin(), text.end(), special))
        return fromUtf8Replacing(text.toUtf8(), "GB18030");
    QByteArray out;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t ch = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        const qsizetype width = pair ? 2 : 1;
        if (const char *bytes = exceptionBytes(ch)) {
            out += fromUtf8Replacing(text.mid(runStart, i - runStart).toUtf8(), "GB18030");
            out += bytes;
            runStart = i + width;
        }
        i += width;
    }
    out += fromUtf8Replacing(text.mid(runStart).toUtf8(), "GB18030");
    return out;
}

QString fromCodePage936(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    Converter conv("UTF-8", "GB18030");
    if (!conv.ok())
        return {};
    QByteArray utf8;
    utf8.reserve(bytes.size() * 3 / 2);
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    if (!mayHoldException(bytes)) {
        decodeRun(conv, p, end, utf8);
    } else {
        const char *runStart = p;
        while (p < end) {
            const size_t n = characterLength(p, end);
            if (const char32_t ch = exceptionAt(p, n)) {
                decodeRun(conv, runStart, p, utf8);
                iconv(conv.handle(), nullptr, nullptr, nullptr, nullptr);
                utf8 += QString::fromUcs4(&ch, 1).toUtf8();
                runStart = p + n;
            }
            p += n;
        }
        decodeRun(conv, runStart, end, utf8);
    }
    // A leading U+FEFF is text here, not a byte-order mark to drop.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

QByteArray toGbkLossy(const QString &text)
{
    if (text.isEmpty())
        return {};
    return fromUtf8Replacing(text.toUtf8(), "GBK");
}

} // namespace quillet::platform
