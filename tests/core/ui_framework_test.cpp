// Dialog and page bases: geometry, title bar, close button, dragging, image buttons, wait windows.
#include "common/MouseEvents.h"
#include "common/Screenshots.h"
#include "common/SystemMoves.h"
#include "common/UiWait.h"
#include "core/uColor.h"
#include "core/uDialogWindow.h"
#include "core/ufmBaseP.h"
#include "core/ufmP.h"
#include "core/uformBase.h"
#include "core/ufrmShowInfo.h"
#include "core/ufrmWait.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using quillet::test::clickThenWander;
using quillet::test::drag;
using quillet::test::kEventWaitMs;
using quillet::test::leftClick;
using quillet::test::sendMouse;
using quillet::test::steps;

namespace
{

// Grabs the whole widget and reads one pixel, with the point given in the widget's own
// coordinates.
QColor pixel(QWidget *w, QPoint at)
{
    return w->grab().toImage().pixelColor(at);
}

void sendEnter(QWidget *w)
{
    // The event is sent synchronously, so the hover state has changed before the caller's next
    // line reads it.
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
}

void sendLeave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// This is the title bar's colour in the checks below; the Colour test shows it as TColor 0x208D15.
const QColor kGreen(0x15, 0x8D, 0x20);
// This is the frame's colour, one pixel wide around the whole dialog.
const QColor kFrame(0x4B, 0x4B, 0x4B);

} // namespace

TEST(BaseForm, GrowsByTheTitleBarAndFrameAndKeepsTheDesignBelowTheTitle)
{
    TBaseForm form(nullptr, 400, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kEventWaitMs));
    // The outer size adds 2 for the frame to the 400 width, and 40 for the title plus 2 for the
    // frame to the 300 height.
    EXPECT_EQ(form.size(), QSize(402, 342));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    // The body starts at (1, 41): one frame pixel, then the 40-pixel title.
    EXPECT_EQ(QRect(form.Body()->mapTo(&form, QPoint(0, 0)), form.Body()->size()),
              QRect(1, 41, 400, 300));
    EXPECT_EQ(QRect(form.TitlePanel->mapTo(&form, QPoint(0, 0)), form.TitlePanel->size()),
              QRect(1, 1, 400, 40));
    // In title-panel coordinates the close panel sits at 400 - 40 = 360 and is 32 high, leaving
    // eight green rows under it in the 40-high title.
    EXPECT_EQ(form.CloseBtnPanel->geometry(), QRect(360, 0, 40, 32));
    EXPECT_EQ(form.CloseBtnImage->geometry(), QRect(0, 0, 40, 32));

    // The pixel checks cover the frame at the corner, at the right edge (x 401) and at the bottom
    // (y 341); the title from x 1 down to row 40; and the body from row 41 in the window colour.
    const QImage shot = form.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), kFrame);
    EXPECT_EQ(shot.pixelColor(401, 200), kFrame);
    EXPECT_EQ(shot.pixelColor(200, 341), kFrame);
    EXPECT_EQ(shot.pixelColor(1, 20), kGreen);
    EXPECT_EQ(shot.pixelColor(200, 40), kGreen);
    EXPECT_EQ(shot.pixelColor(362, 38), kGreen); // below the close button
    EXPECT_EQ(shot.pixelColor(200, 41), form.palette().color(QPalette::Window));
}

TEST(BaseForm, ControlsMadeOnTheDialogMoveBelowTheTitleBar)
{
    TBaseForm form(nullptr, 400, 300);
    // The label is made as a direct child of the form at (30, 10); once shown it belongs to Body
    // at (31, 51), that is 1 + 30 across and 1 + 40 + 10 down.
    auto *edit = new QLabel(QStringLiteral("帐号"), &form);
    edit->setGeometry(30, 10, 100, 20);
    // A hidden control is moved into Body as well, and stays hidden.
    auto *hidden = new QLabel(&form);
    hidden->hide();
    auto *child = new TBaseForm(&form, 100, 100); // an owned dialog stays a window of its own
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kEventWaitMs));
    EXPECT_EQ(edit->parentWidget(), form.Body());
    EXPECT_EQ(QRect(edit->mapTo(&form, QPoint(0, 0)), edit->size()), QRect(31, 51, 100, 20));
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(hidden->parentWidget(), form.Body());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(child->parentWidget(), &form);
}

TEST(BaseForm, DefaultDesignAndTitleText)
{
    TBaseForm form(nullptr);
    EXPECT_EQ(form.size(), QSize(653, 380));
    // Both setWindowTitle and SetTitle reach the title label.
    form.setWindowTitle(QStringLiteral("修改密码"));
    EXPECT_EQ(form.TitleLabel->text(), QStringLiteral("修改密码"));
    form.SetTitle(QStringLiteral("注册"));
    EXPECT_EQ(form.TitleLabel->text(), QStringLiteral("注册"));
    EXPECT_EQ(form.TitleLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(form.TitleLabel->font().pixelSize(), 16);
}

TEST(BaseForm, ALongTitleKeepsTheDesignSizeAndTheCloseButton)
{
    TBaseForm form(nullptr, 200, 100);
    form.setWindowTitle(QStringLiteral("这是一个比对话框本身宽得多的很长很长的对话框标题"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kEventWaitMs));
    // A title far wider than the dialog changes neither the outer size nor the close button's
    // place, at 1 + 200 - 40 = 161.
    EXPECT_EQ(form.size(), QSize(202, 142));
    EXPECT_EQ(QRect(form.CloseBtnPanel->mapTo(&form, QPoint(0, 0)), form.CloseBtnPanel->size()),
              QRect(161, 1, 40, 32));
}

TEST(BaseForm, ABodyColourFollowsTheDialogsColour)
{
    TBaseForm form(nullptr, 200, 100);
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, Qt::white);
    form.setPalette(pal);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kEventWaitMs));
    // (100, 90) lies inside the body, which takes the dialog's white; (0, 90) is still frame.
    EXPECT_EQ(pixel(&form, QPoint(100, 90)), QColor(Qt::white));
    EXPECT_EQ(pixel(&form, QPoint(0, 90)), kFrame);
}

TEST(BaseForm, CloseButtonTurnsRedUnderTheMouseDarkRedPressedAndGreenAfterLeaving)
{
    TBaseForm form(nullptr, 400, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kEventWaitMs));
    TImage *image = form.CloseBtnImage;
    const QPoint corner(362, 2); // inside the button, away from the cross

    sendEnter(image);
    // Hover shows red both in the panel's palette and on screen.
    EXPECT_EQ(form.CloseBtnPanel->palette().color(QPalette::Window), QColor(0xDE, 0x02, 0x02));
    EXPECT_EQ(pixel(&form, corner), QColor(0xDE, 0x02, 0x02));

    // A press on the image turns it darker red.
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(pixel(&form, corner), QColor(0xB2, 0x00, 0x00));

    sendLeave(image);
    // On leave the panel stops filling its background, so the green title shows through again.
    EXPECT_FALSE(form.CloseBtnPanel->autoFillBackground());
    EXPECT_EQ(pixel(&form, corner), kGreen);
    EXPECT_TRUE(form.isVisible()); // released outside: no click
}

TEST(BaseForm, ClickingTheCloseButtonEndsAModalDialogWithCancel)
{
    TBaseForm form(nullptr, 400, 300);
    // The zero-delay timer fires inside exec's own loop, once the dialog is up.
    QTimer::singleShot(0, &form, [&] { QTest::mouseClick(form.CloseBtnImage, Qt::LeftButton); });
    QTimer::singleShot(kEventWaitMs, &form, [&] { form.done(42); }); // never hang
    // done(42) would have returned 42, so Rejected proves that the close button ended the dialog.
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

TEST(BaseForm, EscapeEndsAModalDialogAsTheCloseButtonDoes)
{
    TBaseForm form(nullptr, 400, 300);
    auto *field = new QLineEdit(form.Body());
    QTimer::singleShot(0, &form, [&] {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
    });
    QTimer::singleShot(kEventWaitMs, &form, [&] { form.done(42); }); // never hang
    // Escape in a child field ends the dialog as a reject too, not with the guard's 42.
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

TEST(BaseForm, DraggingTheTitleBarWithTheLeftButtonMovesTheWindow)
{
    TBaseForm form(nullptr, 400, 300);
    form.move(100, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kEventWaitMs));
    const QPoint start = form.pos();
    for (QWidget *handle :
         {static_cast<QWidget *>(form.TitlePanel), static_cast<QWidget *>(form.TitleLabel)}) {
        const QPoint from = handle->mapToGlobal(QPoint(10, 10));
        // A right-button drag leaves the window where it was.
        drag(handle, Qt::RightButton, from, {from + QPoint(30, 20)});
        EXPECT_EQ(form.pos(), start) << "right button";

        drag(handle, Qt::LeftButton, from, {from + QPoint(30, 20)});
        EXPECT_EQ(form.pos(), start + QPoint(30, 20));
        // Putting the window back gives the next handle the same starting point.
        form.move(start);
    }
}

// A quick click (a touchpad tap) must leave the window where it is: a move asked for on the
// press starts after the release, and the window then sticks to the pointer.
TEST(BaseForm, OnlyADragPastTheDragDistanceAsksTheWindowSystemForAMove)
{
    TBaseForm form(nullptr, 400, 300);
    form.move(100, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kEventWaitMs));
    const QPoint start = form.pos();
    const int distance = QApplication::startDragDistance();
    // A distance above 1 makes distance - 1 a real movement that still stays below the threshold.
    ASSERT_GT(distance, 1);
    for (QWidget *handle :
         {static_cast<QWidget *>(form.TitlePanel), static_cast<QWidget *>(form.TitleLabel)}) {
        SCOPED_TRACE(handle->objectName().toStdString());
        // A fresh recorder for each handle, so a request counts against the handle that made it.
        quillet::test::SystemMoves moves;
        const QPoint from = handle->mapToGlobal(QPoint(10, 10));

        // A click, then the pointer wanders with no button held.
        clickThenWander(handle, from, from + QPoint(40, 30));
        // A press that trembles less than the drag distance.
        drag(handle, Qt::LeftButton, from, {from + QPoint(distance - 1, 0)});
        EXPECT_TRUE(moves.asked.empty());
        EXPECT_EQ(form.pos(), start);

        // A drag: one request, however far the pointer goes on.
        drag(handle, Qt::LeftButton, from, steps(from, QPoint(distance, 0), 4));
        ASSERT_EQ(moves.asked.size(), 1u);
        EXPECT_EQ(moves.asked[0], form.windowHandle());
        EXPECT_EQ(form.pos(), start) << "the window system moves it";
    }

    // The close image on the title bar still closes at a click.
    quillet::test::SystemMoves moves;
    // (20, 16) is the centre of the 40 × 32 close image.
    const QPoint close = form.CloseBtnImage->mapToGlobal(QPoint(20, 16));
    leftClick(form.CloseBtnImage, close);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(moves.asked.empty());
}

// A window system's move may end the window (its owner closes it meanwhile): the drag touches
// nothing of the window or itself once it asked, whether the move was taken or not.
TEST(TitleDrag, AMoveRequestThatEndsTheWindowLeavesNothingBehindToTouch)
{
    // The hook deletes the form before it returns, whether it reports the move as taken or not;
    // the test relies on the drag code using neither the form nor itself after asking.
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "not taken");
        QPointer<TBaseForm> form = new TBaseForm(nullptr, 400, 300);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kEventWaitMs));
        int asked = 0;
        // The previous hook is returned so that it can be put back below, and the following tests
        // use it again.
        const SystemMoveRequest before = setSystemMoveRequest([&](QWindow *) {
            ++asked;
            delete form.data();
            return taken;
        });
        QWidget *bar = form->TitlePanel;
        const QPoint from = bar->mapToGlobal(QPoint(10, 10));
        sendMouse(bar, QEvent::MouseButtonPress, Qt::LeftButton, from);
        // The pointer moves one pixel past the drag distance, enough to trigger the request.
        sendMouse(bar, QEvent::MouseMove, Qt::LeftButton,
                  from + QPoint(QApplication::startDragDistance() + 1, 0));
        setSystemMoveRequest(before);
        EXPECT_EQ(asked, 1);
        // The QPointer turns null once the hook has deleted the form.
        EXPECT_TRUE(form.isNull());
    }
}

// Saves what a user sees for a look by eye:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
//     tests/with_window_manager.sh openbox build/test/tests/core_tests
//     --gtest_filter='BaseForm.ScreenshotForALook'
TEST(BaseForm, ScreenshotForALook)
{
    // Skips unless screenshots were asked for.
    QUILLET_SKIP_WITHOUT_SCREENSHOTS();
    const QString folder = quillet::test::screenshotFolder();
    TBaseForm form(nullptr, 400, 300);
    form.setWindowTitle(QStringLiteral("修改单位信息"));
    auto *label = new QLabel(QStringLiteral("单位名称："), form.Body());
    label->move(30, 30);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kEventWaitMs));
    // Gives the window time to paint before it is grabbed.
    QTest::qWait(200);
    ASSERT_TRUE(form.grab().save(QDir(folder).filePath("baseform.png")));
    sendEnter(form.CloseBtnImage);
    ASSERT_TRUE(form.grab().save(QDir(folder).filePath("baseform_hover.png")));

    TfrmShowInfo wait(nullptr);
    wait.Label1->setText(QStringLiteral("正在删除部门，请稍候......"));
    wait.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wait, kEventWaitMs));
    QTest::qWait(200);
    ASSERT_TRUE(wait.grab().save(QDir(folder).filePath("showinfo.png")));
    wait.close();

    // A wait window with no owner, shown here in its progress layout at 40 of 100.
    auto *progress = new TfrmWait(nullptr);
    progress->ShowProgress(QStringLiteral("正在下载，请稍候..."));
    progress->SetMax(100);
    progress->SetPosition(40);
    QTest::qWait(200);
    ASSERT_TRUE(progress->grab().save(QDir(folder).filePath("wait.png")));
    progress->Finish();
}

// kind selects a picture set; on, def and down are the names expected on hover, at rest and
// pressed.
struct ImageButtonCase {
    int kind;
    const char *on, *def, *down;
};

class ImageButtons : public ::testing::TestWithParam<ImageButtonCase>
{
};

TEST_P(ImageButtons, ShowTheirPicturesForEnterPressAndLeave)
{
    const ImageButtonCase c = GetParam();
    TfmBaseP page(nullptr);
    auto *image = new TImage(&page);
    // Binding loads the resting picture at once, 24 × 24.
    page.BindImageButton(image, c.kind);
    EXPECT_EQ(image->PictureName, QByteArray(c.def));
    EXPECT_EQ(image->pixmap().size(), QSize(24, 24));
    sendEnter(image);
    EXPECT_EQ(image->PictureName, QByteArray(c.on));
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(image->PictureName, QByteArray(c.down));
    // Leaving brings back the resting picture, even with the button still pressed.
    sendLeave(image);
    EXPECT_EQ(image->PictureName, QByteArray(c.def));
}

// Kind 1 binds the close pictures and kind 2 the refresh pictures.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ImageButtons,
    ::testing::Values(ImageButtonCase{1, "IDB_PNG_TESSELVIEWCLOSEON", "IDB_PNG_TESSELVIEWCLOSEDEF",
                                      "IDB_PNG_TESSELVIEWCLOSEDOWN"},
                      ImageButtonCase{2, "IDB_PNG_REFRESHON", "IDB_PNG_REFRESHDEF",
                                      "IDB_PNG_REFRESHDOWN"}));

// The three pictures of each set must differ in pairs, or the state tests above would pass while
// showing no change.
TEST(ImageButton, TheThreePicturesDiffer)
{
    for (const char *set : {"IDB_PNG_TESSELVIEWCLOSE", "IDB_PNG_REFRESH"}) {
        TImage on, def, down;
        LoadPngToImage(&on, QByteArray(set) + "ON");
        LoadPngToImage(&def, QByteArray(set) + "DEF");
        LoadPngToImage(&down, QByteArray(set) + "DOWN");
        EXPECT_NE(on.pixmap().toImage(), def.pixmap().toImage()) << set;
        EXPECT_NE(down.pixmap().toImage(), def.pixmap().toImage()) << set;
        EXPECT_NE(down.pixmap().toImage(), on.pixmap().toImage()) << set;
    }
}

TEST(ImageButton, AnotherKindGetsEmptyNamesAndAnUnknownPictureIsAnError)
{
    TfmBaseP page(nullptr);
    TImage image;
    // An unknown kind still gets a BtnFilename, with empty names.
    page.BindImageButton(&image, 7);
    ASSERT_NE(image.BtnFilename, nullptr);
    EXPECT_TRUE(image.BtnFilename->OnName.isEmpty());
    EXPECT_TRUE(image.BtnFilename->DefName.isEmpty());
    EXPECT_TRUE(image.BtnFilename->DownName.isEmpty());
    sendEnter(&image); // no picture to show, and no failure
    EXPECT_TRUE(image.PictureName.isEmpty());

    LoadPngToImage(&image, "IDB_PNG_FRMCLOSE");
    EXPECT_EQ(image.pixmap().size(), QSize(40, 32));
    // An unknown or empty name throws, and the picture loaded before keeps its name.
    EXPECT_THROW(LoadPngToImage(&image, "IDB_PNG_NOSUCH"), std::runtime_error);
    EXPECT_THROW(LoadPngToImage(&image, ""), std::runtime_error);
    EXPECT_EQ(image.PictureName, QByteArray("IDB_PNG_FRMCLOSE"));
}

TEST(PropertyFrame, HeaderOverBody)
{
    TfmP frame(nullptr);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, kEventWaitMs));
    // The header (Panel2) is 35 high and the body (Panel3) takes the remaining 368 - 35 = 333.
    EXPECT_EQ(frame.size(), QSize(304, 368));
    EXPECT_EQ(frame.Panel1->geometry(), QRect(0, 0, 304, 368));
    EXPECT_EQ(frame.Panel2->geometry(), QRect(0, 0, 304, 35));
    EXPECT_EQ(frame.Panel3->geometry(), QRect(0, 35, 304, 333));
}

TEST(SelectComboText, SelectsTheFirstExactEntryOnly)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("Arial"), QStringLiteral("宋体"), QStringLiteral("arial"),
                    QStringLiteral("宋体")});
    // Starting from index 2 makes a call that selects nothing visible as an unchanged index.
    combo.setCurrentIndex(2);
    SelectComboText(&combo, QStringLiteral("ARIAL")); // differs only in case
    EXPECT_EQ(combo.currentIndex(), 2);
    SelectComboText(&combo, QStringLiteral("Aria"));
    EXPECT_EQ(combo.currentIndex(), 2);
    SelectComboText(&combo, QStringLiteral("Arial"));
    EXPECT_EQ(combo.currentIndex(), 0);
    // The byte form matches the first 宋体 entry at index 1, not the duplicate at index 3.
    SelectComboText(&combo, QByteArray("\xCB\xCE\xCC\xE5")); // 宋体 in code page 936
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST(ShowInfo, DesignAndAnimation)
{
    TfrmShowInfo wait(nullptr);
    EXPECT_EQ(wait.size(), QSize(474, 76));
    EXPECT_FALSE(wait.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(wait.Image1->geometry(), QRect(19, 22, 32, 32));
    EXPECT_EQ(wait.Label1->geometry(), QRect(69, 8, 397, 60));
    EXPECT_TRUE(wait.Label1->wordWrap());
    QMovie *movie = wait.Image1->movie();
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->isValid());
    EXPECT_GT(movie->frameCount(), 1);
    EXPECT_EQ(movie->currentImage().size(), QSize(32, 32));
    // QMovie's speed is a percentage, so 1000 plays at ten times the file's own rate.
    EXPECT_EQ(movie->speed(), 1000);
    EXPECT_EQ(movie->state(), QMovie::Running);
}

// The four combinations of the owner's own enabled flag and its parent's.
struct OwnerCase {
    const char *name;
    bool ownerEnabled;
    bool parentEnabled;
};

class WaitWindowOwner : public ::testing::TestWithParam<OwnerCase>
{
};

TEST_P(WaitWindowOwner, GetsBackExactlyTheEnabledStateItHad)
{
    const OwnerCase c = GetParam();
    QWidget parent;
    auto *owner = new QWidget(&parent);
    owner->setEnabled(c.ownerEnabled);
    // The owner's own flag is set before the parent is disabled, so an owner disabled only through
    // its parent keeps its flag true.
    parent.setEnabled(c.parentEnabled);

    QPointer<TfrmWait> wait = new TfrmWait(owner);
    wait->ShowText(QStringLiteral("正在提交，请稍候......"));
    // Showing disables the owner, while the wait window itself stays enabled.
    EXPECT_FALSE(owner->isEnabled());
    EXPECT_TRUE(wait->isVisible());
    EXPECT_TRUE(wait->isEnabled());
    wait->Finish();
    EXPECT_FALSE(wait->isVisible());
    // Finish deletes the window later; flushing the deferred deletes here lets the QPointer turn
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wait.isNull());

    // With the parent enabled, the owner's state shows its own flag, which must be the one it had
    // before ShowText.
    parent.setEnabled(true);
    EXPECT_EQ(owner->isEnabled(), c.ownerEnabled);
}

INSTANTIATE_TEST_SUITE_P(States, WaitWindowOwner,
                         ::testing::Values(OwnerCase{"enabled", true, true},
                                           OwnerCase{"disabled", false, true},
                                           OwnerCase{"enabledUnderDisabledParent", true, false},
                                           OwnerCase{"disabledUnderDisabledParent", false, false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(WaitWindow, TextAndProgressLayouts)
{
    QWidget owner;
    auto *wait = new TfrmWait(&owner);
    EXPECT_FALSE(wait->windowFlags() & Qt::WindowCloseButtonHint);
    wait->ShowText(QStringLiteral("正在加载，请稍候......"));
    // Escape does not close a wait window.
    QTest::keyClick(wait, Qt::Key_Escape);
    EXPECT_TRUE(wait->isVisible());
    EXPECT_EQ(wait->Label1->pos(), QPoint(32, 28));
    EXPECT_EQ(wait->Label1->text(), QStringLiteral("正在加载，请稍候......"));
    // The text layout is 104 - 28 = 76 high, and the progress layout 120 - 28 = 92.
    EXPECT_EQ(wait->height(), 104 - 28);
    EXPECT_FALSE(wait->ProgressBar1->isVisible());
    wait->Finish();

    // A second wait window on the same owner after the first one finished.
    wait = new TfrmWait(&owner);
    wait->ShowProgress(QStringLiteral("正在下载，请稍候..."));
    EXPECT_EQ(wait->Label1->pos(), QPoint(32, 20));
    EXPECT_EQ(wait->height(), 120 - 28);
    EXPECT_EQ(wait->width(), 474);
    EXPECT_TRUE(wait->ProgressBar1->isVisible());
    // The bar starts at 32 and is 412 wide, which leaves 474 - 32 - 412 = 30 pixels on its right.
    EXPECT_EQ(wait->ProgressBar1->geometry(), QRect(32, 54, 412, 18));
    EXPECT_EQ(wait->ProgressBar1->value(), 0);
    wait->SetMax(2048);
    wait->SetPosition(1024);
    EXPECT_EQ(wait->ProgressBar1->maximum(), 2048);
    EXPECT_EQ(wait->ProgressBar1->minimum(), 0);
    EXPECT_EQ(wait->ProgressBar1->value(), 1024);
    wait->Finish();
    EXPECT_TRUE(owner.isEnabled());
}

TEST(WaitWindow, FinishAfterWorkThatThrowsStillGivesTheOwnerBack)
{
    QWidget owner;
    auto *wait = new TfrmWait(&owner);
    try {
        wait->ShowText(QStringLiteral("正在提交，请稍候......"));
        throw std::runtime_error("refused");
    } catch (const std::runtime_error &) {
        // Finish runs in the handler, after work that threw.
        wait->Finish();
    }
    EXPECT_TRUE(owner.isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.findChildren<TfrmWait *>().isEmpty());
}

struct ColourCase {
    TColor tcolor;
    QColor qcolor;
};

TEST(Colour, BlueGreenRedValuesBecomeQtColours)
{
    // TColor holds blue, green, red from high to low: 0x208D15 is red 0x15, green 0x8D, blue 0x20.
    // 15592165 is 0xEDEAE5, so red E5, green EA, blue ED.
    for (const ColourCase &c :
         {ColourCase{0x208D15, QColor(0x15, 0x8D, 0x20)},
          ColourCase{0x0202DE, QColor(0xDE, 0x02, 0x02)},
          ColourCase{0x4B4B4B, QColor(0x4B, 0x4B, 0x4B)},
          ColourCase{15592165, QColor(0xE5, 0xEA, 0xED)}, ColourCase{clWhite, QColor(Qt::white)}}) {
        EXPECT_EQ(TColorToQColor(c.tcolor), c.qcolor) << std::hex << c.tcolor;
        // The conversion must also run back to the same TColor.
        EXPECT_EQ(QColorToTColor(c.qcolor), c.tcolor);
    }
    // System colours follow the application's palette rather than fixed values.
    EXPECT_EQ(TColorToQColor(clBtnFace), QGuiApplication::palette().color(QPalette::Window));
    EXPECT_EQ(TColorToQColor(clInfoBk), QGuiApplication::palette().color(QPalette::ToolTipBase));
}

TEST(BaseForm, OpensCentredOnItsOwnerUnlessPlacedByItsCaller)
{
    QWidget owner;
    owner.setGeometry(100, 80, 800, 600);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, kEventWaitMs));

    TBaseForm centred(&owner, 400, 300);
    centred.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&centred, kEventWaitMs));
    const QRect area = owner.frameGeometry();
    // Centred on the owner's frame with integer halves: (800 - 402) / 2 = 199 across from the
    // frame's left edge.
    EXPECT_EQ(centred.pos(), QPoint(area.x() + (area.width() - centred.width()) / 2,
                                    area.y() + (area.height() - centred.height()) / 2));

    TBaseForm placed(&owner, 400, 300);
    // A position set before showing is kept, with no centring.
    placed.move(130, 90);
    placed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&placed, kEventWaitMs));
    EXPECT_EQ(placed.pos(), QPoint(130, 90));
}
