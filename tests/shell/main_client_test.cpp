// The main window: first position, tabs and pages, the first showing, start tips, window
// buttons, menu commands, the close request and the exception log.
#include "shell_test_support.h"

#include "common/MouseEvents.h"
#include "common/SystemMoves.h"

#include "core/Ulog.h"
#include "core/ufmBaseP.h"
#include "core/ufrmWait.h"
#include "platform/CodePage.h"
#include "shell/uApplication.h"
#include "shell/uCloseListener.h"
#include "shell/uPageFactory.h"
#include "shell/ufmShangjia.h"
#include "shell/ufrmMainClient.h"
#include "shell/ufrmSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>

using namespace quillet::test;
using quillet::ui::MsgAnswer;

namespace
{

QColor panelColour(QWidget *w)
{
    return w->palette().color(QPalette::Window);
}
QColor colour(TColor c)
{
    return TColorToQColor(c);
}

class MainWindowTest : public ShellTest
{
  protected:
    // Each test may swap page makers with RegisterPage, so every tag from TabTemplate to
    // TabJoinExhibition is reset to an empty TPageMaker, except the merchant tag, which gets back
    // the maker saved when the fixture was built; a later test then never sees a maker set here.
    void TearDown() override
    {
        for (int tag = TabTemplate; tag <= TabJoinExhibition; ++tag)
            RegisterPage(tag, tag == TabMerchant ? savedMerchant_ : TPageMaker{});
        // The base teardown runs only after the makers are back in place.
        ShellTest::TearDown();
    }

    // Shows the window and waits for the first showing to open the card tab.
    void showFirst(TfrmMainClient &w)
    {
        w.show();
        // Passes as soon as the card tab is current or the program was told to end; the second
        // branch keeps the wait short when the first showing ends the program instead.
        ASSERT_TRUE(waitUntil([&] { return w.CurrentTab == TabCard || terminated > 0; }));
    }

    // QTest clicks at the centre of the image when no position is given.
    void clickImage(TImage *image) { QTest::mouseClick(image, Qt::LeftButton); }

    // Read when the fixture is constructed, before any test body can register its own merchant
    // maker, so TearDown can put the original back.
    TPageMaker savedMerchant_ = PageMaker(TabMerchant);
};

} // namespace

// The x position is half the width difference (1920-1280)/2 = 320. The y position is half the
// screen height left over, (1080-720)/2 = 180, when the work area is at least as high as the
// window; 1366x720 still fits 720 and gives y = (768-720)/2 = 24. A 700-high work area gives y =
// 0.
TEST(MainWindowPosition, CentredWhenTheWorkAreaIsHighEnoughElseAtTheTop)
{
    // Matches the size the window is built with, which the next test checks.
    const QSize window(1280, 720);
    const struct {
        QRect workArea, screen;
        QPoint expected;
    } cases[] = {
        {QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1080), QPoint(320, 180)},
        {QRect(0, 0, 1366, 720), QRect(0, 0, 1366, 768), QPoint(43, 24)},
        {QRect(0, 0, 1366, 700), QRect(0, 0, 1366, 768), QPoint(43, 0)},
        // Narrower than the window: the division truncates towards zero.
        {QRect(0, 0, 1023, 700), QRect(0, 0, 1024, 768), QPoint(-128, 0)},
    };
    // The work area's size is streamed so a failing case can be told apart.
    for (const auto &c : cases)
        EXPECT_EQ(TfrmMainClient::FirstPosition(c.workArea, c.screen, window), c.expected)
            << c.workArea.width() << "x" << c.workArea.height();
}

TEST_F(MainWindowTest, BuildsSixTabsOfWhichThreeAreShown)
{
    TfrmMainClient w;
    EXPECT_EQ(w.size(), QSize(1280, 720));
    QScreen *screen = w.screen();
    // The position is worked out from the window's own screen, so the test holds on any screen the
    // runner has.
    EXPECT_EQ(w.pos(), TfrmMainClient::FirstPosition(screen->availableGeometry(),
                                                     screen->geometry(), QSize(1280, 720)));
    EXPECT_EQ(w.minimumSize(), QSize(620, 500));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    QStringList captions;
    QList<int> tags;
    // The labels come in caption order, but their tags do not follow it: the card label comes
    // first and carries tag 2, and the template label carries tag 1.
    for (TImage *label : w.TabLabels) {
        captions << label->text();
        tags << label->property("Tag").toInt();
    }
    EXPECT_EQ(captions, QStringList({"名片", "模板", "群", "商家", "发布会展", "会展查询"}));
    EXPECT_EQ(tags, QList<int>({2, 1, 3, 4, 5, 6}));
    // Visibility only means something once the window has been shown, so the panel checks come
    // after show().
    w.show();
    // Three tab panels show and Panel1 to Panel3 stay hidden, which gives six labels but three
    // visible tabs.
    EXPECT_TRUE(w.Panel5->isVisible());
    EXPECT_TRUE(w.Panel10->isVisible());
    EXPECT_TRUE(w.Panel6->isVisible());
    EXPECT_FALSE(w.Panel1->isVisible());
    EXPECT_FALSE(w.Panel2->isVisible());
    EXPECT_FALSE(w.Panel3->isVisible());
    EXPECT_EQ(w.Panel5->geometry().size(), QSize(82, 100));
    // Panel5 lies left of Panel10 in window coordinates, even though the card caption leads the
    // label list.
    EXPECT_LT(w.Panel5->mapTo(&w, QPoint()).x(), w.Panel10->mapTo(&w, QPoint()).x());
    EXPECT_EQ(w.PanelWndTitle->height(), 100);
    // Before any maximise, only the plain maximise picture shows; the full-screen one stays
    // hidden.
    EXPECT_FALSE(w.Imagebtnmaxfull->isVisible());
    EXPECT_EQ(w.Imagebtnclose->parentWidget()->size(), QSize(40, 30));
    EXPECT_EQ(w.TipImages.size(), 4u);
}

TEST_F(MainWindowTest, PicturesWaitingForTheFirstShowingAreThereWhenItComes)
{
    TfrmMainClient w;
    // A picture counts as drawn when at least one pixel has a non-zero alpha; an all-transparent
    // pixmap fails.
    const auto drawn = [](const QImage &img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) != 0)
                    return true;
        return false;
    };
    // The menu's pictures are drawn when asked for, also before any showing.
    for (QAction *a : {w.popmnumodifypwd, w.popmnuupdatefont, w.popmnuoprationtips, w.popmnuexit})
        EXPECT_TRUE(drawn(a->icon().pixmap(24, 24).toImage())) << a->objectName().toStdString();
    // The title background, the Panel10 picture and the close button are checked only after
    // show(), once the first showing has set them.
    w.show();
    for (QLabel *picture : {w.ImageTitleBg, w.findChild<QLabel *>("Panel10Picture")})
        EXPECT_TRUE(drawn(picture->pixmap().toImage())) << picture->objectName().toStdString();
    EXPECT_TRUE(drawn(w.Imagebtnclose->pixmap().toImage()));
}

TEST_F(MainWindowTest, FirstShowingWithoutALoginEndsTheProgram)
{
    // With no login, the first showing ends the program before any tab opens. CurrentTab stays 0
    // and no service is called, not even the grade query.
    loggedIn = false;
    TfrmMainClient w;
    w.show();
    ASSERT_TRUE(waitUntil([&] { return terminated > 0; }));
    EXPECT_EQ(w.CurrentTab, 0);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(MainWindowTest, FontsAreUpdatedOnlyForANearServiceAndTheCardTabOpensAnyway)
{
    // Grades 1 and 2 lead to the font update and every other grade, 100 included, does not. A
    // fresh window per grade keeps the recorded calls apart.
    for (int g : {1, 2, 3, 4, 5, 100}) {
        SCOPED_TRACE(g);
        grade = g;
        calls.clear();
        TfrmMainClient w;
        showFirst(w);
        EXPECT_EQ(w.CurrentTab, TabCard);
        ASSERT_NE(w.CardPage, nullptr);
        EXPECT_EQ(w.CardPage->objectName(), "TfmQuilletMain");
        EXPECT_EQ(w.CardPage->parentWidget(), w.PanelContent);
        EXPECT_TRUE(w.CardPage->isVisible());
        // For a near service the update asks for the font address, synchronises with it and
        // downloads the two listed faces in that order.
        if (g <= 2)
            EXPECT_EQ(calls, QStringList({"grade", "getconfigurl", "sync http://127.0.0.1:9/font/",
                                          "download 方正黑体", "download 华文楷体"}));
        else
            EXPECT_EQ(calls, QStringList({"grade"}));
        // The font update disables the window while its wait window is up, so an enabled window
        // shows the wait window was closed.
        EXPECT_TRUE(w.isEnabled()) << "the wait window gave the window back";
    }
}

TEST_F(MainWindowTest, WithoutAFontServiceAddressNothingIsDownloadedAndTheTabStillOpens)
{
    // The address query still records its call, so the expected list shows it was asked before
    // giving up.
    MainClientServices().fontServiceUrl = [this]() -> std::optional<QString> {
        calls << QStringLiteral("getconfigurl");
        return std::nullopt;
    };
    TfrmMainClient w;
    showFirst(w);
    EXPECT_EQ(calls, QStringList({"grade", "getconfigurl"}));
    EXPECT_EQ(w.CurrentTab, TabCard);
}

TEST_F(MainWindowTest, AFailingFontUpdateClosesItsWaitWindowAndTheCardTabOpens)
{
    // One failure is a standard exception and the other throws an int, so both the typed and the
    // catch-all paths are exercised.
    const std::function<void()> failures[] = {[] { throw std::runtime_error("disk full"); },
                                              [] { throw 42; }};
    for (const auto &fail : failures) {
        // Captures the loop's current failure by reference; the window built below lives only for
        // this iteration, so the reference stays valid while it is used.
        MainClientServices().synchroniseFonts = [&](const QString &, const TProgressSink &,
                                                    const TProgressSink &) { fail(); };
        TfrmMainClient w;
        showFirst(w);
        EXPECT_EQ(w.CurrentTab, TabCard);
        EXPECT_TRUE(w.isEnabled());
        // Either no wait window was ever made, or the one that was made is hidden again.
        EXPECT_TRUE(w.findChildren<TfrmWait *>().isEmpty() ||
                    !w.findChild<TfrmWait *>()->isVisible());
        // The menu's font update goes through the same failure and must also give the window back.
        w.popmnuupdatefont->trigger();
        EXPECT_TRUE(w.isEnabled());
    }
}

TEST_F(MainWindowTest, StartTipsPageThroughAndTheirSwitchIsStored)
{
    // Given no [SETTINGS]: the tips show after the first showing.
    TfrmMainClient w;
    showFirst(w);
    ASSERT_TRUE(waitUntil([&] { return w.Panel4->isVisible(); }));
    // Panel13 stays hidden while the tips panel Panel4 covers it.
    EXPECT_FALSE(w.Panel13->isVisible());
    EXPECT_EQ(w.TipPage, 0);
    EXPECT_FALSE(w.Image_bgcor->pixmap().isNull());
    EXPECT_EQ(w.Image_bgcor->pixmap().size(), QSize(1278, 100));
    EXPECT_EQ(w.Image2->geometry(), QRect(743, 479, 225, 65));
    EXPECT_EQ(w.Image3->geometry(), QRect(759, 566, 153, 33));

    // Each click on Image2 moves one page on: 0 to 1, then 1 to 2.
    clickImage(w.Image2);
    EXPECT_EQ(w.TipPage, 1);
    clickImage(w.Image2);
    EXPECT_EQ(w.TipPage, 2);
    // Switching the tips off jumps to the last picture and stores 0.
    clickImage(w.Image3);
    EXPECT_EQ(w.TipPage, 3);
    EXPECT_EQ(w.ShowTipsOnStart, 0);
    EXPECT_TRUE(configText().contains("SHOWTIPSONSTART=0"));
    clickImage(w.Image3);
    EXPECT_EQ(w.TipPage, 2);
    EXPECT_TRUE(configText().contains("SHOWTIPSONSTART=1"));
    // On the last page, Image2 closes the tips and uncovers Panel13.
    clickImage(w.Image2);
    EXPECT_FALSE(w.Panel4->isVisible());
    EXPECT_TRUE(w.Panel13->isVisible());
}

TEST_F(MainWindowTest, TipsPagesDependOnTheSetting)
{
    // The last page is picture 3 while the setting is anything but 0, picture 4 at 0; only 1
    // shows the tips at start.
    const struct {
        const char *value;
        bool atStart;
        QList<int> pages;
    } cases[] = {{"1", true, {0, 1, 2}}, {"2", false, {0, 1, 2}}, {"0", false, {0, 1, 3}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // The setting is written with CRLF line ends under the [SETTINGS] section.
        writeConfig(QByteArray("[SETTINGS]\r\nSHOWTIPSONSTART=") + c.value + "\r\n");
        TfrmMainClient w;
        showFirst(w);
        // The tips show, if at all, when the start timer has run.
        ASSERT_TRUE(waitUntil([&] { return !w.Timer1->isActive(); }));
        EXPECT_EQ(w.Panel4->isVisible(), c.atStart);
        // When the tips do not show at start, the menu's tips command opens them, so the paging is
        // checked in every case.
        if (!c.atStart)
            w.popmnuoprationtips->trigger();
        ASSERT_TRUE(w.Panel4->isVisible());
        QList<int> pages{w.TipPage};
        // The cap of six clicks ends the loop even if the tips never close.
        while (w.Panel4->isVisible() && pages.size() < 6) {
            clickImage(w.Image2);
            if (w.Panel4->isVisible())
                pages << w.TipPage;
        }
        EXPECT_EQ(pages, c.pages);
    }
}

TEST_F(MainWindowTest, TabsMakeEachPageOnceAndKeepItWhenHidden)
{
    writeConfig("[SETTINGS]\r\nSHOWTIPSONSTART=0\r\n");
    int made = 0;
    // The maker counts its calls and names its page; the empty second member means no reload hook.
    RegisterPage(TabTemplate, {[&](QWidget *owner) -> TfmBaseP * {
                                   ++made;
                                   auto *p = new TfmBaseP(owner);
                                   p->setObjectName("templates");
                                   return p;
                               },
                               {}});
    TfrmMainClient w;
    showFirst(w);
    TfmBaseP *card = w.CardPage;

    clickImage(w.LabeltabTemp);
    EXPECT_EQ(w.CurrentTab, TabTemplate);
    ASSERT_NE(w.TemplatePage, nullptr);
    EXPECT_EQ(w.TemplatePage->objectName(), "templates");
    EXPECT_TRUE(w.TemplatePage->isVisible());
    EXPECT_FALSE(card->isVisible());
    // The selected tab's panel takes the selected colour and the card tab's panel drops back to
    // the normal one.
    EXPECT_EQ(panelColour(w.Panel5), colour(w.TabColorSelected));
    EXPECT_EQ(panelColour(w.Panel10), colour(w.TabColorNormal));

    // Clicking the current tab again and switching away and back must not call the maker a second
    // time, and the card page pointer must stay the same.
    clickImage(w.LabeltabTemp);
    clickImage(w.Labeltabqucard);
    clickImage(w.LabeltabTemp);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(w.CardPage, card);

    clickImage(w.Labeltabgroup);
    ASSERT_NE(w.GroupPage, nullptr);
    EXPECT_EQ(w.GroupPage->property("pageClass").toString(), "TfmGroup");

    // The hidden merchant tab still has its page.
    w.ShowPage(TabMerchant);
    EXPECT_NE(qobject_cast<TfmShangjia *>(w.MerchantPage), nullptr);
    // A tag without a page hides them all.
    w.ShowPage(9);
    EXPECT_EQ(w.CurrentTab, 9);
    EXPECT_FALSE(w.MerchantPage->isVisible());
}

TEST_F(MainWindowTest, TabHoverColoursAllButTheCurrentTab)
{
    writeConfig("[SETTINGS]\r\nSHOWTIPSONSTART=0\r\n");
    TfrmMainClient w;
    showFirst(w);
    // Hover and leave change only tabs that are not current; leaving the current card tab keeps
    // its selected colour.
    w.LabeltabqucardMouseEnter(w.LabeltabTemp);
    EXPECT_EQ(panelColour(w.Panel5), colour(w.TabColorHover));
    w.LabeltabqucardMouseLeave(w.LabeltabTemp);
    EXPECT_EQ(panelColour(w.Panel5), colour(w.TabColorNormal));
    w.LabeltabqucardMouseLeave(w.Labeltabqucard);
    EXPECT_EQ(panelColour(w.Panel10), colour(w.TabColorSelected));
}

TEST_F(MainWindowTest, WindowButtonsTakeTheirColoursAndMaximiseRestores)
{
    TfrmMainClient w;
    w.show();
    QWidget *closePanel = w.Imagebtnclose->parentWidget();
    // Enter, press and leave each set the close button's panel to its own colour. The minimise
    // button has another hover colour, set through the same enter handler.
    w.ImagebtncloseMouseEnter(w.Imagebtnclose);
    EXPECT_EQ(panelColour(closePanel), colour(131806));
    w.ImagebtncloseMouseDown(w.Imagebtnclose);
    EXPECT_EQ(panelColour(closePanel), colour(178));
    w.ImagebtncloseMouseLeave(w.Imagebtnclose);
    EXPECT_EQ(panelColour(closePanel), colour(1412384));
    w.ImagebtncloseMouseEnter(w.Imagebtnmin);
    EXPECT_EQ(panelColour(w.Imagebtnmin->parentWidget()), colour(4696912));

    // Maximising swaps in the full-screen picture, and a double click on the title bar restores
    // the window and brings the plain picture back.
    w.ImagebtnmaxClick();
    EXPECT_TRUE(w.Imagebtnmaxfull->isVisible());
    EXPECT_FALSE(w.Imagebtnmax->isVisible());
    w.PanelWndTitleDblClick();
    EXPECT_TRUE(w.Imagebtnmax->isVisible());
    EXPECT_FALSE(w.Imagebtnmaxfull->isVisible());
}

TEST_F(MainWindowTest, DraggingTheTitleBarWithTheLeftButtonMovesTheWindow)
{
    TfrmMainClient w;
    w.move(50, 40);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, kEventWaitMs));
    for (QWidget *handle :
         {static_cast<QWidget *>(w.PanelWndTitle), static_cast<QWidget *>(w.ImageTitleBg),
          static_cast<QWidget *>(w.Panel9), static_cast<QWidget *>(w.Panel18),
          static_cast<QWidget *>(w.Panel7)}) {
        SCOPED_TRACE(handle->objectName().toStdString());
        const QPoint start = w.pos();
        const QPoint from = handle->mapToGlobal(QPoint(2, 2));
        // A right-button drag must leave the window where it was; only the left button moves it,
        // by exactly the drag's offset.
        drag(handle, Qt::RightButton, from, {from + QPoint(30, 20)});
        EXPECT_EQ(w.pos(), start);
        drag(handle, Qt::LeftButton, from, {from + QPoint(30, 20)});
        EXPECT_EQ(w.pos(), start + QPoint(30, 20));
    }
}

TEST_F(MainWindowTest, ATitleBarClickAsksForNoMoveAndADragForOne)
{
    TfrmMainClient w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, kEventWaitMs));
    const int distance = QApplication::startDragDistance();
    for (QWidget *handle :
         {static_cast<QWidget *>(w.PanelWndTitle), static_cast<QWidget *>(w.ImageTitleBg),
          static_cast<QWidget *>(w.Panel9), static_cast<QWidget *>(w.Panel18),
          static_cast<QWidget *>(w.Panel7)}) {
        SCOPED_TRACE(handle->objectName().toStdString());
        // Records every request to the platform to start a system move while it is alive.
        quillet::test::SystemMoves moves;
        const QPoint start = w.pos();
        const QPoint from = handle->mapToGlobal(QPoint(2, 2));
        // A click followed by wandering with no button held must not ask for a move or shift the
        // window.
        clickThenWander(handle, from, from + QPoint(30, 20));
        EXPECT_TRUE(moves.asked.empty());
        EXPECT_EQ(w.pos(), start);

        // A left drag of the platform's start-drag distance asks exactly once, for this window's
        // own handle.
        drag(handle, Qt::LeftButton, from, steps(from, QPoint(0, distance), 2));
        ASSERT_EQ(moves.asked.size(), 1u);
        EXPECT_EQ(moves.asked[0], w.windowHandle());
    }
}

TEST_F(MainWindowTest, CloseButtonAsksAndTheExitCommandDoesNot)
{
    TfrmMainClient w;
    w.show();
    // Answering No keeps the window open and leaves the program running.
    ui.boxes.answer(MsgAnswer::No);
    clickImage(w.Imagebtnclose);
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.last().text, "您真的要关闭吗？");
    EXPECT_EQ(ui.boxes.last().caption, "提示");
    EXPECT_EQ(ui.boxes.last().icon, quillet::ui::MsgIcon::Question);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(terminated, 0);

    ui.boxes.answer(MsgAnswer::Yes);
    clickImage(w.Imagebtnclose);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(terminated, 1);

    w.show();
    w.popmnuexit->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(terminated, 2);
    // The exit command ends the program without a question, so the box count stays at the two the
    // close button showed.
    EXPECT_EQ(ui.boxes.shown.size(), 2u);
}

TEST_F(MainWindowTest, MenuHoldsItsCommandsInOrder)
{
    TfrmMainClient w;
    QStringList texts;
    for (QAction *a : w.PopupMenu1->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts,
              QStringList({"修改密码", "更新字体", "操作提示", "选项", "关于", "-", "退出"}));
    // The pictures show at their own 24 x 24, not shrunk to the style's small-icon size.
    EXPECT_EQ(w.PopupMenu1->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, w.PopupMenu1),
              24);
    EXPECT_GE(w.PopupMenu1->actionGeometry(w.popmnumodifypwd).height(), 24);
    QString opened;
    closeNextModal(
        [&](QDialog *dialog) { opened = QString::fromLatin1(dialog->metaObject()->className()); });
    w.popmnumodifypwd->trigger();
    EXPECT_EQ(opened, "TfrmModifyPwd");
    w.popmnuupdatefont->trigger();
    // No "grade" call appears because the window was never shown; the menu command goes straight
    // to the address query.
    EXPECT_EQ(calls, QStringList({"getconfigurl", "sync http://127.0.0.1:9/font/",
                                  "download 方正黑体", "download 华文楷体"}));
}

TEST_F(MainWindowTest, MenuDialogsOpenCentredOnTheWindow)
{
    // A window that lies wholly on the test screen, so each dialog fits there centred on it.
    writeConfig("[SETTINGS]\r\nSHOWTIPSONSTART=0\r\n");
    TfrmMainClient w;
    showFirst(w);
    // The geometry is set after the first showing so that the later layout does not move the
    // window again.
    w.setGeometry(40, 30, 700, 520);
    ASSERT_TRUE(w.screen()->availableGeometry().contains(w.frameGeometry()));
    const QPoint centre = w.frameGeometry().center();
    for (void (TfrmMainClient::*open)() :
         {&TfrmMainClient::popmnumodifypwdClick, &TfrmMainClient::popmnusettingsClick,
          &TfrmMainClient::popmnu_aboutClick}) {
        QRect seen;
        closeNextModal([&](QDialog *dialog) { seen = dialog->frameGeometry(); });
        (w.*open)();
        ASSERT_FALSE(seen.isNull());
        // Each dialog's centre must lie within one pixel, in Manhattan distance, of the window's
        // centre.
        EXPECT_LE((seen.center() - centre).manhattanLength(), 1)
            << seen.x() << "," << seen.y() << " " << seen.width() << "x" << seen.height();
    }
}

TEST_F(MainWindowTest, OptionsReloadTheCardWorkflowOnlyOnceTheCardPageExists)
{
    int reloads = 0;
    RegisterPage(TabCard, {[](QWidget *owner) -> TfmBaseP * { return new TfmBaseP(owner); },
                           [&](TfmBaseP *) { ++reloads; }});
    TfrmMainClient w;
    // Before the card page exists, the options dialog is closed unchanged and no reload may
    // happen.
    closeNextModal();
    w.popmnusettings->trigger();
    EXPECT_EQ(reloads, 0);

    w.ShowPage(TabCard);
    closeNextModal([](QDialog *dialog) {
        auto *box = dialog->findChild<QCheckBox *>("CheckBox1");
        ASSERT_NE(box, nullptr);
        // The click at x = 5 lands on the tick box's indicator and not on its caption.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    });
    w.popmnusettings->trigger();
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(configText().contains("OPENPRIMARYFUNC=0"));
}

TEST_F(MainWindowTest, TheCloseRequestEndsTheProgramEvenBeforeTheWindowShows)
{
    TfrmMainClient w;
    // The close request is posted before any show(); the program must still end once, and the
    // window stays hidden.
    QCoreApplication::postEvent(&w, new QEvent(kCloseRequestEvent));
    ASSERT_TRUE(waitUntil([&] { return terminated == 1; }));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, ExceptionsReachingTheLoopAreLoggedOnceTheWindowExists)
{
    QDir().mkpath(LogFolderPath());
    // The folder is created and logging switched on before the window exists, so the handler has
    // somewhere to write.
    PrintLog = 1;
    {
        TfrmMainClient w;
        // The window is destroyed at the end of this block, before the log file is read.
        HandleApplicationException(QStringLiteral("磁盘已满"));
    }
    QFile log(LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(
        text.contains("Except:" + quillet::platform::toCodePage936(QStringLiteral("磁盘已满"))));
    EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(MainWindowTest, TheCloseRequestArrivesWhileAModalDialogIsOpen)
{
    TfrmMainClient w;
    int seenInDialog = -1;
    // The close request is posted from inside the dialog's callback. The program ends while the
    // dialog's own loop is running, before popmnu_aboutClick returns.
    closeNextModal([&](QDialog *) {
        QCoreApplication::postEvent(&w, new QEvent(kCloseRequestEvent));
        waitUntil([&] { return terminated == 1; });
        seenInDialog = terminated;
    });
    w.popmnu_aboutClick();
    EXPECT_EQ(seenInDialog, 1);
}
