#include "platform/CodePage.h"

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

} // namespace

QByteArray toCodePage936(const QString &text)
{
    if (text.isEmpty())
        return {};
    return fromUtf8Replacing(text.toUtf8(), "GB18030");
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
    return QString::fromUtf8(utf8);
}

QByteArray toGbkLossy(const QString &text)
{
    if (text.isEmpty())
        return {};
    return fromUtf8Replacing(text.toUtf8(), "GBK");
}

} // namespace quillet::platform
