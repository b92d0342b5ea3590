/*
 * Checks TCarImage: loading picture bytes with or without fitting the box to them, keeping
 * undecodable or oversized bytes unchanged, the base64 text form with its line breaks, fitting to
 * a side, keeping proportions on a corner resize, the saved property fragment and drawing into a
 * side's buffer. OneSide supplies a card and one side, to which tests add items and which they
 * render.
 */
#include "CardTestUtil.h"
#include "card/uCarImage.h"
#include "card/uCardText.h"

#include <gtest/gtest.h>

using cardtest::pictureBytes;

using OneSide = cardtest::DetachedSide;

TEST(CardImage, LoadingWithRefitKeepsThePictureProportions)
{
    // With refit the longer edge becomes 100 px and the other edge follows the ratio, so 400 x 200
    // gives 100 x 50, and 20 x 40 is scaled up to 50 x 100.
    struct Case {
        int pw, ph, w, h;
    } cases[] = {{400, 200, 100, 50}, {200, 400, 50, 100}, {20, 40, 50, 100}};
    for (const Case &c : cases) {
        TCarImage img;
        ASSERT_TRUE(img.LoadPicture(pictureBytes(c.pw, c.ph), true));
        EXPECT_EQ(img.WidthPx, c.w) << c.pw << "x" << c.ph;
        EXPECT_EQ(img.HeightPx, c.h) << c.pw << "x" << c.ph;
    }
}

TEST(CardImage, EveryDecodableFormatLoads)
{
    // pictureBytes encodes a generated 16 x 16 picture in each format, and each one must decode to
    // a width of 16.
    for (const char *format : {"PNG", "JPEG", "BMP", "ICO"}) {
        TCarImage img;
        EXPECT_TRUE(img.LoadPicture(pictureBytes(16, 16, format), false)) << format;
        EXPECT_EQ(img.Picture.width(), 16) << format;
    }
    // Qt writes no GIF: a 1 x 1 picture by hand.
    static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                              ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;";
    TCarImage img;
    // sizeof counts the literal's terminating zero, which is not part of the picture.
    EXPECT_TRUE(img.LoadPicture(QByteArray(gif, sizeof gif - 1), false));
    EXPECT_EQ(img.Picture.size(), QSize(1, 1));
}

TEST(CardImage, UndecodableBytesAreKeptAndReportFalse)
{
    struct Case {
        QByteArray bytes;
    } cases[] = {
        {QByteArray("\x89P")},                  // too short
        {QByteArray("II*\0 tiff", 9)},          // recognised, not drawn
        {QByteArray("hello world")},            // unknown
        {pictureBytes(40, 40, "PNG").left(60)}, // truncated PNG
    };
    // A failed load still stores the bytes and counts as content, but the picture stays null and
    // the box keeps its default width instead of being fitted.
    for (const Case &c : cases) {
        TCarImage img;
        EXPECT_FALSE(img.LoadPicture(c.bytes, true));
        EXPECT_EQ(img.Data, c.bytes);
        EXPECT_TRUE(img.Picture.isNull());
        EXPECT_TRUE(img.HasContent());
        EXPECT_EQ(img.WidthPx, 100); // no fit
    }
}

TEST(CardImage, PicturesBeyondTheSizeLimitAreNotDecoded)
{
    // A tiny PNG whose header announces 20000 x 20000 pixels.
    QByteArray png = pictureBytes(1, 1);
    // PNG stores width and height as big-endian 32-bit values at offsets 16 and 20, and the chunk
    // checksum is not updated here.
    const char big[4] = {0x00, 0x00, 0x4E, 0x20};
    png.replace(16, 4, big, 4);
    png.replace(20, 4, big, 4);
    TCarImage img;
    EXPECT_FALSE(img.LoadPicture(png, false));
    // The refused bytes are still stored in full.
    EXPECT_EQ(img.GetDataSize(), png.size());
}

TEST(CardImage, APictureThatFailsPastItsHeaderIsKeptSizedAndDrawnAsNothing)
{
    // Whole chunks and a good header, but one byte of the image data changed.
    QByteArray png = pictureBytes(40, 30, "PNG", Qt::blue);
    // indexOf finds the chunk type, so data points at the first byte of the compressed image data,
    // and the third byte of that data is flipped.
    const qsizetype data = png.indexOf("IDAT") + 4;
    png[data + 2] = static_cast<char>(png[data + 2] ^ 0x55);

    OneSide s;
    TCarImage *img = s.add<TCarImage>();
    // Loading succeeds from the header alone, so the picture reports 40 x 30 and the box is fitted
    // to 100 x 75.
    EXPECT_TRUE(img->LoadPicture(png, true));
    EXPECT_EQ(img->Data, png);
    EXPECT_EQ(img->Picture.size(), QSize(40, 30));
    EXPECT_EQ(img->WidthPx, 100); // fitted from the header's proportions
    EXPECT_EQ(img->HeightPx, 75);
    // Decoding fails only when the side paints: the image stays null and the middle of the box
    // stays white.
    s.side->RenderBuffer();
    EXPECT_TRUE(img->Picture.image().isNull());
    EXPECT_EQ(s.side->Buffer.pixelColor(50, 37), QColor(Qt::white));

    // The bytes travel on unchanged.
    s.add<TCardText>();
    TECard back(nullptr, 1);
    // After a save and a reload, the first item still carries the exact bytes.
    ASSERT_TRUE(back.LoadFromXml(s.card.SaveToXml(false), false));
    EXPECT_EQ(dynamic_cast<TCarImage *>(back.Sides[0]->Items[0])->Data, png);
}

TEST(CardImage, SizeLimitsHoldBeforeAnyPixelIsDecoded)
{
    // Headers announcing more than the limits, in both formats read by header alone.
    const auto pngOf = [](int w, int h) {
        // Width and height go big-endian into offsets 16 to 23, the data of the first chunk.
        QByteArray png = pictureBytes(1, 1);
        const char size[8] = {static_cast<char>(w >> 24), static_cast<char>(w >> 16),
                              static_cast<char>(w >> 8),  static_cast<char>(w),
                              static_cast<char>(h >> 24), static_cast<char>(h >> 16),
                              static_cast<char>(h >> 8),  static_cast<char>(h)};
        png.replace(16, 8, size, 8);
        // The header chunk's checksum over its type and data, so only the size is wrong.
        quint32 crc = 0xFFFFFFFFu;
        // Bytes 12 to 28 are the four type letters and the 13 data bytes, and the sum over them is
        // written big-endian right after them, at offset 29.
        for (qsizetype i = 12; i < 29; ++i) {
            crc ^= static_cast<unsigned char>(png[i]);
            for (int k = 0; k < 8; ++k)
                crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        crc = ~crc;
        const char sum[4] = {static_cast<char>(crc >> 24), static_cast<char>(crc >> 16),
                             static_cast<char>(crc >> 8), static_cast<char>(crc)};
        png.replace(29, 4, sum, 4);
        return png;
    };
    const auto jpegOf = [](int w, int h) {
        QByteArray jpeg = pictureBytes(8, 8, "JPEG");
        // In this frame header the height and then the width follow the marker, the two length
        // bytes and one precision byte, hence sof + 5.
        const qsizetype sof = jpeg.indexOf("\xFF\xC0");
        const char size[4] = {static_cast<char>(h >> 8), static_cast<char>(h),
                              static_cast<char>(w >> 8), static_cast<char>(w)};
        jpeg.replace(sof + 5, 4, size, 4);
        return jpeg;
    };
    struct Case {
        const char *what;
        QByteArray bytes;
        bool loads;
    } cases[] = {
        {"PNG edge", pngOf(TCarImage::MaxPictureEdge + 1, 10), false},
        {"PNG pixels", pngOf(7000, 7000), false},
        {"PNG at the edge", pngOf(TCarImage::MaxPictureEdge, 10), true},
        {"JPEG edge", jpegOf(10, TCarImage::MaxPictureEdge + 1), false},
        {"JPEG pixels", jpegOf(7000, 7000), false},
    };
    // A header exactly at MaxPictureEdge still loads, one pixel more does not, and 7000 x 7000 is
    // refused in both formats; in every case the bytes are kept.
    for (const Case &c : cases) {
        TCarImage img;
        EXPECT_EQ(img.LoadPicture(c.bytes, false), c.loads) << c.what;
        EXPECT_EQ(img.Picture.isNull(), !c.loads) << c.what;
        EXPECT_EQ(img.GetDataSize(), c.bytes.size()) << c.what;
    }
}

TEST(CardImage, Base64TextBreaksLinesAfter76Characters)
{
    TCarImage img;
    // No data gives no text.
    EXPECT_TRUE(img.GetText().isEmpty());
    img.Data = QByteArray(57, 'a');
    QByteArray t = img.GetText();
    // 57 bytes make exactly 76 base64 characters, and the full line is followed by CRLF, so 76 + 2
    // = 78.
    EXPECT_EQ(t.size(), 78);
    EXPECT_TRUE(t.endsWith("\r\n"));
    img.Data = QByteArray(58, 'a');
    t = img.GetText();
    // 58 bytes need 80 characters: one full line of 76, a CRLF, and a last line of 4 with no break
    // after it, 82 in all.
    EXPECT_EQ(t.size(), 82);
    EXPECT_EQ(t.indexOf("\r\n"), 76);

    const QByteArray bytes = pictureBytes(30, 20);
    img.LoadPicture(bytes, false);
    QByteArray noisy = img.GetText();
    // Spaces, tabs and newlines inside the text are skipped when it is decoded.
    noisy.insert(5, " \n\t ");
    TCarImage copy;
    copy.SetText(noisy);
    EXPECT_EQ(copy.Data, bytes);
    EXPECT_EQ(copy.Picture.size(), QSize(30, 20));

    // Empty text clears both the bytes and the picture, which leaves no content.
    copy.SetText({});
    EXPECT_TRUE(copy.Data.isEmpty());
    EXPECT_TRUE(copy.Picture.isNull());
    EXPECT_FALSE(copy.HasContent());
}

TEST(CardImage, FitToTheSideAndNeedsFit)
{
    OneSide s;
    TCarImage *img = s.add<TCarImage>();
    img->LoadPicture(pictureBytes(400, 200), false);
    // In the default 100 x 100 box a 2:1 picture needs a fit under both modes.
    EXPECT_TRUE(img->NeedsFit(1));
    EXPECT_TRUE(img->NeedsFit(2));
    EXPECT_EQ(img->WidthPx, 100); // NeedsFit leaves the size as it was
    EXPECT_EQ(img->HeightPx, 100);
    img->SetHeightPx(50);
    // Once the box has the picture's 2:1 ratio, mode 2 needs no fit.
    EXPECT_FALSE(img->NeedsFit(2));
    // Mode 1 makes the box fill the whole 407 x 249 side from its top-left corner, after which
    // mode 1 needs no fit.
    img->Fit(1);
    EXPECT_EQ(img->LeftPx, 0);
    EXPECT_EQ(img->TopPx, 0);
    EXPECT_EQ(img->WidthPx, 407);
    EXPECT_EQ(img->HeightPx, 249);
    EXPECT_FALSE(img->NeedsFit(1));
}

TEST(CardImage, CornerDragKeepsTheRememberedProportions)
{
    OneSide s;
    TCarImage *img = s.add<TCarImage>();
    img->LoadPicture(pictureBytes(40, 20), false);
    img->SetWidthPx(200);
    img->SetHeightPx(100);
    // The remembered 200 x 100 gives a 2:1 ratio, so from 300 x 120 the height decides and the
    // width becomes 120 x 2 = 240.
    img->SetRefSize(200, 100);
    img->SetWidthPx(300);
    img->SetHeightPx(120);
    img->Refit(8);
    EXPECT_EQ(img->WidthPx, 240);
    EXPECT_EQ(img->HeightPx, 120);

    // Crossing the right edge cuts the width there; the height follows.
    img->SetLeftPx(300);
    img->Refit(8);
    // From left 300 only 407 - 300 = 107 px remain, and the height becomes 107 / 2 = 53 in whole
    // pixels.
    EXPECT_EQ(img->WidthPx, 107);
    EXPECT_EQ(img->HeightPx, 53);

    // Without a remembered size nothing changes.
    TCarImage *fresh = s.add<TCarImage>();
    fresh->LoadPicture(pictureBytes(40, 20), false);
    fresh->Refit(8);
    EXPECT_EQ(fresh->WidthPx, 100);
}

TEST(CardImage, FragmentHoldsOnlyGeometryAndBackgroundFlag)
{
    TCarImage img;
    img.XMm = 10;
    img.YMm = 5;
    // The default 100 px box is 22.09 mm, values are written with two decimals, and d holds the
    // background flag.
    EXPECT_EQ(img.SaveProps(), "<x>10.00</x><y>5.00</y><h>22.09</h><w>22.09</w><d>0</d>");
    TCarImage other;
    // Extra tags are accepted, an empty w gives 0 mm, and d sets the background flag.
    other.LoadProps("<b>0</b><c>000000</c><d>1</d><f>x</f><h>3</h><w></w><x>1</x><y>2</y>");
    EXPECT_EQ(other.InBackground, 1);
    EXPECT_DOUBLE_EQ(other.WidthMm, 0.0);
    EXPECT_DOUBLE_EQ(other.HeightMm, 3.0);
    EXPECT_DOUBLE_EQ(other.YMm, 2.0);
}

TEST(CardImage, EmptyOrBackgroundPicturesDrawNothing)
{
    OneSide s;
    TCarImage *empty = s.add<TCarImage>();
    // A zero-width item without a picture must also draw nothing.
    empty->SetWidthPx(0);
    TCarImage *bg = s.add<TCarImage>();
    bg->LoadPicture(pictureBytes(10, 10, "PNG", Qt::blue), false);
    bg->InBackground = 1;
    // A background picture is not painted, so the buffer stays white where the blue picture,
    // scaled into its 100 px box, would otherwise show.
    s.side->RenderBuffer();
    EXPECT_EQ(s.side->Buffer.pixelColor(50, 50), QColor(Qt::white));
    bg->InBackground = 0;
    s.side->RenderBuffer();
    EXPECT_EQ(s.side->Buffer.pixelColor(50, 50), QColor(Qt::blue));
}
