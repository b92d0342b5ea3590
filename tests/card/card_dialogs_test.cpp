/*
 * Exercises the card editor's small dialogs directly, as a user would, with real key presses,
 * clicks and committed input-method text. It covers the text memo dialog, the prefix-and-value
 * dialogs, and the picture quality dialog with its size texts and JPEG preview. Text results are
 * compared as code page 936 bytes through gbk, and a typed line break comes back as CR LF. The
 * last two tests run only when screenshots are asked for or a real desktop is present.
 */
#include "CardTestUtil.h"
#include "card/mColorGrid.h"
#include "card/mNumEdit.h"
#include "card/ufrm2Items.h"
#include "card/ufrm2Itemsbig.h"
#include "card/ufrmImgQuality.h"
#include "card/ufrmText.h"
#include "common/Desktops.h"
#include "common/Screenshots.h"
#include "common/UiWait.h"
#include "core/uKeyboardRules.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using cardtest::gbk;

namespace
{

// Waits for activation, not only exposure, because the hasFocus checks below need the window
// active.
void showAndWait(QDialog &d)
{
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d, quillet::test::kEventWaitMs));
}

// Chinese text arrives through the input method, as a committed string.
void typeChinese(QWidget *w, const QString &text)
{
    // A commit with no preedit inserts the text at once, as a finished input-method composition
    // does.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(w, &commit);
}

// A picture with detail, so that the quality changes the size of its JPEG.
QImage detailedPicture()
{
    // Each channel follows its own formula of x and y, so neighbouring pixels differ; at x=1, y=2
    // the colour is (13, 3, 3).
    QImage img(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * x + y) % 256, (x ^ y) % 256));
    return img;
}

} // namespace

TEST(TextDialog, PromptOrMemoGiveTheResult)
{
    TfrmText prompted(nullptr);
    // The prompt is given as GBK bytes and shows as both title and tooltip.
    prompted.SetPrompt(gbk(QStringLiteral("请输入姓名")));
    EXPECT_EQ(prompted.windowTitle(), QStringLiteral("请输入姓名"));
    EXPECT_EQ(prompted.Memo1->toolTip(), QStringLiteral("请输入姓名"));
    showAndWait(prompted);
    QTest::mouseClick(prompted.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(prompted.result(), QDialog::Accepted);
    // Accepted untouched, the dialog returns the prompt itself as its text.
    EXPECT_EQ(prompted.GetResultText(), gbk(QStringLiteral("请输入姓名")));

    // Editing an item: the user empties the memo, and the result is empty.
    TfrmText editing(nullptr);
    editing.SetMemoText(gbk(QStringLiteral("张三")));
    showAndWait(editing);
    editing.Memo1->setFocus();
    editing.Memo1->selectAll();
    // Selecting all and deleting leaves an empty result, not the text given before.
    QTest::keyClick(editing.Memo1, Qt::Key_Delete);
    EXPECT_TRUE(editing.GetResultText().isEmpty());

    // Enter starts a new line and is kept; it does not end the dialog.
    typeChinese(editing.Memo1, QStringLiteral("第一行"));
    QTest::keyClick(editing.Memo1, Qt::Key_Return);
    QTest::keyClicks(editing.Memo1, QStringLiteral("second"));
    EXPECT_TRUE(editing.isVisible());
    EXPECT_EQ(editing.GetResultText(), gbk(QStringLiteral("第一行\r\nsecond")));
    QTest::mouseClick(editing.BitBtn2, Qt::LeftButton);
    EXPECT_EQ(editing.result(), QDialog::Rejected);
}

TEST(TextDialog, PrefixAndValue)
{
    Tfrm2Items d(nullptr);
    // Design size and the prefix offered before SetKind or SetPrefix change anything.
    EXPECT_EQ(d.size(), QSize(525, 137));
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("电话"));
    d.SetKind(181);
    d.SetPrefix(gbk(QStringLiteral("电话:")));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("请输入电话"));
    showAndWait(d);
    EXPECT_TRUE(d.Edit2->hasFocus()); // the value is typed at once
    QTest::keyClicks(d.Edit2, QStringLiteral(" 010 6123 4567 "));
    // Enter in the value confirms, as "确定" does.
    QTest::keyClick(d.Edit2, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.GetPrefix(), gbk(QStringLiteral("电话:")));
    // The value keeps its leading and trailing spaces.
    EXPECT_EQ(d.GetValue(), " 010 6123 4567 "); // not trimmed here

    Tfrm2Itemsbig big(nullptr);
    EXPECT_EQ(big.size(), QSize(525, 165));
    EXPECT_EQ(big.Edit1->text(), QStringLiteral("其他："));
    showAndWait(big);
    EXPECT_TRUE(big.Memo1->hasFocus());
    typeChinese(big.Memo1, QStringLiteral("周一至周五"));
    QTest::keyClick(big.Memo1, Qt::Key_Return);
    QTest::keyClicks(big.Memo1, QStringLiteral("9:00-18:00"));
    EXPECT_TRUE(big.isVisible());
    // The larger dialog's memo follows the same CR LF rule.
    EXPECT_EQ(big.GetValue(), gbk(QStringLiteral("周一至周五\r\n9:00-18:00")));
}

TEST(QualityDialog, SizeTexts)
{
    // KB turns into MB between 1023999 and 1024000 bytes: 1023999/1024 is 999.999 and rounds to
    // 1000.00KB, while 1024000/1048576 is 0.977 and shows as 0.98MB.
    const struct {
        qint64 size;
        const char *text;
    } cases[] = {{0, "0.00KB"},
                 {204800, "200.00KB"},
                 {1023999, "1000.00KB"},
                 {1024000, "0.98MB"},
                 {1048576, "1.00MB"}};
    for (const auto &c : cases)
        EXPECT_EQ(TfrmImgQuality::SizeText(c.size), QString::fromLatin1(c.text)) << c.size;
}

TEST(QualityDialog, QualityFollowsTheTrackBarAndEnterMakesAPreview)
{
    TfrmImgQuality d(nullptr);
    EXPECT_EQ(d.size(), QSize(602, 429));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("图片压缩"));
    EXPECT_EQ(d.Quality, 30);
    EXPECT_EQ(d.Label2->text(), QStringLiteral("30%"));
    const QImage picture = detailedPicture();
    d.SetSource(picture, 300000);
    // 300000 / 1024 = 292.97, the original size given to SetSource.
    EXPECT_EQ(d.Label6->text(), QStringLiteral("292.97KB"));
    showAndWait(d);

    d.TrackBar1->setFocus();
    // Enter on the focused track bar triggers the preview, so the dialog stays open and Label4
    // shows the size at quality 30.
    QTest::keyClick(d.TrackBar1, Qt::Key_Return); // the default button is the preview
    EXPECT_TRUE(d.isVisible());
    const QString at30 = d.Label4->text();
    EXPECT_EQ(at30, TfrmImgQuality::SizeText(TfrmImgQuality::CompressJpeg(picture, 30).size()));
    EXPECT_FALSE(d.Image2->pixmap().isNull());
    QTest::keyClick(d.TrackBar1, Qt::Key_Return);
    EXPECT_EQ(d.Label4->text(), at30); // the same quality, the same size

    // Home and End move the track bar to its ends, which set Quality to 0 and 95.
    QTest::keyClick(d.TrackBar1, Qt::Key_Home);
    EXPECT_EQ(d.Quality, 0);
    EXPECT_EQ(d.Label2->text(), QStringLiteral("0%"));
    // Button2 previews again at quality 0, and the smaller JPEG gives a different size text.
    QTest::mouseClick(d.Button2, Qt::LeftButton);
    EXPECT_LT(TfrmImgQuality::CompressJpeg(picture, 0).size(),
              TfrmImgQuality::CompressJpeg(picture, 30).size());
    EXPECT_NE(d.Label4->text(), at30);

    QTest::keyClick(d.TrackBar1, Qt::Key_End);
    EXPECT_EQ(d.Quality, 95);
    // OK accepts, and the quality that was chosen stays.
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Quality, 95);

    // Closed without OK: the result says so; untouched, the quality is 30.
    TfrmImgQuality closed(nullptr);
    showAndWait(closed);
    // Closing the window counts as a rejection.
    closed.close();
    EXPECT_EQ(closed.result(), QDialog::Rejected);
    EXPECT_EQ(closed.Quality, 30);
}

// Saves what a user sees for a look by eye:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
//     tests/with_window_manager.sh openbox build/test/tests/card_tests
//     --gtest_filter='CardDialogs.ScreenshotForALook'
TEST(CardDialogs, ScreenshotForALook)
{
    QUILLET_SKIP_WITHOUT_SCREENSHOTS();
    const QString folder = quillet::test::screenshotFolder();
    const auto save = [&](QWidget &w, const char *name) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, quillet::test::kEventWaitMs));
        QTest::qWait(200);
        ASSERT_TRUE(w.grab().save(QDir(folder).filePath(QLatin1String(name))));
    };
    TfrmText text(nullptr);
    text.SetPrompt(gbk(QStringLiteral("请输入姓名")));
    save(text, "text_dialog.png");
    Tfrm2Items two(nullptr);
    two.SetKind(131);
    two.SetPrefix(gbk(QStringLiteral("地址:")));
    two.Edit2->setText(QStringLiteral("北京市海淀区中关村大街1号"));
    save(two, "two_items_dialog.png");
    Tfrm2Itemsbig big(nullptr);
    big.SetKind(106);
    big.Memo1->setPlainText(QStringLiteral("周一至周五\n9:00-18:00"));
    save(big, "two_items_big_dialog.png");
    TfrmImgQuality quality(nullptr);
    quality.SetSource(detailedPicture(), 300000);
    // Makes the preview first so that the saved image shows it.
    quality.Button2Click();
    save(quality, "quality_dialog.png");

    QWidget controls;
    controls.resize(180, 150);
    auto *grid = new TquColorGrid(&controls);
    grid->setGeometry(10, 10, 150, 100);
    grid->SetColor(0x123456);
    auto *box = new TquNumberEdit(&controls);
    box->setGeometry(10, 118, 150, 22);
    box->SetValue(12.5);
    save(controls, "grid_and_number_box.png");
}

// On each desktop, Enter pressed as a user does in the dialog just opened makes a preview and
// keeps the dialog open.
TEST(EnterOnADesktop, TheQualityDialogsEnterMakesAPreview)
{
    QUILLET_SKIP_UNLESS_ON_A_DESKTOP();
    // Held for the whole test so that its rules are in force while Enter is pressed.
    const quillet::ui::KeyboardRules keyboard(*qApp);
    TfrmImgQuality d(nullptr);
    const QImage picture = detailedPicture();
    d.SetSource(picture, 300000);
    d.show();
    // Enter goes through the desktop into the dialog just shown; the preview must match a
    // compression at the default quality of 30.
    ASSERT_TRUE(quillet::test::pressEnterIn(&d));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.Label4->text(),
              TfrmImgQuality::SizeText(TfrmImgQuality::CompressJpeg(picture, 30).size()));
}
