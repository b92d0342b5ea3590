/*
 * Exercises the shared helpers with GoogleTest: number formatting, rounding and parsing, small
 * text helpers, a shallow tag lookup, card geometry, picture sniffing and stretched drawing, time
 * conversion, whole-file reads and code-page conversion. Most tests are table driven: a local Case
 * array is looped, and each expectation streams its input so a failure names the row. Time tests
 * switch TZ through ZoneGuard, which must stay alive for the block it guards. The file tests take
 * their temporary folder from the QuilletTest fixture's env().
 */
#include "core/Uutil.h"

#include "common/TestEnv.h"

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace
{

// --- Numbers and text -------------------------------------------------------------------------

TEST(FloatToFixed2Test, RoundsOnceHalfAwayFromZeroUnlikePrintf)
{
    // One row: the input double and the exact text FloatToFixed2 must return, compared byte for
    // byte.
    struct Case {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {0.125, "0.13"}, // exact half: printf gives 0.12
        {-0.125, "-0.13"},
        {0.625, "0.63"}, // printf gives 0.62
        {1.125, "1.13"}, // printf gives 1.12
        {1.005, "1.00"}, // the double lies just below 1.005
        {2.675, "2.67"}, // likewise
        {0.995, "0.99"},
        {0.005, "0.01"},
        {0.0049, "0.00"},
        {-0.001, "0.00"}, // no "-0.00"
        {0.0, "0.00"},
        {10.0, "10.00"},
        {22.09, "22.09"},
        {55.0, "55.00"},
        {-3.5, "-3.50"},
        {99.999, "100.00"},
        // The seventh significant digit limits the rounding before the second decimal does.
        {123456.785, "123456.80"}, // printf gives 123456.78 or .79
        {1234567.891, "1234568.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToFixed2(c.value), QByteArray(c.text)) << c.value;
}

// Past the fixed range the cases expect seven significant digits in exponent form with a signed
// two-digit exponent and trailing mantissa zeros dropped, so -1e7 gives -1E+07.
TEST(FloatToFixed2Test, HugeValuesUseExponentForm)
{
    EXPECT_EQ(FloatToFixed2(12345678.0), QByteArray("1.234568E+07"));
    EXPECT_EQ(FloatToFixed2(-1e7), QByteArray("-1E+07"));
}

TEST(RoundingTest, RoundToIntGoesToEvenNeighbourAndTruncGoesTowardZero)
{
    // Exact halves go to the even neighbour (2.5 gives 2, -2.5 gives -2), and values beyond int
    // range saturate at INT_MAX or INT_MIN instead of wrapping.
    const std::pair<double, int> rounds[] = {
        {0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},   {-0.5, 0},       {-1.5, -2},
        {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {1e20, INT_MAX}, {-1e20, INT_MIN}};
    for (const auto &[value, expected] : rounds)
        EXPECT_EQ(RoundToInt(value), expected) << value;
    // Truncation drops the fraction toward zero for both signs and saturates the same way.
    EXPECT_EQ(TruncToInt(1.9), 1);
    EXPECT_EQ(TruncToInt(-1.9), -1);
    EXPECT_EQ(TruncToInt(1e20), INT_MAX);
}

TEST(TextNumberTest, ReadsTheLongestPrefixInThePosixLocale)
{
    EXPECT_DOUBLE_EQ(TextToFloat("  12.5abc"), 12.5);
    EXPECT_DOUBLE_EQ(TextToFloat("55.00 "), 55.0);
    EXPECT_DOUBLE_EQ(TextToFloat("-3.25"), -3.25);
    EXPECT_DOUBLE_EQ(TextToFloat("1e2"), 100.0);
    EXPECT_DOUBLE_EQ(TextToFloat("abc"), 0.0);
    EXPECT_DOUBLE_EQ(TextToFloat(""), 0.0);
    // The comma is not a decimal separator, so reading ends before it and yields 1.0.
    EXPECT_DOUBLE_EQ(TextToFloat("1,5"), 1.0);

    EXPECT_EQ(TextToInt("  42x", 10), 42);
    EXPECT_EQ(TextToInt(" -7", 10), -7);
    // TextToInt stops at the dot, so the fraction is dropped, not rounded: 12.7 gives 12.
    EXPECT_EQ(TextToInt("12.7", 10), 12);
    EXPECT_EQ(TextToInt("abc", 10), 0);
    EXPECT_EQ(TextToInt("", 10), 0);
    EXPECT_EQ(TextToInt("0xFF8000", 16), 0xFF8000);
    // Swapping 0080ff gives ff8000, which reads back as 0xFF8000, so the swap and the hex reader
    // agree on digit order.
    EXPECT_EQ(TextToInt("0x" + SwapColorHex("0080ff"), 16), 0xFF8000);
    // Out-of-range text saturates like RoundToInt rather than wrapping.
    EXPECT_EQ(TextToInt("99999999999", 10), INT_MAX);
    EXPECT_EQ(TextToInt("-99999999999", 10), INT_MIN);
}

TEST(TextHelpersTest, SwapColorHexExchangesOuterPairsOfTheLastSixDigits)
{
    EXPECT_EQ(SwapColorHex("FF8000"), QByteArray("0080FF"));
    EXPECT_EQ(SwapColorHex("0080FF"), QByteArray("FF8000"));
    // Short input is padded on the left with zeros first: FF becomes 0000FF, whose outer pairs
    // swap to FF0000.
    EXPECT_EQ(SwapColorHex("FF"), QByteArray("FF0000"));
    EXPECT_EQ(SwapColorHex(""), QByteArray("000000"));
    // Only the last six digits, 345678, are kept; swapping their outer pairs gives 785634.
    EXPECT_EQ(SwapColorHex("12345678"), QByteArray("785634"));
    // Letter case is kept as given.
    EXPECT_EQ(SwapColorHex("ab12cd"), QByteArray("cd12ab"));
}

TEST(TextHelpersTest, LinesAndHosts)
{
    // The count is line breaks plus one, so a trailing newline adds an empty last line and a CR LF
    // pair counts once.
    EXPECT_EQ(CountLines(""), 1);
    EXPECT_EQ(CountLines("a\nb\n"), 3);
    EXPECT_EQ(CountLines("a\r\nb"), 2);
    EXPECT_EQ(RemoveLineBreaks("a\r\nb\rc\n"), QByteArray("abc"));

    // The cases expect any scheme to be dropped and the host cut at the first slash or colon, so
    // ports, paths and queries never reach the result.
    EXPECT_EQ(GetUrlHost("host/path"), QByteArray("host"));
    EXPECT_EQ(GetUrlHost("http://a.b.c"), QByteArray("a.b.c"));
    EXPECT_EQ(GetUrlHost("https://h.example:8443/x/y?q=1"), QByteArray("h.example"));
    EXPECT_EQ(GetUrlHost("h:80"), QByteArray("h"));
    EXPECT_EQ(GetUrlHost(""), QByteArray(""));
}

TEST(TagValueTest, FindsFirstTopLevelElementOnly)
{
    struct Case {
        const char *fragment;
        const char *tag;
        const char *value;
    };
    // Only outermost elements are scanned, one after another; leading text before the first tag is
    // skipped, and the inner text comes back raw, with entities and trailing blanks intact.
    const Case cases[] = {
        {"<x>1.5</x><y>2</y>", "y", "2"},
        {"<x>1.5</x><y>2</y>", "x", "1.5"},
        {"<x>1.5</x><y>2</y>", "X", ""}, // case-sensitive
        {"<x>1.5</x><y>2</y>", "z", ""},
        {"<d></d>", "d", ""},
        {"<P><x>1</x></P>", "x", ""},         // nested elements are never looked at
        {"<P><x>1</x></P>", "P", "<x>1</x>"}, // returned unchanged
        {"<m/><x>1</x>", "x", ""},            // an empty element without attributes ends the search
        {"<m/><x>1</x>", "m/", ""},
        {"<y a='1'/><x>5</x>", "x", "5"}, // an empty element with attributes is skipped
        {"<a>1<b>2</b>", "b", ""},        // an unclosed element ends the search
        {"<x a='1'>5</x>", "x", "5"},
        {"<h>55.00 </h><w>90.00</w>", "h", "55.00 "},
        {"<t>a&amp;b</t>", "t", "a&amp;b"},
        {"junk<x>1</x>", "x", "1"},
        {"", "x", ""},
        {"no tags", "x", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetTagValue(c.fragment, c.tag), QByteArray(c.value))
            << c.fragment << " / " << c.tag;
}

TEST(TagValueTest, TagNameAndCharacterTests)
{
    // The index points at the opening angle bracket; the name ends at a blank or at the end of the
    // text, so an unclosed name still comes back whole.
    EXPECT_EQ(ReadTagName("<abc def>", 0), QByteArray("abc"));
    EXPECT_EQ(ReadTagName("xx<a\r\n>", 2), QByteArray("a"));
    EXPECT_EQ(ReadTagName("<open", 0), QByteArray("open"));
    // Only the first character is checked, and empty text is never a tag end.
    EXPECT_TRUE(IsTagEndChar(">x"));
    EXPECT_FALSE(IsTagEndChar("x>"));
    EXPECT_FALSE(IsTagEndChar(""));
    // Only space, CR and LF count as blank; a tab does not.
    for (const char *blank : {" ", "\r", "\n"})
        EXPECT_TRUE(IsBlankChar(blank));
    EXPECT_FALSE(IsBlankChar("\t"));
    EXPECT_FALSE(IsBlankChar(""));
}

TEST(SmallNumberHelpersTest, DigitsPagesAndByteReversal)
{
    // Empty text counts as all digits, since no character fails the test.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("13800138000"));
    EXPECT_FALSE(IsAllDigits("1380013800a")); // the last character counts too
    EXPECT_FALSE(IsAllDigits("a3800138000"));
    EXPECT_FALSE(IsAllDigits(" 1"));
    EXPECT_FALSE(IsAllDigits("\xC3\xFB\xC6\xAC"));

    // Each row is dividend, divisor and the quotient rounded up: 51/50 gives 2, while 0 items give
    // 0 pages.
    const int pages[][3] = {{0, 50, 0}, {1, 50, 1}, {50, 50, 1}, {51, 50, 2}, {10000, 9999, 2}};
    for (const auto &p : pages)
        EXPECT_EQ(DivRoundUp(p[0], p[1]), p[2]) << p[0] << "/" << p[1];
    // A naive (a + b - 1) / b would exceed int here; the expected value is INT_MAX / 50 + 1.
    EXPECT_EQ(DivRoundUp(INT_MAX, 50), INT_MAX / 50 + 1);

    // Even and odd lengths check the swap pairing, including the middle byte of an odd length
    // staying put.
    QByteArray even("abcd"), odd("abcde"), one("a");
    ReverseBytes(even.data(), even.size());
    ReverseBytes(odd.data(), odd.size());
    // A length of zero must leave the buffer untouched.
    ReverseBytes(one.data(), 0);
    EXPECT_EQ(even, QByteArray("dcba"));
    EXPECT_EQ(odd, QByteArray("edcba"));
    EXPECT_EQ(one, QByteArray("a"));
}

// --- Card geometry ----------------------------------------------------------------------------

TEST(CardGeometryTest, MmToPixelRoundsExactHalvesToEven)
{
    // A row gives millimetres, dots per inch and the expected pixels; the X and Y variants are
    // checked too, and their leading argument must not change the result.
    struct Case {
        double mm;
        int dpi;
        int px;
    };
    // 25.4 mm is one inch and maps to exactly dpi pixels; 0.5 mm at 127 dpi is 2.5 px and rounds
    // to 2, while 1.5 mm is 7.5 px and rounds to 8.
    const Case cases[] = {
        {25.4, 115, 115},
        {0.0, 115, 0},
        {2.3, 115, 10},
        {2.4, 115, 11},
        {2.7, 115, 12},
        {0.25, 254, 2},
        {0.5, 127, 2},
        {1.5, 127, 8},
        {2.5, 127, 12},
        {3.5, 127, 18},
        {90.0, 115, 407},
        {55.0, 115, 249},
        {-0.5, 127, -2},
        // Products a hair off n.5 in extended precision: rounded to double first, then to even.
        {7.62, 115, 34},
        {12.7, 115, 58},
        {27.94, 115, 126},
        {83.82, 115, 379},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MmToPixel(c.mm, c.dpi), c.px) << c.mm << " mm at " << c.dpi;
        EXPECT_EQ(MmToPixelX(7, c.mm, c.dpi), c.px);
        EXPECT_EQ(MmToPixelY(0, c.mm, c.dpi), c.px);
    }
    // The reverse direction is pixels times 25.4 over dpi with no rounding.
    EXPECT_DOUBLE_EQ(PixelToMm(115, 115), 25.4);
    EXPECT_DOUBLE_EQ(PixelToMmX(3, 10, 115), 10 * 25.4 / 115);
    EXPECT_DOUBLE_EQ(PixelToMmY(0, -5, 96), -5 * 25.4 / 96);
}

// --- Pictures ---------------------------------------------------------------------------------

int formatOf(const QByteArray &bytes, qint64 *posAfter = nullptr)
{
    // QBuffer wraps a non-const QByteArray, so the helper works on its own copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(copy.size() > 0 ? 1 : 0); // the reader starts from the beginning regardless
    const int code = GetImageFormat(buffer);
    // Reporting the position lets a test check how far GetImageFormat reads.
    if (posAfter)
        *posAfter = buffer.pos();
    return code;
}

TEST(ImageFormatTest, RecognisesTheFirstTwoBytes)
{
    struct Case {
        QByteArray head;
        int code;
    };
    // Fewer than three bytes give ifTooShort, while three or more unmatched bytes give ifUnknown.
    const Case cases[] = {
        {"BM6", ifBmp},
        {QByteArray("\xFF\xD8\xFF\xE0", 4), ifJpeg},
        {"GIF89a", ifGif},
        {QByteArray("\x89PNG\r\n", 6), ifPng},
        {QByteArray("II*\0", 4), ifTiff},
        {QByteArray("MM\0*", 4), ifUnknown}, // big-endian TIFF is not recognised
        {QByteArray("\x0A\x05\x01", 3), ifPcx},
        {"8BPS", ifPsd},
        {QByteArray("\x59\xA6\x6A\x95", 4), ifSunRaster},
        {QByteArray("\x01\xDA\x01", 3), ifSgi},
        {QByteArray("\0\0\1\0", 4), ifIco},
        {"abc", ifUnknown},
        {"BM", ifTooShort},
        {"", ifTooShort},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatOf(c.head), c.code) << c.head.toHex().constData();

    // After the read the device sits at 2, past the two bytes examined, although the helper had
    // moved it to 1 beforehand.
    qint64 pos = -1;
    formatOf("GIF89a", &pos);
    EXPECT_EQ(pos, 2);
}

TEST(ImageFormatTest, RealEncodedPicturesAreRecognised)
{
    // Qt's own encoders produce the bytes, so real file headers are covered, not only hand-made
    // ones.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const std::pair<const char *, int> formats[] = {
        {"JPG", ifJpeg}, {"PNG", ifPng}, {"BMP", ifBmp}};
    for (const auto &[name, code] : formats) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        // ASSERT stops the test when an encoder is unavailable instead of sniffing an empty
        // buffer.
        ASSERT_TRUE(image.save(&out, name));
        EXPECT_EQ(formatOf(bytes), code) << name;
    }
}

TEST(StretchDrawTest, StretchesSmoothlyIntoTheRectangleOnly)
{
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 255));

    QImage canvas(40, 30, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        // Arguments are left, top, right and bottom; the checks below show the right and bottom
        // edges are excluded.
        StretchDrawHalftone(painter, 5, 5, 25, 15, picture);
    }
    // Pixels just outside the rectangle, above-left and at the right-bottom edge, must stay white.
    EXPECT_EQ(canvas.pixel(4, 4), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(25, 15), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(5, 10), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(24, 14), qRgb(0, 0, 255));
    // Between the two source pixels the colours blend: a smooth stretch, not a blocky one.
    const QColor middle(canvas.pixel(15, 10));
    EXPECT_GT(middle.red(), 0);
    EXPECT_GT(middle.blue(), 0);

    // An empty rectangle or picture draws nothing.
    QImage untouched = canvas;
    {
        QPainter painter(&untouched);
        StretchDrawHalftone(painter, 30, 20, 30, 25, picture);
        StretchDrawHalftone(painter, 30, 20, 35, 25, QImage());
    }
    EXPECT_EQ(untouched, canvas);
}

// --- Time -------------------------------------------------------------------------------------

// Sets TZ for one test and restores the previous zone afterwards.
class ZoneGuard
{
  public:
    // Saves any previous TZ before overwriting it, and calls tzset so the C library rereads the
    // zone.
    explicit ZoneGuard(const char *zone)
    {
        if (const char *old = std::getenv("TZ"))
            saved_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Restores the saved value, or removes TZ if none was set, then calls tzset so later tests see
    // the original zone.
    ~ZoneGuard()
    {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    // Holds no value when TZ was unset, so the destructor unsets it rather than setting it.
    std::optional<std::string> saved_;
};

// Day count of the Unix epoch in the same numbering as daysSince1899.
constexpr double kDay1970 = 25569.0;
// POSIX zone strings: no zone database needed.
constexpr const char *kChina = "CST-8";
// Standard offset five hours west, with daylight saving from the second Sunday of March to the
// first Sunday of November.
constexpr const char *kNewYork = "EST5EDT,M3.2.0,M11.1.0";

double daysSince1899(int y, int m, int d)
{
    // Julian day numbers give exact whole days from 1899-12-30 with no time zone involved.
    return static_cast<double>(QDate(y, m, d).toJulianDay() - QDate(1899, 12, 30).toJulianDay());
}

TEST(TimeTest, BiasIsTheStandardOffsetWithoutDaylightSaving)
{
    {
        ZoneGuard zone(kChina);
        // The bias is in minutes, positive west of UTC: eight hours east gives -480, and New York
        // gives 300 despite its daylight rule.
        EXPECT_EQ(GetTimeZoneBias(), -480);
    }
    {
        ZoneGuard zone("UTC0");
        EXPECT_EQ(GetTimeZoneBias(), 0);
    }
    {
        ZoneGuard zone(kNewYork);
        EXPECT_EQ(GetTimeZoneBias(), 300);
    }
}

TEST(TimeTest, ServerTimeBecomesLocalTimeInWholeSeconds)
{
    ZoneGuard zone(kChina);
    // Midnight UTC at the epoch is 08:00 in China, a third of a day after kDay1970.
    const double eightAm = kDay1970 + 8.0 / 24;
    // Milliseconds are dropped toward zero: -1 and 999 both give the epoch's second.
    EXPECT_DOUBLE_EQ(UnixMsToDateTime(-1), eightAm);
    EXPECT_DOUBLE_EQ(UnixMsToDateTime(999), eightAm);
    EXPECT_DOUBLE_EQ(UnixMsToDateTime(0), eightAm);
    // -1500 ms truncates to -1 s, one second before that 08:00.
    EXPECT_DOUBLE_EQ(UnixMsToDateTime(-1500), eightAm - 1.0 / 86400);
    // 2024-07-01 04:00:00 UTC is noon in China.
    EXPECT_DOUBLE_EQ(UnixMsToDateTime(1719806400123LL), daysSince1899(2024, 7, 1) + 0.5);
}

TEST(TimeTest, DaylightSavingIsNeverApplied)
{
    ZoneGuard zone(kNewYork);
    // 2024-07-01 12:00:00 UTC: 08:00 on New York's summer clock, but 07:00 by the standard bias.
    EXPECT_DOUBLE_EQ(UnixMsToDateTime(1719835200000LL), daysSince1899(2024, 7, 1) + 7.0 / 24);
    // The inverse uses the same standard bias, so the round trip holds exactly in summer.
    EXPECT_EQ(DateTimeToUnixMs(daysSince1899(2024, 7, 1) + 7.0 / 24), 1719835200000LL);
}

TEST(TimeTest, LocalDateTimeGoesBackToMilliseconds)
{
    {
        ZoneGuard zone(kChina);
        EXPECT_EQ(DateTimeToUnixMs(kDay1970 + 0.5), 4LL * 3600 * 1000); // noon = 04:00 UTC
        EXPECT_EQ(DateTimeToUnixMs(daysSince1899(2024, 7, 1) + 0.5), 1719806400000LL);
    }
    {
        ZoneGuard zone("UTC0");
        EXPECT_EQ(DateTimeToUnixMs(kDay1970), 0);
        // One day before the epoch is exactly -86400000 ms, and a quarter day is six hours.
        EXPECT_EQ(DateTimeToUnixMs(kDay1970 - 1), -86400000LL);
        EXPECT_EQ(DateTimeToUnixMs(kDay1970 + 0.25), 6LL * 3600 * 1000);
    }
}

TEST(TimeTest, NowMatchesTheSystemClockInZonesWithoutDaylightSaving)
{
    // XYZ+5 is a made-up name with a fixed five-hour offset and no daylight rule, so standard bias
    // and local time agree in all three zones.
    for (const char *name : {kChina, "UTC0", "XYZ+5"}) {
        ZoneGuard zone(name);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 now = NowUnixMs();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        EXPECT_GE(now, before - 1) << name; // -1: the round trip through days may lose 1 ms
        EXPECT_LE(now, after) << name;
    }
}

// --- Files ------------------------------------------------------------------------------------

class FileHelpersTest : public quillet::test::QuilletTest
{
};

TEST_F(FileHelpersTest, ReadsWholeFilesAndMeasuresThem)
{
    // Files go in the fixture's temporary folder.
    const QString path = env().temp() + "/data.bin";
    // An embedded zero, a high byte and CR LF check that reading neither stops at a zero nor
    // translates line endings.
    const QByteArray bytes("a\0b\xFF\r\n", 6);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The size starts at a sentinel so the test sees ReadWholeFile overwrite it.
    qint64 size = -7;
    EXPECT_EQ(ReadWholeFile(path, &size), bytes);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(GetFileLength(path), 6);

    const QString empty = env().temp() + "/empty.bin";
    // The temporary QFile closes at the end of the statement, leaving an empty file behind.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_EQ(GetFileLength(empty), 0);
    EXPECT_TRUE(ReadWholeFile(empty, &size).isEmpty());
    EXPECT_EQ(size, 0);
}

TEST_F(FileHelpersTest, MissingFilesAndFoldersGiveNothing)
{
    const QString missing = env().temp() + "/missing.bin";
    qint64 size = 99;
    EXPECT_TRUE(ReadWholeFile(missing, &size).isEmpty());
    EXPECT_EQ(size, 0);
    EXPECT_EQ(GetFileLength(missing), -1);
    // A folder is treated like a missing file: length -1, empty content, size 0.
    EXPECT_EQ(GetFileLength(env().temp()), -1);
    EXPECT_TRUE(ReadWholeFile(env().temp(), &size).isEmpty());
    EXPECT_EQ(size, 0);
}

// --- Code pages -------------------------------------------------------------------------------

TEST(CodePageTest, AnsiToUtf8MeasuresThenConverts)
{
    const QByteArray gbk("\xC3\xFB\xC6\xAC"); // 名片
    // With a null output buffer the call only measures, returning the UTF-8 byte count.
    EXPECT_EQ(ConvertAnsiToUtf8(gbk.constData(), nullptr), 6);

    char out[8];
    // Filling with # shows exactly which bytes the conversion writes.
    std::memset(out, '#', sizeof out);
    ASSERT_EQ(ConvertAnsiToUtf8(gbk.constData(), out), 6);
    EXPECT_EQ(QByteArray(out, 6), QStringLiteral("名片").toUtf8());
    EXPECT_EQ(out[6], '#'); // no terminating zero is written

    std::memset(out, '#', sizeof out);
    // Empty input writes nothing and returns 0, as does null input with a null buffer.
    EXPECT_EQ(ConvertAnsiToUtf8("", out), 0);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(ConvertAnsiToUtf8(nullptr, nullptr), 0);
}

TEST(CodePageTest, ConvertsBothWaysAndStopsAtTheFirstZero)
{
    const QByteArray utf8 = QStringLiteral("名片abc").toUtf8();
    // Both target codes are expected to give the same bytes here.
    EXPECT_EQ(ConvertCodePage(utf8, CodePageUtf8, CodePageAnsi), QByteArray("\xC3\xFB\xC6\xAC"
                                                                            "abc"));
    EXPECT_EQ(ConvertCodePage(utf8, CodePageUtf8, CodePage936), QByteArray("\xC3\xFB\xC6\xAC"
                                                                           "abc"));
    // The QByteArray form ends at the embedded zero, so only ab comes back.
    EXPECT_EQ(ConvertAnsiToUtf8(QByteArray("ab\0cd", 5)), QByteArray("ab"));
    // An unknown code page such as 1234 yields an empty result, and the pointer form returns 0,
    // rather than passing the bytes through.
    EXPECT_EQ(ConvertCodePage(QByteArray("abc"), 1234, CodePageUtf8), QByteArray());
    EXPECT_EQ(ConvertCodePage("abc", nullptr, CodePageUtf8, 1234), 0);
}

} // namespace
