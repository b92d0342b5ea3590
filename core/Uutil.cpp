/*
 * Stateless helpers: locale-independent number parsing, fixed two-decimal formatting, colour and
 * text clean-up, a forward-only reader of flat tag fragments, mm and pixel conversion, picture
 * signature checks, conversions between Unix milliseconds and the day-count TDateTime using the
 * zone's standard bias, whole-file reads, and code page conversion. FloatToFixed2 rounds through
 * roundForFixed2 and switches to exponentForm for large values. GetTagValue walks a fragment with
 * TTagWalker, which finds each closing tag through indexOfEndTag. Code page conversion decodes to
 * a QString and then encodes it again, and only the ANSI/936 and UTF-8 pages are accepted.
 */
#include "core/Uutil.h"

#include "platform/CodePage.h"

#include <QDate>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>

namespace
{

// strtod/strtol must not follow the user's locale (a decimal comma would break card values).
locale_t posixLocale()
{
    // Created on the first call and kept for the life of the process; the function-local static is
    // initialised only once, even when several threads call it.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// NaN gives 0, and values at or beyond the int range clamp to INT_MAX or INT_MIN, so the cast only
// ever sees values that fit.
int saturateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

qint64 saturateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; every double below it converts.
    if (value >= 9223372036854775808.0)
        return LLONG_MAX;
    // -2^63 itself passes through, because it converts exactly to LLONG_MIN.
    if (value < -9223372036854775808.0)
        return LLONG_MIN;
    return static_cast<qint64>(value);
}

// Decimal digits of a value: digits[0] stands at 10^exponent.
struct Decimal {
    QByteArray digits;
    int exponent = 0;
};

// Rounds the 18 significant digits of |value| half away from zero so that at most
// min(exponent + 3, 7) digits remain (two decimals, seven significant digits).
Decimal roundForFixed2(double magnitude)
{
    char buf[40];
    // d.ddddddddddddddddde+XX, as printf's "%.17e" writes it but without its cost.
    const auto written =
        std::to_chars(buf, buf + sizeof buf - 1, magnitude, std::chars_format::scientific, 17);
    *written.ptr = '\0';
    Decimal d;
    // buf[0] is the leading digit and buf + 2 skips the decimal point, which leaves the 17
    // fraction digits: 18 digits in all.
    d.digits.append(buf[0]);
    d.digits.append(buf + 2, 17);
    d.exponent = std::atoi(std::strchr(buf, 'e') + 1);

    // Example: 1234.567 gives digits "123456700000000003" and exponent 3, so keep = 6; digits[6]
    // is '7', so the kept "123456" rounds up to "123457", which prints as 1234.57. 0.005 gives
    // keep 0 and rounds up into a new leading 1 at 10^-2, which prints as 0.01. 0.0004 gives keep
    // -1 and rounds to nothing.
    const int keep = std::min(d.exponent + 3, 7);
    if (keep < 0) {
        d.digits.clear();
        return d;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            d.digits[i] = static_cast<char>(d.digits[i] + 1);
        } else {
            // Every kept digit was 9. For 999.999 (exponent 2, keep 5), "99999" becomes "00000",
            // then "100000" with exponent 3, and that prints as 1000.00.
            d.digits.prepend('1');
            d.exponent += 1;
        }
    }
    // An empty result means the value rounded to zero; digitAt later supplies '0' for any position
    // past the kept digits.
    while (!d.digits.isEmpty() && d.digits.endsWith('0'))
        d.digits.chop(1);
    return d;
}

QByteArray exponentForm(const Decimal &d)
{
    // Seven significant digits at most, trailing zeros dropped, as the library's general form.
    QByteArray out(1, d.digits[0]);
    if (d.digits.size() > 1)
        out += '.' + d.digits.mid(1);
    out += d.exponent < 0 ? "E-" : "E+";
    // The exponent always has at least two digits, as in E+07.
    out += QByteArray::number(std::abs(d.exponent)).rightJustified(2, '0');
    return out;
}

} // namespace

// --- Numbers and text -------------------------------------------------------------------------

QByteArray FloatToFixed2(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    const Decimal d = roundForFixed2(std::fabs(value));
    if (d.digits.isEmpty())
        return "0.00"; // a value that rounds to zero carries no sign
    QByteArray out;
    if (value < 0)
        out += '-';
    // From 10^7 upward the seven kept digits cannot fill the integer part, so the exponent form is
    // used: 12345678 becomes "1.234568E+07".
    if (d.exponent >= 7)
        return out + exponentForm(d);
    auto digitAt = [&d](int power) {
        const int index = d.exponent - power;
        return index >= 0 && index < d.digits.size() ? d.digits[index] : '0';
    };
    // Below 1 the loop writes nothing. For 0.05 (exponent -2, digits "5") this gives "0" + "." +
    // '0' + '5' = "0.05".
    if (d.exponent < 0)
        out += '0';
    for (int power = d.exponent; power >= 0; --power)
        out += digitAt(power);
    out += '.';
    out += digitAt(-1);
    out += digitAt(-2);
    return out;
}

double TextToFloat(const QByteArray &text)
{
    return strtod_l(text.constData(), nullptr, posixLocale());
}

int TextToInt(const QByteArray &text, int base)
{
    const long value = strtol_l(text.constData(), nullptr, base, posixLocale());
    // strtol saturates at LONG_MAX or LONG_MIN, and long may be wider than int, so the result is
    // clamped again to fit an int.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

int TruncToInt(double value)
{
    return saturateToInt(std::trunc(value));
}

int RoundToInt(double value)
{
    // nearbyint uses the current rounding mode, which is round-to-nearest-even unless changed: 2.5
    // gives 2 and 3.5 gives 4.
    return saturateToInt(std::nearbyint(value));
}

QByteArray SwapColorHex(const QByteArray &hex)
{
    // The last six of "000000" + hex, pairs in reverse order.
    char six[6];
    for (qsizetype i = 0; i < 6; ++i) {
        const qsizetype from = hex.size() - 6 + i;
        // Example: "ABC" is padded to "000ABC" and becomes "BC0A00".
        six[i] = from >= 0 ? hex[from] : '0';
    }
    const char swapped[6] = {six[4], six[5], six[2], six[3], six[0], six[1]};
    return QByteArray(swapped, 6);
}

int CountLines(const QByteArray &text)
{
    // A text with no LF, including the empty text, counts as one line; a trailing LF adds one
    // empty line.
    return static_cast<int>(text.count('\n')) + 1;
}

QByteArray TrimBlanks(const QByteArray &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32)
        --e;
    return text.mid(b, e - b);
}

QByteArray RemoveLineBreaks(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

QByteArray GetUrlHost(const QByteArray &url)
{
    QByteArray host = url;
    const qsizetype scheme = host.indexOf("://");
    if (scheme >= 0)
        host = host.mid(scheme + 3);
    const qsizetype slash = host.indexOf('/');
    if (slash >= 0)
        host.truncate(slash);
    const qsizetype colon = host.indexOf(':');
    if (colon >= 0)
        host.truncate(colon);
    return host;
}

bool IsTagEndChar(const char *text)
{
    return text && text[0] == '>';
}

bool IsBlankChar(const char *text)
{
    // A tab is not a blank here, and a null pointer gives false.
    return text && (text[0] == '\r' || text[0] == '\n' || text[0] == ' ');
}

QByteArray ReadTagName(const QByteArray &text, qsizetype pos)
{
    qsizetype end = pos + 1;
    while (end < text.size() && !IsBlankChar(text.constData() + end) &&
           !IsTagEndChar(text.constData() + end))
        ++end;
    return text.mid(pos + 1, end - pos - 1);
}

namespace
{

bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), static_cast<size_t>(a.size())) == 0;
}

// Index of the first "</name>" in text; -1 when there is none.
qsizetype indexOfEndTag(QByteArrayView text, QByteArrayView name)
{
    // Each '<' is tested as the start of "</name>"; end is where its '>' must be, and the test end
    // < size keeps every read in range.
    for (qsizetype at = text.indexOf('<'); at >= 0; at = text.indexOf('<', at + 1)) {
        const qsizetype end = at + 2 + name.size();
        if (end < text.size() && text[at + 1] == '/' &&
            sameBytes(text.sliced(at + 2, name.size()), name) && text[end] == '>')
            return at;
    }
    return -1;
}

} // namespace

bool TTagWalker::Next(QByteArrayView &name, QByteArrayView &value)
{
    // Positions below count from 1, as in the fragment writers: d is where the closing tag starts.
    const qsizetype open = rest_.indexOf('<');
    if (rest_.isEmpty() || open < 0)
        return false;
    qsizetype nameEnd = open + 1;
    while (nameEnd < rest_.size() && !IsBlankChar(rest_.data() + nameEnd) &&
           !IsTagEndChar(rest_.data() + nameEnd))
        ++nameEnd;
    name = rest_.sliced(open + 1, nameEnd - open - 1);
    const qsizetype len = name.size();
    const qsizetype close = indexOfEndTag(rest_, name);
    // Example: for "<a>xy</a><b>1</b>", close = 5 gives d = 6, the value is bytes 3..4 ("xy"), and
    // next = 6 + 1 + 2 = 9 starts at "<b>". Without a closing tag, d is set so that next lands
    // just past the first '>', and the value is empty. With no '>' at all, d is at most 0 and the
    // walk ends.
    qsizetype d;
    if (close >= 0)
        d = close + 1;
    else // an empty element with attributes, or an unclosed one: measure from the first ">"
        d = (rest_.indexOf('>') + 1) - len - 2;
    if (d <= 0) {
        rest_ = {};
        return false;
    }
    const qsizetype valueStart = rest_.indexOf('>') + 1;
    const qsizetype valueEnd = d - 1;
    value =
        valueEnd <= valueStart ? QByteArrayView() : rest_.sliced(valueStart, valueEnd - valueStart);
    const qsizetype next = d + len + 2;
    rest_ = next < rest_.size() ? rest_.sliced(next) : QByteArrayView();
    return true;
}

QByteArray GetTagValue(const QByteArray &fragment, const QByteArray &tag)
{
    TTagWalker walker(fragment);
    QByteArrayView name, value;
    // The first element whose name matches exactly wins. Inner elements are never visited on their
    // own, because each value runs up to its element's closing tag.
    while (walker.Next(name, value))
        if (sameBytes(name, tag))
            return value.toByteArray();
    return {};
}

bool IsAllDigits(const QByteArray &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int DivRoundUp(int a, int b)
{
    // Division truncates toward zero, so 7 / 2 gives 3 + 1 = 4, while 6 / 2 gives 3.
    return a / b + (a % b != 0 ? 1 : 0);
}

void ReverseBytes(void *buffer, qsizetype count)
{
    auto *bytes = static_cast<unsigned char *>(buffer);
    if (bytes && count > 1)
        std::reverse(bytes, bytes + count);
}

// --- Card geometry ----------------------------------------------------------------------------

int MmToPixel(double mm, int dpi)
{
    // Product in extended precision, rounded to double before the integer rounding, so that a
    // value meant to be exactly n.5 px rounds to even.
    const long double product = static_cast<long double>(mm) * dpi * (1.0L / 25.4L);
    // Example: 10 mm at 300 dpi is 118.11 px, which gives 118.
    return RoundToInt(static_cast<double>(product));
}

double PixelToMm(int px, int dpi)
{
    return px * 25.4 / dpi;
}

int MmToPixelX(int, double mm, int dpi)
{
    return MmToPixel(mm, dpi);
}
int MmToPixelY(int, double mm, int dpi)
{
    return MmToPixel(mm, dpi);
}
double PixelToMmX(int, int px, int dpi)
{
    return PixelToMm(px, dpi);
}
double PixelToMmY(int, int px, int dpi)
{
    return PixelToMm(px, dpi);
}

// --- Pictures ---------------------------------------------------------------------------------

int GetImageFormat(QIODevice &stream)
{
    // The device is read from offset 0 whatever its current position.
    if (stream.size() < 3)
        return ifTooShort;
    stream.seek(0);
    unsigned char b[2] = {0, 0};
    if (stream.read(reinterpret_cast<char *>(b), 2) != 2)
        return ifUnknown;
    struct Signature {
        unsigned char first, second;
        int code;
    };
    // Only two bytes are compared, so any data that starts with two zero bytes is reported as
    // ifIco.
    static constexpr Signature signatures[] = {
        {0x42, 0x4D, ifBmp},  {0xFF, 0xD8, ifJpeg}, {0x47, 0x49, ifGif}, {0x89, 0x50, ifPng},
        {0x49, 0x49, ifTiff}, {0x0A, 0x05, ifPcx},  {0x38, 0x42, ifPsd}, {0x59, 0xA6, ifSunRaster},
        {0x01, 0xDA, ifSgi},  {0x00, 0x00, ifIco},
    };
    for (const Signature &s : signatures)
        if (b[0] == s.first && b[1] == s.second)
            return s.code;
    return ifUnknown;
}

void StretchDrawHalftone(QPainter &painter, int left, int top, int right, int bottom,
                         const QImage &graphic)
{
    const int width = right - left;
    const int height = bottom - top;
    if (graphic.isNull() || width <= 0 || height <= 0)
        return;
    // Aspect ratio is ignored, so the picture fills the whole rectangle; right and bottom are
    // exclusive.
    const QImage scaled =
        graphic.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(left, top, scaled);
}

// --- Time -------------------------------------------------------------------------------------

int GetTimeZoneBias()
{
    // tzset reloads the zone from TZ before timezone is read. timezone is in seconds west of UTC,
    // so UTC+8 gives -28800 s, which is -480 minutes.
    tzset();
    return static_cast<int>(timezone / 60); // seconds west of UTC, standard time
}

TDateTime UnixMsToDateTime(qint64 ms)
{
    const qint64 s = ms / 1000; // toward zero: milliseconds are dropped
    // 25569 is the number of days from 1899-12-30 to 1970-01-01. Example: ms 0 with bias -480
    // gives 25569 * 86400 + 28800 s, which is 25569.333... days.
    const qint64 local = 25569LL * 86400 + (s - static_cast<qint64>(GetTimeZoneBias()) * 60);
    const long double days =
        static_cast<long double>(local) * (1.0L / 24) * (1.0L / 60) * (1.0L / 60);
    return static_cast<double>(days);
}

qint64 DateTimeToUnixMs(TDateTime t)
{
    // This is the inverse of UnixMsToDateTime: adding the bias turns local standard time back into
    // UTC, the result is truncated to whole milliseconds, and far-off dates saturate.
    double x = t * 86400.0 - 25569.0 * 86400.0;
    x = x + GetTimeZoneBias() * 60.0;
    return saturateToInt64(std::trunc(x * 1000.0));
}

qint64 NowUnixMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // The day count is the Julian-day difference from 1899-12-30, and the fraction comes from the
    // local time of day in milliseconds; DateTimeToUnixMs then applies the standard-time bias.
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    const qint64 days =
        QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).toJulianDay() - epoch;
    const qint64 msOfDay = local.tm_hour * 3600000LL + local.tm_min * 60000LL +
                           local.tm_sec * 1000LL + now.tv_nsec / 1000000;
    return DateTimeToUnixMs(static_cast<double>(days) + static_cast<double>(msOfDay) / 86400000.0);
}

// --- Files ------------------------------------------------------------------------------------

QByteArray ReadWholeFile(const QString &path, qint64 *size)
{
    QByteArray data;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    if (size)
        *size = data.size();
    return data;
}

qint64 GetFileLength(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

// --- Code pages -------------------------------------------------------------------------------

namespace
{

bool decodePage(const QByteArray &bytes, int page, QString &text)
{
    switch (page) {
    case CodePageAnsi:
    case CodePage936:
        text = quillet::platform::fromCodePage936(bytes);
        return true;
    case CodePageUtf8:
        text = QString::fromUtf8(bytes);
        return true;
    default:
        return false;
    }
}

bool encodePage(const QString &text, int page, QByteArray &bytes)
{
    switch (page) {
    case CodePageAnsi:
    case CodePage936:
        bytes = quillet::platform::toCodePage936(text);
        return true;
    case CodePageUtf8:
        bytes = text.toUtf8();
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray ConvertCodePage(const QByteArray &source, int fromPage, int toPage)
{
    // Bytes after the first zero are ignored. An empty text, an unknown page on either side, or
    // text that decodes to nothing gives an empty array.
    const qsizetype zero = source.indexOf('\0');
    const QByteArray text = zero >= 0 ? source.left(zero) : source;
    QString wide;
    QByteArray out;
    if (text.isEmpty() || !decodePage(text, fromPage, wide) || wide.isEmpty() ||
        !encodePage(wide, toPage, out))
        return {};
    return out;
}

QByteArray ConvertAnsiToUtf8(const QByteArray &source)
{
    return ConvertCodePage(source, CodePageAnsi, CodePageUtf8);
}

int ConvertCodePage(const char *source, char *output, int fromPage, int toPage)
{
    if (!source)
        return 0;
    const QByteArray out = ConvertCodePage(QByteArray(source), fromPage, toPage);
    // output must have room for the whole result, and its size can be learned first by passing no
    // output.
    if (output && !out.isEmpty())
        std::memcpy(output, out.constData(), static_cast<size_t>(out.size()));
    return static_cast<int>(out.size());
}

int ConvertAnsiToUtf8(const char *source, char *output)
{
    return ConvertCodePage(source, output, CodePageAnsi, CodePageUtf8);
}
