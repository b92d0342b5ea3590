// The picture picker as the user works in it: files opened (or dropped), pictures refused or
// recompressed for the card's byte limit, a rectangle dragged and cropped, Ctrl+Z, Save As.
#include "EditorTestUtil.h"
#include "card/uCarImage.h"
#include "card/uPanelEx.h"
#include "card/ufrmImgQuality.h"
#include "common/Screenshots.h"
#include "common/UiWait.h"
#include "core/Uutil.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace cardtest;

namespace
{

const QString kTooLarge = QStringLiteral("Tessel图片大小总共不能超过200 K");

// Saves img into an in-memory buffer in the named format. A quality of -1 leaves Qt's default; any
// other value goes straight to QImage::save. The result is empty if saving fails.
QByteArray encode(const QImage &img, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format, quality);
    return bytes;
}

// Noise compresses badly: a JPEG of it is large at any quality.
QImage noise(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // The fixed seed gives every run the same pixels, so encoded sizes, such as the noise JPEG
    // staying above 204800 bytes, come out the same each time.
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, rng.generate() | 0xFF000000u);
    return img;
}

// A PNG padded with zero bytes to exactly `size` bytes.
QByteArray pngOfSize(qint64 size)
{
    // Starts from a valid 8×8 PNG and pads it with trailing zeros, so the file still decodes while
    // its byte count is exact. size must be at least that PNG's own length. For example,
    // pngOfSize(204800) is exactly at the card limit.
    QByteArray bytes = pictureBytes(8, 8);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// Takes the bytes by value because QBuffer needs a non-const QByteArray. GetImageFormat reads from
// a device, and tests compare its result with ifJpeg.
int formatOf(QByteArray bytes)
{
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    return GetImageFormat(b);
}

// Members are built in declaration order and destroyed in reverse. The scripted services and
// modals therefore exist before the picker is constructed and outlive it. Every file a test writes
// goes into dir.
struct PickerHost {
    quillet::test::ScriptedServices services;
    ScriptedModals modals;
    QTemporaryDir dir;
    TfrmImageEx picker{nullptr};

    PickerHost()
    {
        picker.show();
        // Waits for the window to be exposed, so later mouse events and size checks act on a shown
        // window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&picker, quillet::test::kEventWaitMs));
        // Its start timer has run, with no picture to show, so it cannot redraw mid-test.
        EXPECT_TRUE(quillet::test::waitUntil([this] { return !picker.Timer1->isActive(); }));
    }
    // Each answer a test queues must be used up. One left over means a dialog or menu the test
    // expected never ran.
    ~PickerHost() { EXPECT_EQ(modals.unanswered(), 0u); }

    // Writes a file without opening it in the picker, for paths that go through a file chooser or
    // serve as a Save As target. QFile closes when it leaves scope, so the bytes are on disk when
    // the path is returned.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Writes the file and calls OpenFile directly, bypassing the open button and file dialog.
    // Reusing a name overwrites the earlier file.
    QString open(const QString &name, const QByteArray &bytes)
    {
        const QString path = file(name, bytes);
        picker.OpenFile(path);
        return path;
    }
    // The picture is drawn on Panel2 and its mouse events arrive there, so every point passed to
    // drag, rightClick and doubleClick is in panel coordinates.
    QWidget *panel() const { return picker.Panel2; }
    // Press at from, move with the button held, release there.
    void drag(QPoint from, QPoint to)
    {
        // Only one intermediate move is sent; the rectangle runs from the press point to the
        // release point.
        QTest::mousePress(panel(), Qt::LeftButton, {}, from);
        QTest::mouseMove(panel(), to);
        QTest::mouseRelease(panel(), Qt::LeftButton, {}, to);
    }
    // A right click opens the panel's menu on release.
    void rightClick(QPoint at)
    {
        QTest::mousePress(panel(), Qt::RightButton, {}, at);
        QTest::mouseRelease(panel(), Qt::RightButton, {}, at);
    }
    // The tests use this at the rectangle's end point as the gesture that crops.
    void doubleClick(QPoint at)
    {
        QTest::mousePress(panel(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(panel(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(panel(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(panel(), Qt::LeftButton, {}, at);
    }
    // The key goes to Button1, not the panel. The tests rely on Ctrl+Z reaching the picker's undo
    // from there.
    void undo() { QTest::keyClick(picker.Button1, Qt::Key_Z, Qt::ControlModifier); }
};

// While it lives, no file may grow past `bytes`: writes fall short as on a full disk.
class FileSizeCap
{
  public:
    // SIGXFSZ is ignored first, so a write past the limit fails instead of terminating the
    // process. Only the soft limit is lowered; the hard limit stays, which lets the destructor
    // raise the soft limit back.
    explicit FileSizeCap(rlim_t bytes)
    {
        struct sigaction ignore {
        };
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &savedAction_);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FileSizeCap()
    {
        // The limit is restored before the signal action, so there is no moment when the cap is
        // active while SIGXFSZ has its default action.
        setrlimit(RLIMIT_FSIZE, &saved_);
        sigaction(SIGXFSZ, &savedAction_, nullptr);
    }
    // A copy would restore the same saved limit and handler a second time.
    FileSizeCap(const FileSizeCap &) = delete;
    FileSizeCap &operator=(const FileSizeCap &) = delete;

  private:
    rlimit saved_{};
    struct sigaction savedAction_ {
    };
};

// A card holding pictures of these byte sizes.
std::unique_ptr<TECard> cardWithPictures(qint64 bytes)
{
    // With bytes > 0 the single side holds one picture item of exactly that many bytes, which
    // counts against the limit. With bytes = 0 the card has no pictures.
    auto card = std::make_unique<TECard>(nullptr, 1);
    addSides(*card, 1);
    if (bytes > 0) {
        auto *p = card->Sides[0]->AddItem(std::make_unique<TCarImage>());
        p->LoadPicture(pngOfSize(bytes), false);
    }
    return card;
}

} // namespace

// Worked case for 600×300: the width fills 407, the height is 300·407/600 = 203.5 → 203, and the
// top is (248−203)/2 = 22.5 → 22. For 300×600 the height fills 248, the width is 124, and the left
// is 141. 10×5 is enlarged to the same 2:1 rectangle. 407×248 fills the panel exactly.
TEST(PicturePicker, FitsThePictureIntoThePanel)
{
    PickerHost h;
    ASSERT_EQ(h.panel()->size(), QSize(407, 248));
    const struct {
        QSize picture;
        QRect drawn;
    } cases[] = {
        {{600, 300}, {0, 22, 407, 203}},
        {{300, 600}, {141, 0, 124, 248}},
        {{407, 248}, {0, 0, 407, 248}},
        {{10, 5}, {0, 22, 407, 203}},
    };
    for (const auto &c : cases) {
        QImage img(c.picture, QImage::Format_RGB32);
        img.fill(Qt::red);
        h.open(QStringLiteral("p.png"), encode(img, "PNG"));
        EXPECT_EQ(h.picker.DrawRect, c.drawn) << c.picture.width() << "x" << c.picture.height();
        // A red centre pixel shows the picture was painted into PanelCanvas at DrawRect, not
        // merely measured.
        EXPECT_EQ(h.picker.PanelCanvas.pixelColor(c.drawn.center()), QColor(Qt::red));
    }
    // Button5 is the Save As button used in SaveAsNamesTheFileByItsFormat; a loaded picture
    // enables it.
    EXPECT_TRUE(h.picker.Button5->isEnabled());
}

// The file plus the pictures already on the card may total at most 204800 bytes. 104800 + 100000 =
// 204800 is accepted; 104801 + 100000 = 204801 is refused.
TEST(PicturePicker, LimitCountsThePicturesOnTheCard)
{
    const struct {
        qint64 file;
        qint64 onCard;
        bool accepted;
    } cases[] = {
        {204800, 0, true}, {204801, 0, false}, {104800, 100000, true}, {104801, 100000, false}};
    for (const auto &c : cases) {
        // A fresh host for each case keeps one case's message boxes and undo stack from reaching
        // the next.
        PickerHost h;
        const auto card = cardWithPictures(c.onCard);
        h.picker.SetCard(card.get());
        // A small picture is opened first so a refused one has something for Ctrl+Z to bring back.
        const QByteArray before = pictureBytes(20, 20);
        h.open(QStringLiteral("before.png"), before);
        const QByteArray bytes = pngOfSize(c.file);
        h.open(QStringLiteral("big.png"), bytes);
        if (c.accepted) {
            // An accepted PNG keeps its exact bytes, even at the limit; no recompression happens.
            EXPECT_EQ(h.picker.PictureData, bytes) << c.file;
            EXPECT_TRUE(h.services.boxes.shown.empty());
            continue;
        }
        EXPECT_EQ(h.services.boxes.texts(), QStringList{kTooLarge}) << c.file;
        EXPECT_TRUE(h.picker.PictureData.isEmpty());
        // Nothing of the refused picture is left to crop or save.
        EXPECT_FALSE(h.picker.HasPicture);
        EXPECT_FALSE(h.picker.Button5->isEnabled());
        h.drag({50, 50}, {150, 150});
        EXPECT_FALSE(h.picker.HasSelection);
        // The refusal cleared the shown picture, but opening big.png had already pushed before
        // onto the undo stack.
        h.undo();
        EXPECT_EQ(h.picker.PictureData, before) << "Ctrl+Z brings back the picture before";
    }
}

// A JPEG over the limit asks a yes/no question, then opens the quality dialog. The stored bytes
// equal CompressJpeg of the decoded picture, so the picker re-encodes the decoded image rather
// than the file's bytes.
TEST(PicturePicker, LargeJpegIsRecompressedAtTheChosenQuality)
{
    const QByteArray big = encode(noise(500, 500), "JPEG", 95);
    ASSERT_GT(big.size(), 204800);
    // The expected bytes are computed from this image, so it must hold the same pixels the picker
    // recompresses.
    const QImage decoded = QImage::fromData(big, "JPEG").convertToFormat(QImage::Format_RGB32);

    struct Case {
        const char *what;
        std::function<void(PickerHost &)> script;
        int quality; // -1: refused
    } cases[] = {
        {"the default quality",
         [](PickerHost &h) {
             // Answers are queued before open, because the message box and the quality dialog both
             // run modally inside OpenFile.
             h.services.boxes.answer(quillet::ui::MsgAnswer::Ok);
             // Accepting the dialog untouched gives the default quality of 30.
             h.modals.answer([](QDialog &) { return static_cast<int>(QDialog::Accepted); });
         },
         30},
        {"the quality moved to 10",
         [](PickerHost &h) {
             h.services.boxes.answer(quillet::ui::MsgAnswer::Ok);
             h.modals.answer([](QDialog &d) {
                 // The reference dynamic_cast throws std::bad_cast if the modal is not the quality
                 // dialog.
                 dynamic_cast<TfrmImgQuality &>(d).TrackBar1->setValue(10);
                 return static_cast<int>(QDialog::Accepted);
             });
         },
         10},
        {"no to the question",
         [](PickerHost &h) { h.services.boxes.answer(quillet::ui::MsgAnswer::Cancel); }, -1},
        {"the quality dialog closed",
         [](PickerHost &h) {
             h.services.boxes.answer(quillet::ui::MsgAnswer::Ok);
             // Closing the quality dialog refuses the picture, just as Cancel on the question
             // does.
             h.modals.answer(cancel);
         },
         -1},
    };
    for (const Case &c : cases) {
        PickerHost h;
        c.script(h);
        h.open(QStringLiteral("photo.jpg"), big);
        // In every case the question is the first box shown, whatever comes after.
        EXPECT_EQ(h.services.boxes.shown.front().text,
                  QStringLiteral("图片太大，将被压缩，是否继续？"))
            << c.what;
        if (c.quality < 0) {
            EXPECT_TRUE(h.picker.PictureData.isEmpty()) << c.what;
            EXPECT_FALSE(h.picker.HasPicture) << c.what;
            continue;
        }
        // Only accepted cases reach here, and the quality dialog was shown exactly once.
        EXPECT_EQ(h.modals.dialogs, std::vector<QString>{QStringLiteral("frmImgQuality")});
        EXPECT_EQ(h.picker.PictureData, TfrmImgQuality::CompressJpeg(decoded, c.quality)) << c.what;
        EXPECT_LE(h.picker.PictureData.size(), 204800);
        EXPECT_TRUE(h.picker.HasPicture) << c.what;
    }

    // Still over the limit after recompression (the card holds nearly all it may): refused.
    PickerHost h;
    // 200000 bytes on the card leave 4800. The noise JPEG at quality 30 is larger than that, so
    // after both questions the refusal is the last box.
    const auto card = cardWithPictures(200000);
    h.picker.SetCard(card.get());
    h.services.boxes.answer(quillet::ui::MsgAnswer::Ok);
    h.modals.answer([](QDialog &) { return static_cast<int>(QDialog::Accepted); });
    h.open(QStringLiteral("photo.jpg"), big);
    EXPECT_EQ(h.services.boxes.texts().last(), kTooLarge);
    EXPECT_TRUE(h.picker.PictureData.isEmpty());

    // A PNG over the limit is refused without a question.
    PickerHost png;
    // A PNG gets no offer to recompress: the refusal message is the only box shown.
    png.open(QStringLiteral("big.png"), encode(noise(400, 400), "PNG"));
    EXPECT_EQ(png.services.boxes.texts(), QStringList{kTooLarge});
}

TEST(PicturePicker, CropsTheDraggedRectangleToAJpeg)
{
    PickerHost h;
    QImage halves(600, 300, QImage::Format_RGB32);
    halves.fill(QColor(220, 0, 0));
    for (int y = 0; y < 300; ++y)
        for (int x = 300; x < 600; ++x)
            halves.setPixelColor(x, y, QColor(0, 0, 220));
    h.open(QStringLiteral("halves.png"), encode(halves, "PNG"));
    // The same 2:1 fit as in FitsThePictureIntoThePanel.
    ASSERT_EQ(h.picker.DrawRect, QRect(0, 22, 407, 203));

    // A 3-pixel drag in each direction stays under the rectangle threshold.
    h.drag({10, 30}, {13, 33});
    EXPECT_FALSE(h.picker.HasSelection) << "4 px or less is no rectangle";
    h.drag({10, 30}, {250, 100});
    EXPECT_TRUE(h.picker.HasSelection);
    EXPECT_TRUE(h.picker.pop_cut->isVisible());
    // Row 30 is the rectangle's top edge. Pure red (255) differs from the picture's 220, so this
    // pixel shows the drawn band, not the picture.
    EXPECT_EQ(h.picker.PanelCanvas.pixelColor(100, 30), QColor(255, 0, 0)) << "the red band";

    // The double click at the rectangle's corner performs the crop.
    h.doubleClick({250, 100});
    EXPECT_EQ(formatOf(h.picker.PictureData), ifJpeg) << "a PNG crops to a JPEG";
    const QImage cut = QImage::fromData(h.picker.PictureData, "JPEG");
    // (10, 30)-(250, 100) in the panel is (14, 11)-(368, 114) in the picture.
    EXPECT_EQ(cut.size(), QSize(354, 103));
    // Cut x 5 is picture x 19 and cut x 350 is picture x 364, both far from the colour boundary at
    // x 300. The 180 threshold allows for JPEG loss from 220.
    EXPECT_GT(cut.pixelColor(5, 50).red(), 180);
    EXPECT_GT(cut.pixelColor(350, 50).blue(), 180);
    // The first open had nothing before it and pushed nothing, so the crop is the only undo entry.
    EXPECT_EQ(h.picker.UndoStack.size(), 1u);
    EXPECT_FALSE(h.picker.HasSelection);
    EXPECT_FALSE(h.picker.pop_cut->isVisible());

    // A crop of a pixel or less of a small picture leaves the picture and the undo stack.
    PickerHost tiny;
    // At 10/407 ≈ 0.0246 picture pixels per panel pixel, the 30×10 drag maps to about 1×1 picture
    // pixel. The crop is rejected.
    tiny.open(QStringLiteral("tiny.png"), encode(noise(10, 5), "PNG"));
    const QByteArray before = tiny.picker.PictureData;
    tiny.drag({100, 100}, {130, 110});
    ASSERT_TRUE(tiny.picker.HasSelection);
    tiny.doubleClick({130, 110});
    EXPECT_EQ(tiny.picker.PictureData, before);
    // A rejected crop pushes nothing.
    EXPECT_TRUE(tiny.picker.UndoStack.empty());
}

TEST(PicturePicker, PopupOffersTheCropWhileARectangleIsShown)
{
    PickerHost h;
    h.open(QStringLiteral("a.png"), encode(noise(300, 200), "PNG"));
    h.drag({40, 40}, {120, 120});
    // The choice is queued before the click, because the menu runs modally on release.
    h.modals.choose(QStringLiteral("pop_nosel"));
    h.rightClick({120, 120});
    // Choosing pop_nosel drops the rectangle and hides pop_cut without changing the picture.
    EXPECT_EQ(h.modals.menus, std::vector<QString>{QStringLiteral("PopupMenu1")});
    EXPECT_FALSE(h.picker.HasSelection);
    EXPECT_FALSE(h.picker.pop_cut->isVisible());

    // With no rectangle left, a right click opens no menu, so the count stays at 1.
    h.rightClick({120, 120});
    EXPECT_EQ(h.modals.menus.size(), 1u) << "no menu without a rectangle";

    h.drag({40, 40}, {120, 120});
    // pop_cut crops just as a double click does, and adds one undo entry.
    h.modals.choose(QStringLiteral("pop_cut"));
    h.rightClick({120, 120});
    EXPECT_EQ(formatOf(h.picker.PictureData), ifJpeg);
    EXPECT_EQ(h.picker.UndoStack.size(), 1u);
}

// Each open or crop pushes the picture shown before it. After a, b and the crop, the stack holds a
// then b, and each Ctrl+Z pops one.
TEST(PicturePicker, CtrlZWalksBackThroughOpensAndCrops)
{
    PickerHost h;
    const QByteArray a = encode(noise(200, 100), "PNG");
    // A BMP shows that undo restores the stored bytes as they were, in any format.
    const QByteArray b = encode(noise(100, 200), "BMP");
    h.open(QStringLiteral("a.png"), a);
    h.open(QStringLiteral("b.bmp"), b);
    h.drag({150, 40}, {250, 200});
    h.doubleClick({250, 200});
    ASSERT_EQ(formatOf(h.picker.PictureData), ifJpeg);

    h.undo();
    EXPECT_EQ(h.picker.PictureData, b);
    h.undo();
    EXPECT_EQ(h.picker.PictureData, a);
    EXPECT_TRUE(h.picker.HasPicture);
    // The stack is empty, so Ctrl+Z changes nothing.
    h.undo();
    EXPECT_EQ(h.picker.PictureData, a) << "nothing left to undo";

    // "清除图片" keeps the stack: Ctrl+Z brings back its top.
    h.open(QStringLiteral("b.bmp"), b);
    // Button4 empties the picture and disables saving without pushing b. Opening b had pushed a,
    // so Ctrl+Z returns a rather than b.
    QTest::mouseClick(h.picker.Button4, Qt::LeftButton);
    EXPECT_TRUE(h.picker.PictureData.isEmpty());
    EXPECT_FALSE(h.picker.Button5->isEnabled());
    h.undo();
    EXPECT_EQ(h.picker.PictureData, a);
}

TEST(PicturePicker, FilesThatCannotBeShown)
{
    PickerHost h;
    const QByteArray a = pictureBytes(40, 40);
    h.open(QStringLiteral("a.png"), a);

    // A file that cannot be read changes nothing.
    h.picker.OpenFile(h.dir.filePath(QStringLiteral("missing.png")));
    // Opening a showed no box, so this single box comes from the unreadable file.
    ASSERT_EQ(h.services.boxes.shown.size(), 1u);
    EXPECT_TRUE(h.services.boxes.last().text.startsWith(QStringLiteral("无法打开文件")));
    EXPECT_EQ(h.picker.PictureData, a);
    // A failed read pushes nothing onto the stack.
    EXPECT_TRUE(h.picker.UndoStack.empty());

    // A file of another format: its bytes are kept, the panel keeps the picture before.
    h.open(QStringLiteral("notes.txt"), "hello, world");
    EXPECT_EQ(h.services.boxes.last().text, QStringLiteral("不支持的图片格式"));
    EXPECT_EQ(h.picker.PictureData, QByteArray("hello, world"));
    EXPECT_TRUE(h.picker.HasPicture);
    EXPECT_EQ(h.picker.UndoStack.size(), 1u);
}

TEST(PicturePicker, DroppedFileIsOpenedWhateverItsPathLength)
{
    PickerHost h;
    // A folder path of more than 300 characters, with Chinese names in it.
    QString folder = h.dir.path();
    // Twelve long segments push the path past 300 characters.
    for (int i = 0; i < 12; ++i)
        folder += QStringLiteral("/很长的文件夹名字很长的文件夹名字很长的文件夹名字%1").arg(i);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/标志.png");
    ASSERT_GT(path.size(), 300);
    const QByteArray bytes = pictureBytes(30, 30);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    QMimeData mime;
    // Two URLs are dropped, the second never created. GetFilesName reports the first.
    mime.setUrls(
        {QUrl::fromLocalFile(path), QUrl::fromLocalFile(h.dir.filePath(QStringLiteral("x")))});
    // The enter event must be accepted for a real drop to follow; the drop is then sent directly.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.panel(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h.panel(), &drop);
    EXPECT_EQ(h.picker.Panel2->GetFilesName(), path);
    EXPECT_EQ(h.picker.PictureData, bytes);
    EXPECT_TRUE(h.picker.HasPicture);
}

TEST(PicturePicker, StartsFromTheItemsPicture)
{
    // As its caller opens it: the item's picture is handed over before the dialog runs (its
    // timer starts with the dialog).
    quillet::test::ScriptedServices services;
    TfrmImageEx picker(nullptr);
    picker.SetPictureData(pictureBytes(60, 30));
    EXPECT_FALSE(picker.HasPicture) << "shown a moment after the dialog was made";
    picker.show();
    // waitUntil runs the event loop, which lets the start timer load the picture handed over
    // earlier.
    EXPECT_TRUE(quillet::test::waitUntil([&] { return picker.HasPicture; }));
    // 60×30 is 2:1, the same fit as 600×300.
    EXPECT_EQ(picker.DrawRect, QRect(0, 22, 407, 203));
}

TEST(PicturePicker, TheOpenButtonShowsTheChosenPicture)
{
    PickerHost h;
    const QByteArray bytes = pictureBytes(60, 30);
    const QString path = h.file(QStringLiteral("photo.png"), bytes);
    // The path is queued before the click, because the chooser runs inside the button's handler.
    h.services.files.choosePath(path);
    QTest::mouseClick(h.picker.Button3, Qt::LeftButton);
    ASSERT_EQ(h.services.files.shown.size(), 1u);
    const quillet::ui::FileDialogRequest &shown = h.services.files.shown[0];
    EXPECT_EQ(shown.kind, quillet::ui::FileDialogRequest::Open);
    EXPECT_EQ(shown.title, QStringLiteral("打开"));
    // Only the start of the filter is checked.
    EXPECT_TRUE(shown.filter.startsWith(QStringLiteral("All (*.bmp;")));
    EXPECT_TRUE(h.picker.HasPicture);
    EXPECT_EQ(h.picker.PictureData, bytes);
}

// The extension comes from the picture's format and is appended unless the typed name already ends
// with it. The check is case-sensitive, so logo.PNG becomes logo.PNG.png.
TEST(PicturePicker, SaveAsNamesTheFileByItsFormat)
{
    const struct {
        const char *format;
        const char *typed;
        const char *written;
        const char *filter;
    } cases[] = {
        {"PNG", "logo", "logo.png", "Portable Network Graphics (*.png)|*.png"},
        {"PNG", "logo.PNG", "logo.PNG.png", "Portable Network Graphics (*.png)|*.png"},
        {"JPEG", "photo.jpg", "photo.jpg", "JPEG Image File (*.jpg)|*.jpg"},
        {"BMP", "plain", "plain.bmp", "Bitmaps (*.bmp)|*.bmp"},
    };
    for (const auto &c : cases) {
        PickerHost h;
        const QByteArray bytes = encode(noise(20, 20), c.format);
        // The source name has no extension, so the format must come from the bytes.
        h.open(QStringLiteral("source"), bytes);
        h.services.files.choosePath(h.dir.filePath(QString::fromUtf8(c.typed)));
        QTest::mouseClick(h.picker.Button5, Qt::LeftButton);
        EXPECT_EQ(h.services.files.shown.back().filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(h.services.files.shown.back().title, QStringLiteral("另存为"));
        QFile written(h.dir.filePath(QString::fromUtf8(c.written)));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << c.written;
        // The file holds the opened bytes unchanged; nothing is re-encoded.
        EXPECT_EQ(written.readAll(), bytes) << c.written;
    }

    // An existing file is replaced only when the user says so.
    PickerHost h;
    const QByteArray bytes = pictureBytes(20, 20);
    h.open(QStringLiteral("source.png"), bytes);
    const QString target = h.file(QStringLiteral("old.png"), "old content");
    h.services.files.choosePath(target);
    // Cancel on the overwrite question leaves the old file as it was.
    h.services.boxes.answer(quillet::ui::MsgAnswer::Cancel);
    h.picker.SaveAs();
    EXPECT_EQ(h.services.boxes.last().text, QStringLiteral("文件已存在，是否覆盖？"));
    EXPECT_EQ(ReadWholeFile(target), QByteArray("old content"));
    h.services.files.choosePath(target);
    h.services.boxes.answer(quillet::ui::MsgAnswer::Ok);
    h.picker.SaveAs();
    EXPECT_EQ(ReadWholeFile(target), bytes);

    // A write that fails on the way (the disk full) keeps the file that was there and says so.
    const QByteArray larger = encode(noise(60, 60), "PNG");
    h.open(QStringLiteral("larger.png"), larger);
    // This size gap ensures the new file exceeds the cap while the old one fits under it.
    ASSERT_GT(larger.size(), bytes.size() + 16);
    h.services.files.choosePath(target);
    h.services.boxes.answer(quillet::ui::MsgAnswer::Ok);
    {
        // The test passes only if the failed write leaves the target's old bytes intact. The inner
        // scope lifts the cap before anything is read back.
        FileSizeCap cap(static_cast<rlim_t>(bytes.size() + 16));
        h.picker.SaveAs();
    }
    EXPECT_EQ(ReadWholeFile(target), bytes);
    EXPECT_TRUE(h.services.boxes.last().text.startsWith(QStringLiteral("无法保存文件")));
}

// Saves what a user sees for a look by eye:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
//     tests/with_window_manager.sh openbox build/test/tests/card_tests
//     --gtest_filter='PicturePicker.ScreenshotForALook'
TEST(PicturePicker, ScreenshotForALook)
{
    // Skips unless the screenshot setting is given, as in the command above.
    QUILLET_SKIP_WITHOUT_SCREENSHOTS();
    const QString folder = quillet::test::screenshotFolder();
    PickerHost h;
    QImage img(600, 300, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    h.open(QStringLiteral("logo.png"), encode(img, "PNG"));
    h.drag({60, 60}, {220, 180});
    // Gives pending paint events time to run before the grab.
    QTest::qWait(200);
    ASSERT_TRUE(h.picker.grab().save(QDir(folder).filePath(QStringLiteral("picker.png"))));
}
