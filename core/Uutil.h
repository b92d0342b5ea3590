#pragma once
// Stateless helpers shared by the card model, the card XML, the picture tools, the transport and
// the pages: unit conversion, number and colour texts, the tag reader of property fragments,
// picture-format detection, halftone stretching, server time stamps, file reading, code pages.
//
// "ANSI" texts are QByteArray holding code page 936 bytes; UTF-16 texts are QString.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

class QIODevice;
class QImage;
class QPainter;

// The class library's date-time: days since 1899-12-30, time of day as the fraction.
using TDateTime = double;

// Code page numbers understood by ConvertCodePage.
inline constexpr int CodePageAnsi = 0; // the system ANSI code page (936 here)
inline constexpr int CodePage936 = 936;
inline constexpr int CodePageUtf8 = 65001;

// Picture format codes of GetImageFormat.
enum ImageFormatCode : int {
    ifTooShort = -1,
    ifUnknown = -2,
    ifBmp = 0,
    ifJpeg = 1,
    ifGif = 2,
    ifPng = 3,
    ifTiff = 4,
    ifPcx = 5,
    ifPsd = 6,
    ifSunRaster = 7,
    ifSgi = 8,
    ifIco = 9,
};

// --- Numbers and text -------------------------------------------------------------------------

// Fixed-point text with two decimals: 18 significant digits rounded once, half away from zero,
// at the second decimal or the seventh significant digit, whichever comes first.
QByteArray FloatToFixed2(double value);
// strtod / strtol in the POSIX locale: blanks skipped, longest valid prefix, 0 when none.
double TextToFloat(const QByteArray &text);
// Out-of-range values clamp to the int range.
int TextToInt(const QByteArray &text, int base = 10);
int TruncToInt(double value);
// Halves go to the even neighbour.
int RoundToInt(double value);
// RRGGBB <-> BBGGRR; shorter texts are padded with zeros on the left, longer ones keep the last
// six.
QByteArray SwapColorHex(const QByteArray &hex);
int CountLines(const QByteArray &text);
// Blanks and control characters (bytes up to 32) off both ends. The bytes of a double-byte
// character are all above 32, so this never cuts one.
QByteArray TrimBlanks(const QByteArray &text);
QByteArray RemoveLineBreaks(const QByteArray &text);
QByteArray GetUrlHost(const QByteArray &url);

// Value of the first top-level element `tag` of a flat fragment; empty when there is none.
QByteArray GetTagValue(const QByteArray &fragment, const QByteArray &tag);
// The top-level elements GetTagValue looks at, in its order: reading several values of one
// fragment walks it once. The views point into the fragment, which must outlive them.
class TTagWalker
{
  public:
    explicit TTagWalker(QByteArrayView fragment) : rest_(fragment) {}
    // The next element's name and value; false after the last.
    bool Next(QByteArrayView &name, QByteArrayView &value);

  private:
    QByteArrayView rest_;
};
bool IsTagEndChar(const char *text);
bool IsBlankChar(const char *text);
// Name after the "<" at `pos`, up to CR, LF, blank or ">".
QByteArray ReadTagName(const QByteArray &text, qsizetype pos);

// True when every byte is 0 to 9 (also for the empty text).
bool IsAllDigits(const QByteArray &text);
// a / b rounded up, for a >= 0 and b > 0.
int DivRoundUp(int a, int b);
void ReverseBytes(void *buffer, qsizetype count);

// --- Card geometry ----------------------------------------------------------------------------

int MmToPixel(double mm, int dpi);
double PixelToMm(int px, int dpi);
// Horizontal and vertical spellings used by the card controls; the first argument is ignored.
int MmToPixelX(int ignored, double mm, int dpi);
int MmToPixelY(int ignored, double mm, int dpi);
double PixelToMmX(int ignored, int px, int dpi);
double PixelToMmY(int ignored, int px, int dpi);

// --- Pictures ---------------------------------------------------------------------------------

// Reads the first two bytes from the start of the device and leaves it positioned after them.
int GetImageFormat(QIODevice &stream);
// Draws `graphic` stretched smoothly into the rectangle (left, top)-(right, bottom).
void StretchDrawHalftone(QPainter &painter, int left, int top, int right, int bottom,
                         const QImage &graphic);

// --- Time -------------------------------------------------------------------------------------

// Minutes with UTC = local time + bias (China: -480): the zone's standard offset, daylight
// saving never applied.
int GetTimeZoneBias();
TDateTime UnixMsToDateTime(qint64 ms);
qint64 DateTimeToUnixMs(TDateTime t);
qint64 NowUnixMs();

// --- Files ------------------------------------------------------------------------------------

// The whole file; empty (and size 0) when it is missing or cannot be opened.
QByteArray ReadWholeFile(const QString &path, qint64 *size = nullptr);
// Length in bytes, -1 when the file is missing or cannot be opened.
qint64 GetFileLength(const QString &path);

// --- Code pages -------------------------------------------------------------------------------

// Converts the zero-terminated `source` and returns the length of the result in bytes; writes
// exactly that many bytes (no terminating zero) into `output` when it is given. 0 for an empty
// source or an unknown code page.
int ConvertCodePage(const char *source, char *output, int fromPage, int toPage);
int ConvertAnsiToUtf8(const char *source, char *output);
// The same on byte arrays (the text ends at the first zero byte, as above).
QByteArray ConvertCodePage(const QByteArray &source, int fromPage, int toPage);
QByteArray ConvertAnsiToUtf8(const QByteArray &source);
