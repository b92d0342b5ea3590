/*
 * Tests the group QR dialog and its link helpers. GroupQrLinkText and ExhibitionGroupQrLinkText
 * build the text from ServerUrl. The dialog encodes it, writes a 1-bit bitmap to qrcode.bmp under
 * DataDir, shows the same picture and saves a copy through a save dialog. SetUp points DataDir at
 * the environment's data home and swaps ServerUrl for a local address that TearDown puts back.
 * Decoding uses zbarDecode in process and the zbarimg program on the written file, so zbarimg must
 * be on the path.
 */
#include "../common/ScriptedServices.h"
#include "../common/TestEnv.h"
#include "../common/UiWait.h"
#include "community/ufrmGroup2DQRCode.h"
#include "core/udm.h"
#include "qr_oracles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

using quillet::test::ScriptedServices;
using quillet::test::zbarDecode;

namespace
{

class QrDialogTest : public quillet::test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        // DataDir ends with a separator, so bmpPath appends the file name directly.
        DataDir = env().dataHome() + QStringLiteral("/quilletData/vivedirov/");
        QDir().mkpath(DataDir);
        savedUrl_ = ServerUrl;
        // The expected links keep only scheme, host and port from this address and drop the /qu/
        // path.
        ServerUrl = "http://127.0.0.1:8090/qu/";
    }
    void TearDown() override
    {
        ServerUrl = savedUrl_;
        QuilletTest::TearDown();
    }
    QString bmpPath() const { return DataDir + QStringLiteral("qrcode.bmp"); }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QImage shown(const TfrmGroup2DQRCode &dialog)
    {
        return dialog.Image1->pixmap().toImage();
    }

    ScriptedServices services;

  private:
    QByteArray savedUrl_;
};

quint32 le32(const QByteArray &b, int at)
{
    // Reads a little-endian field at a byte offset with no bounds check, so callers check the size
    // first, as the bitmap test does with 5662.
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 le16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

} // namespace

TEST_F(QrDialogTest, LinkTextsCarryTheGroupAndTheEncodedName)
{
    // The group link uses qr.html and the exhibition link uses qr.htm. The name goes in
    // cardremark, which is empty here.
    EXPECT_EQ(GroupQrLinkText(QStringLiteral("8a2b7c")),
              "http://127.0.0.1:8090/qr.html?action=3&groupid=8a2b7c&cardremark=");
    // A space becomes "+", each GBK byte of the name "%" and lower-case hexadecimal digits.
    EXPECT_EQ(ExhibitionGroupQrLinkText(QStringLiteral("4711"), QStringLiteral("群 Quillet展")),
              "http://127.0.0.1:8090/qr.htm?action=3&groupid=4711&cardremark="
              "%c8%ba+Quillet%d5%b9");
    // Letters, digits and @!$'()*-._ stay as they are. A space becomes +, and &, =, %, /, ?, #, +
    // and the bytes 0x7f and 0xff become %xx in lower case.
    EXPECT_EQ(QrLinkEncode("aZ09@!$'()*-._ &=%/?#+\x7f\xff"),
              "aZ09@!$'()*-._+%26%3d%25%2f%3f%23%2b%7f%ff");
    // An id that is not a plain one cannot add query keys to the link.
    EXPECT_EQ(GroupQrLinkText(QStringLiteral("1&action=9")),
              "http://127.0.0.1:8090/qr.html?action=3&groupid=1%26action%3d9&cardremark=");
    // Credentials and the path are dropped, while scheme, host and port are kept.
    ServerUrl = "https://user:pw@cards.example:8443/qu/";
    EXPECT_EQ(QrWebAddress(), "https://cards.example:8443");
}

TEST_F(QrDialogTest, OpeningWritesTheBitmapAndShowsTheSameSymbol)
{
    const QByteArray text = GroupQrLinkText(QStringLiteral("8a2b7c9d0e1f42"));
    TfrmGroup2DQRCode dialog(nullptr, text);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("二维码"));
    ASSERT_TRUE(dialog.Encoded);

    // The file: a 200 x 200 bottom-up 1-bit bitmap, black then white in the palette.
    const QByteArray bmp = readFile(bmpPath());
    // 5662 = 62 header and palette bytes + 5600 pixel bytes. A 200-pixel row at 1 bit is 25 bytes,
    // padded to 28, the next multiple of 4, and 28 x 200 = 5600.
    ASSERT_EQ(bmp.size(), 5662);
    EXPECT_EQ(bmp.left(2), "BM");
    EXPECT_EQ(le32(bmp, 2), 5662u);
    EXPECT_EQ(le32(bmp, 6), 0u);
    // Pixel data starts at 62 = 14-byte file header + 40-byte info header + two 4-byte palette
    // entries.
    EXPECT_EQ(le32(bmp, 10), 62u);
    EXPECT_EQ(le32(bmp, 14), 40u);
    EXPECT_EQ(le32(bmp, 18), 200u);
    // A positive height means the rows are stored bottom-up.
    EXPECT_EQ(le32(bmp, 22), 200u);
    // These fields give one plane, 1 bit per pixel and no compression. Offset 34 repeats the pixel
    // size, 38 and 42 hold the resolution, and 46 and 50 are zero colour counts.
    EXPECT_EQ(le16(bmp, 26), 1);
    EXPECT_EQ(le16(bmp, 28), 1);
    EXPECT_EQ(le32(bmp, 30), 0u);
    EXPECT_EQ(le32(bmp, 34), 5600u);
    EXPECT_EQ(le32(bmp, 38), 3780u);
    EXPECT_EQ(le32(bmp, 42), 3780u);
    EXPECT_EQ(le32(bmp, 46), 0u);
    EXPECT_EQ(le32(bmp, 50), 0u);
    // Palette entries are in blue, green, red, reserved order, so index 0 is black and index 1 is
    // white.
    EXPECT_EQ(bmp.mid(54, 8), QByteArray("\0\0\0\0\xff\xff\xff\0", 8));

    // What is shown is what the file holds, and both read back as the text.
    const QImage fromFile = QImage::fromData(bmp, "BMP");
    ASSERT_FALSE(fromFile.isNull());
    // Both are converted to one format before comparing, since the pixmap and the decoded file
    // need not share a format.
    EXPECT_EQ(shown(dialog).convertToFormat(QImage::Format_RGB32),
              fromFile.convertToFormat(QImage::Format_RGB32));
    const auto found = zbarDecode(shown(dialog));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], text);

    QProcess zbarimg;
    // --raw prints only the decoded data, so the trimmed output can be compared with the text.
    zbarimg.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                              QStringLiteral("-Sbinary"), bmpPath()});
    // Fails if zbarimg cannot start or does not finish within the wait.
    ASSERT_TRUE(zbarimg.waitForFinished(quillet::test::kEventWaitMs));
    EXPECT_EQ(zbarimg.readAllStandardOutput().trimmed(), text);
}

TEST_F(QrDialogTest, VersionOneSymbolIsStretchedInWholeModuleBlocks)
{
    // 21 modules and the quiet zone: 29 columns over 200 pixels, blocks of 6 or 7 pixels.
    TfrmGroup2DQRCode dialog(nullptr, "12345");
    ASSERT_TRUE(dialog.Encoded);
    ASSERT_EQ(dialog.Encoder->Size, 21);
    const QImage picture = shown(dialog);
    ASSERT_EQ(picture.size(), QSize(200, 200));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            // Column per pixel is x * 29 / 200 minus the 4-module quiet zone. x = 0..6 give 0 and
            // x = 7 gives 1 (203 / 200), so the first block is 7 pixels wide. A negative index or
            // one of 21 and above lies in the quiet zone and must be white.
            const int mx = x * 29 / 200 - 4;
            const int my = y * 29 / 200 - 4;
            const bool dark =
                mx >= 0 && my >= 0 && mx < 21 && my < 21 && dialog.Encoder->Modules[mx][my];
            ASSERT_EQ(qGray(picture.pixel(x, y)) == 0, dark) << x << "," << y;
        }
}

TEST_F(QrDialogTest, OpeningAgainOverwritesWithTheNewerGroup)
{
    {
        // The first dialog is destroyed at the end of this scope, before the second one writes the
        // same path.
        TfrmGroup2DQRCode first(nullptr, GroupQrLinkText(QStringLiteral("first")));
    }
    const QByteArray second = GroupQrLinkText(QStringLiteral("second"));
    TfrmGroup2DQRCode dialog(nullptr, second);
    // Only the second group decodes from the file.
    const auto found = zbarDecode(QImage::fromData(readFile(bmpPath()), "BMP"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], second);
}

TEST_F(QrDialogTest, TextThatCannotBeEncodedShowsNothingAndSavesNothing)
{
    // An empty text and 3000 bytes, neither of which gets encoded.
    for (const QByteArray &text : {QByteArray(), QByteArray(3000, 'x')}) {
        TfrmGroup2DQRCode dialog(nullptr, text);
        EXPECT_FALSE(dialog.Encoded);
        EXPECT_TRUE(dialog.Image1->pixmap().isNull());
        // Without encoding, no bitmap is written and Button1 opens no save dialog.
        EXPECT_FALSE(QFile::exists(bmpPath()));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        EXPECT_TRUE(services.files.shown.empty());
    }
    EXPECT_TRUE(services.boxes.shown.empty());
}

TEST_F(QrDialogTest, FailedWriteIsReportedAndTheSymbolIsShownFromMemory)
{
    // Given a "qrcode.bmp" that cannot be replaced (a folder with a file in it)
    ASSERT_TRUE(QDir(DataDir).mkpath(QStringLiteral("qrcode.bmp")));
    // The file inside keeps the folder in place. The temporary QFile creates the file and closes
    // it at the end of the statement.
    QFile(bmpPath() + QStringLiteral("/keep")).open(QIODevice::WriteOnly);

    const QByteArray text = GroupQrLinkText(QStringLiteral("newer"));
    TfrmGroup2DQRCode dialog(nullptr, text);

    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_EQ(services.boxes.last().text, QStringLiteral("二维码文件写入失败：") + bmpPath());
    EXPECT_EQ(services.boxes.last().icon, quillet::ui::MsgIcon::Warning);
    // The symbol is still shown, built in memory rather than read from the file.
    const auto found = zbarDecode(shown(dialog));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], text);
}

TEST_F(QrDialogTest, SavingWritesThePictureShownAndAsksBeforeOverwriting)
{
    TfrmGroup2DQRCode dialog(nullptr, GroupQrLinkText(QStringLiteral("saved")));
    const QString target = env().documents() + QStringLiteral("/二维码.bmp");
    QDir().mkpath(env().documents());

    // Cancelled: nothing written.
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    ASSERT_EQ(services.files.shown.size(), 1u);
    const auto &request = services.files.shown[0];
    EXPECT_EQ(request.kind, quillet::ui::FileDialogRequest::Save);
    EXPECT_EQ(request.title, QStringLiteral("选择保存路径"));
    EXPECT_EQ(request.fileName, QStringLiteral("二维码"));
    // The filter is given as description|pattern pairs.
    EXPECT_EQ(request.filter, QStringLiteral("bmp|*.bmp|All File|*.*"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("bmp"));
    EXPECT_FALSE(QFile::exists(target));

    // A new file: written without a question, the same bytes as the picture's bitmap.
    services.files.choosePath(target);
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    // The saved file holds the same bytes as qrcode.bmp, and a new file asks no question.
    EXPECT_EQ(readFile(target), readFile(bmpPath()));
    EXPECT_TRUE(services.boxes.shown.empty());

    // An existing file: No keeps it, Yes replaces it.
    QFile::remove(target);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mine");
    f.close();
    services.files.choosePath(target);
    // The scripted No answers the overwrite question.
    services.boxes.answer(quillet::ui::MsgAnswer::No);
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    // Exactly one box, since saving the new file showed none.
    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_EQ(services.boxes.last().text, QStringLiteral("文件已经存在！是否覆盖？"));
    EXPECT_EQ(services.boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(services.boxes.last().icon, quillet::ui::MsgIcon::None);
    EXPECT_EQ(services.boxes.last().buttons, quillet::ui::MsgButtons::YesNo);
    EXPECT_EQ(readFile(target), "mine");

    services.files.choosePath(target);
    services.boxes.answer(quillet::ui::MsgAnswer::Yes);
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    // Yes replaces the file with BitmapBytes, the bitmap the dialog keeps.
    EXPECT_EQ(readFile(target), dialog.BitmapBytes);

    // A file that cannot be written is reported, not taken for saved.
    const QString nowhere = env().documents() + QStringLiteral("/missing/二维码.bmp");
    // Cleared so the count below holds only the failure box.
    services.boxes.shown.clear();
    services.files.choosePath(nowhere);
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    ASSERT_EQ(services.boxes.shown.size(), 1u);
    EXPECT_EQ(services.boxes.last().text, QStringLiteral("文件保存失败：") + nowhere);
    EXPECT_EQ(services.boxes.last().icon, quillet::ui::MsgIcon::Warning);
    // The folder is missing, so nothing is created there.
    EXPECT_FALSE(QFile::exists(nowhere));
}
