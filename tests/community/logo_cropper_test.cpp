/*
 * Tests the logo cropper: a canvas holding a square frame over a fitted picture, and the dialog
 * that opens a picture, previews the framed crop and encodes it as JPEG on confirm. The geometry
 * tests call TSetPhotoSide, TSelectedItem and TTfrmSetPhoto::FitSize directly. The dialog tests go
 * through the fixture, which scripts the path the open dialog returns and then clicks BitBtn1.
 * canvasOf returns null while the dialog has no Setting, and frameOf assumes one exists, so both
 * follow an open.
 */
#include "../common/ScriptedServices.h"
#include "../common/TestEnv.h"
#include "../common/UiWait.h"
#include "community/uSelectedItem.h"
#include "community/uSetPhotoSide.h"
#include "community/uSetingSetPhoto.h"
#include "community/ufrmSetPhoto.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using quillet::test::ScriptedServices;

namespace
{

// A canvas of the given size with a frame at (left, top), side x side.
struct Canvas {
    // Builds a w x h canvas and hands it a square frame. The canvas takes ownership through
    // SetFrame, and frame() reads that object back through canvas.Frame.
    Canvas(int w, int h, int left, int top, int side)
    {
        canvas.resize(w, h);
        auto frame = std::make_unique<TSelectedItem>();
        frame->Left = left;
        frame->Top = top;
        frame->Width = side;
        frame->Height = side;
        canvas.SetFrame(std::move(frame));
    }
    TSetPhotoSide canvas;
    // Dereferences without a check, so it is valid only once SetFrame has run, which the
    // constructor ensures.
    TSelectedItem &frame() { return *canvas.Frame; }
};

// Writes pictures or raw files under the test environment's temporary folder and scripts the open
// dialog through services.
class LogoCropperTest : public quillet::test::QuilletTest
{
  protected:
    // A picture file whose four quarters are red, green, blue and black, so a crop shows where
    // it came from.
    QString pictureFile(int w, int h, const char *format = "PNG")
    {
        QImage image(w, h, QImage::Format_RGB32);
        QPainter p(&image);
        p.fillRect(0, 0, w / 2, h / 2, Qt::red);
        // The right and bottom quarters take w - w / 2 and h - h / 2, so odd sizes are fully
        // covered. For w = 3 the left quarters are 1 column wide and the right ones 2.
        p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
        p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
        p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::black);
        p.end();
        // The name carries size and format, as in picture800x600.png, so differently shaped
        // pictures get separate files. The same size and format overwrite the earlier file.
        const QString path = env().temp() + QStringLiteral("/picture%1x%2.%3")
                                                .arg(w)
                                                .arg(h)
                                                .arg(QString::fromLatin1(format).toLower());
        // A failed save is recorded, but the path is still returned.
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    QString bytesFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = env().temp() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes the bytes as given, with no check that they form a picture. The file closes when
        // f goes out of scope.
        f.write(bytes);
        return path;
    }
    void open(TTfrmSetPhoto &dialog, const QString &path)
    {
        // The path must be scripted before the click, since clicking BitBtn1 is what shows the
        // open dialog and takes its answer.
        services.files.choosePath(path);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    }
    static TSetPhotoSide *canvasOf(TTfrmSetPhoto &dialog)
    {
        // Null while the dialog has no Setting, which is how the tests see that no picture has
        // been opened.
        return dialog.Setting ? dialog.Setting->Side.get() : nullptr;
    }
    static QRect frameOf(TTfrmSetPhoto &dialog)
    {
        // Assumes a canvas with a frame, so use it only after a successful open.
        const TSelectedItem &f = *canvasOf(dialog)->Frame;
        return QRect(f.Left, f.Top, f.Width, f.Height);
    }

    ScriptedServices services;
};

} // namespace

TEST(LogoCropperGeometry, DraggingThePartsOfTheFrame)
{
    // Part codes as DragFrame and HitTest use them: 0 is inside, 1 to 8 are the handles and -1 is
    // outside. The HitTest test checks the same numbers at the matching points.
    enum { In = 0, TL = 1, ML = 2, BL = 3, TM = 4, BM = 5, TR = 6, MR = 7, BR = 8, Out = -1 };
    struct Case {
        const char *what;
        int part, dx, dy;
        bool xApplied, yApplied;
        QRect after; // on a 400 x 300 canvas, the frame starting at (145, 95), 110 x 110
    };
    // Worked example, right handle by 200: the width would reach 310, but below top 95 the canvas
    // leaves only 300 - 95 = 205 rows. The frame stays square, so it becomes 205 x 205, and its
    // right edge at 350 stays inside 400.
    const std::vector<Case> cases = {
        {"moving by less than 4 moves nothing", In, 3, -3, false, false, {145, 95, 110, 110}},
        {"moving right and up", In, 10, -4, true, true, {155, 91, 110, 110}},
        {"moving stops at the left edge", In, -500, 0, true, false, {0, 95, 110, 110}},
        {"moving stops at the bottom edge", In, 0, 500, false, true, {145, 190, 110, 110}},
        {"right handle grows the square", MR, 20, 0, true, false, {145, 95, 130, 130}},
        {"right handle: height bounded by the canvas",
         MR,
         200,
         0,
         true,
         false,
         {145, 95, 205, 205}},
        {"bottom-right handle can shrink to 50, no less",
         BR,
         -100,
         -100,
         true,
         true,
         {145, 95, 50, 50}},
        {"bottom handle, small steps apply at once", BM, 0, 2, false, true, {145, 95, 112, 112}},
        {"left handle moves the left side", ML, -10, 0, true, false, {135, 95, 120, 120}},
        {"left handle under 4 pixels does nothing", ML, -3, 0, false, false, {145, 95, 110, 110}},
        {"top handle moves the top side", TM, 0, -20, false, true, {145, 75, 130, 130}},
        {"top-left corner", TL, -10, -10, true, true, {135, 85, 130, 130}},
        {"top-left corner cannot leave the canvas", TL, -300, -300, true, true, {0, 0, 300, 300}},
        {"bottom-left corner keeps its square", BL, -10, 10, true, true, {135, 95, 130, 130}},
        {"top-right corner", TR, 10, -10, true, true, {145, 85, 130, 130}},
        {"a press outside the frame moves nothing", Out, 50, 50, false, false, {145, 95, 110, 110}},
    };
    for (const Case &c : cases) {
        // A fresh canvas per case, so every case starts from the 145, 95, 110 frame. DownHit
        // selects the part being dragged.
        Canvas t(400, 300, 145, 95, 110);
        t.canvas.DownHit = c.part;
        std::vector<QRect> reported;
        // The callback reports exclusive right and bottom edges, and subtracting 1 gives QRect's
        // inclusive corner. The frame reported as (145, 95, 255, 205) becomes QRect(145, 95, 110,
        // 110).
        t.canvas.OnFrameChanged = [&](int l, int top, int r, int b) {
            reported.push_back(QRect(QPoint(l, top), QPoint(r - 1, b - 1)));
        };
        // DragFrame returns whether the x and the y movement were each applied.
        const auto [x, y] = t.canvas.DragFrame(c.dx, c.dy);
        const QRect after(t.frame().Left, t.frame().Top, t.frame().Width, t.frame().Height);
        EXPECT_EQ(x, c.xApplied) << c.what;
        EXPECT_EQ(y, c.yApplied) << c.what;
        EXPECT_EQ(after, c.after) << c.what;
        // Checked in every case: the frame stays square and inside the 400 x 300 canvas.
        EXPECT_EQ(after.width(), after.height()) << c.what;
        EXPECT_TRUE(QRect(0, 0, 400, 300).contains(after)) << c.what;
        // Exactly one report per drag, even when nothing moved, as the first and last cases
        // require.
        ASSERT_EQ(reported.size(), 1u) << c.what;
        EXPECT_EQ(reported[0], after) << c.what;
    }
}

TEST(LogoCropperGeometry, HitTestFindsHandlesThenTheInside)
{
    Canvas t(400, 400, 100, 100, 101); // right and bottom at 200, middles at 150
    const TSelectedItem &f = t.frame();
    struct Case {
        int x, y, part;
    };
    // The cases outline a two-pixel band. (98, 102) still hits the top-left handle and (97, 100)
    // misses. Beside a side's middle, (201, 120) counts as inside while (203, 120) is outside.
    for (const Case &c : std::vector<Case>{{100, 100, 1},
                                           {98, 102, 1},
                                           {97, 100, 0 - 1},
                                           {100, 150, 2},
                                           {100, 200, 3},
                                           {150, 100, 4},
                                           {150, 200, 5},
                                           {200, 100, 6},
                                           {200, 150, 7},
                                           {202, 202, 8},
                                           {150, 150, 0},
                                           {201, 120, 0},
                                           {203, 120, -1},
                                           {150, 97, -1}})
        EXPECT_EQ(f.HitTest(c.x, c.y), c.part) << c.x << "," << c.y;
}

TEST(LogoCropperGeometry, FittingAndTheFirstFrame)
{
    struct Case {
        QSize picture, fitted;
    };
    // The picture is scaled to fit 400 x 400 with its shape kept, and small ones are enlarged, so
    // 100 x 50 becomes 400 x 200. At least one row is kept: 4000 x 1 would scale to 0.1 rows but
    // gives 400 x 1.
    for (const Case &c : std::vector<Case>{{{800, 600}, {400, 300}},
                                           {{600, 800}, {300, 400}},
                                           {{100, 50}, {400, 200}},
                                           {{400, 400}, {400, 400}},
                                           {{1000, 100}, {400, 40}},
                                           {{4000, 1}, {400, 1}}})
        EXPECT_EQ(TTfrmSetPhoto::FitSize(c.picture), c.fitted) << c.picture.width();
}

TEST_F(LogoCropperTest, OpeningAPictureFitsItFramesItsCentreAndPreviewsTheCrop)
{
    TTfrmSetPhoto dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("编辑头像"));
    // Nothing to crop yet, so BitBtn2, the button that accepts in the JPEG test, starts disabled.
    EXPECT_FALSE(dialog.BitBtn2->isEnabled());

    open(dialog, pictureFile(800, 600));
    ASSERT_EQ(services.files.shown.size(), 1u);
    EXPECT_EQ(services.files.shown[0].title, QStringLiteral("选择图像"));
    ASSERT_NE(canvasOf(dialog), nullptr);
    // 800 x 600 fits to 400 x 300, halving each side.
    EXPECT_EQ(canvasOf(dialog)->size(), QSize(400, 300));
    EXPECT_EQ(canvasOf(dialog)->parentWidget(), dialog.Panel2);
    // The 110 frame is centred: (400 - 110) / 2 = 145 and (300 - 110) / 2 = 95.
    EXPECT_EQ(frameOf(dialog), QRect(145, 95, 110, 110));
    // Canvas coordinates map back by a factor of 2, so the exclusive 255, 205 become 510, 410 and
    // the inclusive corner is 509, 409. The result is a 220 x 220 crop around the picture's centre
    // at 400, 300.
    EXPECT_EQ(dialog.CropRect(145, 95, 255, 205), QRect(QPoint(290, 190), QPoint(509, 409)));
    EXPECT_TRUE(dialog.BitBtn2->isEnabled());

    // The crop straddles the four quarters: the preview shows them in its four corners.
    const QImage preview = dialog.Image1->pixmap().toImage();
    // The preview is 110 x 110, whatever size the crop has in the picture.
    ASSERT_EQ(preview.size(), QSize(110, 110));
    EXPECT_EQ(preview.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(preview.pixelColor(104, 5), QColor(Qt::green));
    EXPECT_EQ(preview.pixelColor(5, 104), QColor(Qt::blue));
    EXPECT_EQ(preview.pixelColor(104, 104), QColor(Qt::black));
}

TEST_F(LogoCropperTest, DraggingWithTheMouseMovesTheFrameAndUpdatesThePreview)
{
    TTfrmSetPhoto dialog(nullptr);
    open(dialog, pictureFile(800, 600));
    TSetPhotoSide *canvas = canvasOf(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, quillet::test::kEventWaitMs));

    // Hovering tells the part by the cursor.
    QTest::mouseMove(canvas, QPoint(200, 150));
    // Each part has its own cursor: inside gives the four-way one, the bottom-right corner at 254,
    // 204 the diagonal one, and the left side's middle at 145, 150 the horizontal one.
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(canvas, QPoint(254, 204));
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(canvas, QPoint(145, 150));
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeHorCursor);

    // Dragging inside: 3 pixels move nothing, the next 2 add up to 5 and move it.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(200, 150));
    // This point is 3 pixels from the press, below the threshold of 4.
    QTest::mouseMove(canvas, QPoint(197, 150));
    EXPECT_EQ(frameOf(dialog), QRect(145, 95, 110, 110));
    // The distance counts from the press point, so 5 pixels in total moves the frame by all 5,
    // from 145 to 140.
    QTest::mouseMove(canvas, QPoint(195, 150));
    EXPECT_EQ(frameOf(dialog), QRect(140, 95, 110, 110));
    // Far beyond the canvas: the frame stops at the edge.
    QTest::mouseMove(canvas, QPoint(-300, 150));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(-300, 150));
    // Left clamps to 0, and the frame keeps its size and its rows.
    EXPECT_EQ(frameOf(dialog), QRect(0, 95, 110, 110));

    // The frame now lies on the picture's left edge: red above its middle, blue below.
    const QImage preview = dialog.Image1->pixmap().toImage();
    // Frame columns 0..109 and rows 95..204 map to picture columns 0..219 and rows 190..409. That
    // range crosses the middle row 300 within the left half.
    EXPECT_EQ(preview.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(preview.pixelColor(5, 104), QColor(Qt::blue));
}

TEST_F(LogoCropperTest, ConfirmingGivesA110PixelJpegWithDefaultSettings)
{
    TTfrmSetPhoto dialog(nullptr);
    open(dialog, pictureFile(3000, 2000, "JPEG"));
    QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
    // Clicking BitBtn2 accepts the dialog and leaves the encoded crop in ResultStream. Its size
    // follows the 110 frame, not the 3000 x 2000 source.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QByteArray jpeg = dialog.ResultStream;
    // A JPEG stream starts with the start-of-image marker.
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8"));
    const QImage decoded = QImage::fromData(jpeg, "JPEG");
    EXPECT_EQ(decoded.size(), QSize(110, 110));
    // libjpeg's defaults: quality 75 puts 8 first in the luminance table (16 scaled by half).
    const qsizetype dqt = jpeg.indexOf("\xff\xdb");
    // The quantisation table marker cannot come first, since the stream opens with the
    // start-of-image marker.
    ASSERT_GT(dqt, 0);
    // After the 2-byte marker and the 2-byte length, +4 holds precision and table id, and +5 the
    // table's first value.
    EXPECT_EQ(uchar(jpeg[dqt + 4]), 0); // table 0, 8-bit
    EXPECT_EQ(uchar(jpeg[dqt + 5]), 8);
}

TEST_F(LogoCropperTest, FilesThatAreMissingOrNotPicturesKeepThePreviousPicture)
{
    TTfrmSetPhoto dialog(nullptr);
    open(dialog, pictureFile(800, 600, "BMP"));
    // The preview after the first open; every failed open below must leave it equal.
    const QImage before = dialog.Preview;

    struct Case {
        QString path;
        QString message;
    };
    const std::vector<Case> cases = {
        {env().temp() + QStringLiteral("/missing.png"), QStringLiteral("文件不存在")},
        {bytesFile(QStringLiteral("a.tif"), QByteArray("II*\0\x08\0\0\0junk", 12)),
         QStringLiteral("暂不支持此格式图片文件")},
        {bytesFile(QStringLiteral("a.ico"), QByteArray("\0\0\1\0\1\0junk", 10)),
         QStringLiteral("暂不支持此格式图片文件")},
        {bytesFile(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\n broken")),
         QStringLiteral("暂不支持此格式图片文件")},
    };
    for (const Case &c : cases) {
        // Cleared per case, so each failed open must show exactly one box of its own.
        services.boxes.shown.clear();
        open(dialog, c.path);
        ASSERT_EQ(services.boxes.shown.size(), 1u) << c.path.toStdString();
        EXPECT_EQ(services.boxes.last().text, c.message);
        EXPECT_EQ(services.boxes.last().caption, QString());
        EXPECT_EQ(services.boxes.last().icon, quillet::ui::MsgIcon::None);
        // Still the 400 x 300 canvas of the 800 x 600 BMP, since a failed open leaves the canvas
        // as it was.
        EXPECT_EQ(canvasOf(dialog)->size(), QSize(400, 300));
        EXPECT_EQ(dialog.Preview, before);
        // Confirm stays enabled because the earlier picture is still loaded.
        EXPECT_TRUE(dialog.BitBtn2->isEnabled());
    }

    // Cancelling the open dialog changes nothing either.
    services.boxes.shown.clear();
    // No path is scripted here, so the open dialog returns nothing and no box appears.
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(services.boxes.shown.empty());
    EXPECT_EQ(dialog.Preview, before);
}

TEST_F(LogoCropperTest, CropStaysInsideThePictureForEveryShape)
{
    // y uses its own factor: a tall picture's frame at the bottom reaches the last row exactly.
    TTfrmSetPhoto tall(nullptr);
    // 333 x 1000 fits to 133 x 400, since 333 x 0.4 = 133.2 keeps 133 columns.
    open(tall, pictureFile(333, 1000));
    EXPECT_EQ(canvasOf(tall)->size(), QSize(133, 400));
    // Rows use 1000 / 400 = 2.5, so 290 and 400 map to 725 and 1000, and the last row is 999.
    // Columns use 333 / 133, so 110 maps to 275.4 and the right edge is 274. With the column
    // factor, row 400 would map to 1001.5, past the picture.
    EXPECT_EQ(tall.CropRect(0, 290, 110, 400), QRect(QPoint(0, 725), QPoint(274, 999)));

    // Pictures thinner than the frame: the frame is the canvas's shorter side, never 0.
    TTfrmSetPhoto wide(nullptr);
    open(wide, pictureFile(1000, 100));
    // 1000 x 100 fits to 400 x 40, so the frame is 40 and centred at (400 - 40) / 2 = 180.
    EXPECT_EQ(frameOf(wide), QRect(180, 0, 40, 40));
    TTfrmSetPhoto line(nullptr);
    open(line, pictureFile(4000, 1));
    // The 400 x 1 canvas gives a 1 x 1 frame at (400 - 1) / 2 = 199 with integer division.
    EXPECT_EQ(frameOf(line), QRect(199, 0, 1, 1));
    // The factor is 10, so columns 199..200 map to 1990..2000, a 10 x 1 crop.
    EXPECT_EQ(line.CropRect(199, 0, 200, 1), QRect(1990, 0, 10, 1));
    canvasOf(line)->DownHit = TSelectedItem::BottomRight;
    // Shrinking by the corner leaves the frame at 1 x 1, below the 50 minimum seen in the geometry
    // cases.
    canvasOf(line)->DragFrame(-20, -20);
    EXPECT_EQ(frameOf(line), QRect(199, 0, 1, 1));

    // A tiny picture is enlarged; its crop is never empty.
    TTfrmSetPhoto tiny(nullptr);
    open(tiny, pictureFile(3, 3));
    // 3 x 3 fits up to 400 x 400, which leaves room for the full 110 frame at 145, 145.
    EXPECT_EQ(frameOf(tiny), QRect(145, 145, 110, 110));
    // The factor 3 / 400 maps 145 to 1.09 and 255 to 1.91. Both fall within pixel 1, and the crop
    // is that one pixel rather than empty.
    EXPECT_EQ(tiny.CropRect(145, 145, 255, 255), QRect(1, 1, 1, 1));
    EXPECT_EQ(tiny.Preview.size(), QSize(110, 110));
}
