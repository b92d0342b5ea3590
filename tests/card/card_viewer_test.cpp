/*
 * Tests the read-only card viewer. It covers how the viewer builds and lays out side windows from
 * a card's XML, how the zoom maps to a resolution and window sizes, how clicks, right clicks,
 * hovering and the wheel act on items, and how the front side is saved as a JPEG. Item links are
 * checked twice: ItemLinkUrl alone against a table of texts, and again through clicks whose opened
 * URLs are recorded by the scripted services. twoSidedCard builds a card in a TECard and hands its
 * XML to each viewer. ServerUrlScope sets the global server URL the map links use and puts it back
 * when the test's scope ends.
 */
#include "../common/ScriptedServices.h"
#include "../common/TestEnv.h"
#include "CardTestUtil.h"
#include "card/uCarImage.h"
#include "card/uCardLinks.h"
#include "card/uCardText.h"
#include "card/ufmViewCard.h"
#include "common/Screenshots.h"
#include "common/UiWait.h"
#include "core/udm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using cardtest::gbk;

namespace
{

// Adds a text item that fits its box to the text, setting the position fields directly. The size
// defaults to 9 points.
TCardText *text(TCardSide *side, int kind, const QString &value, double x, double y, int size = 9)
{
    auto *t = side->AddItem(std::make_unique<TCardText>());
    t->Kind = kind;
    t->SetText(gbk(value));
    t->SetFontSize(size);
    t->XMm = x;
    t->YMm = y;
    t->FitToText = true;
    return t;
}

// A two-sided card: a Chinese front with a name, an e-mail, a web site and an address, and an
// English back with a telephone, a fax and a logo.
QString twoSidedCard(int frontColor = 0xFFFFFF, int backColor = 0xFFFFFF)
{
    TECard card(nullptr, 1);
    cardtest::addSides(card, 2);
    TCardSide *front = card.Sides[0];
    TCardSide *back = card.Sides[1];
    front->BackColor = frontColor;
    back->BackColor = backColor;
    text(front, 102, QStringLiteral("北京市启明星辰科技有限公司"), 8, 5, 10);
    text(front, 101, QStringLiteral("张三"), 8, 16, 16);
    text(front, 104, QStringLiteral("产品经理"), 30, 19, 9);
    text(front, 133, QStringLiteral("zhang.san@example.com"), 8, 32);
    text(front, 135, QStringLiteral("www.example.com"), 8, 38);
    text(front, 131, QStringLiteral("北京市海淀区中关村大街1号"), 8, 44);
    text(back, 101, QStringLiteral("Zhang San"), 8, 8, 14);
    text(back, 181, QStringLiteral("010 6123 4567"), 8, 30);
    text(back, 182, QStringLiteral("010-6123-4568"), 8, 37);
    auto *logo = back->AddItem(std::make_unique<TCarImage>());
    logo->LoadPicture(cardtest::pictureBytes(40, 40, "PNG", QColor(0x20, 0x8D, 0x15)), false);
    logo->XMm = 65;
    logo->YMm = 6;
    logo->WidthMm = 16;
    logo->HeightMm = 16;
    // The card exists only inside this function; the tests use its XML, and an empty string would
    // mean the save failed.
    const QString xml = card.SaveToXml(false);
    EXPECT_FALSE(xml.isEmpty());
    return xml;
}

// The viewer's shown card, its sides drawn once so that text items have their measured size.
struct ShownViewer {
    TfmViewCard viewer;
    // Painting every side after showing gives the text items their measured sizes, which the click
    // points from inside() depend on.
    ShownViewer(const QString &xml, QSize size = {500, 640})
    {
        viewer.resize(size);
        viewer.ShowCard(xml, false);
        viewer.show();
        for (TCardSide *s : viewer.Card()->Sides)
            s->RenderBuffer();
    }
    TCardSide *side(int i) const { return viewer.Card()->Sides[i]; }
    TCardItem *item(int sideIndex, int kind) const
    {
        for (TCardItem *it : side(sideIndex)->Items)
            if (it->Kind == kind)
                return it;
        return nullptr;
    }
    // A point 3 px inside the item's top-left corner, in the side window's pixels.
    QPoint inside(const TCardItem *it) const { return QPoint(it->Left() + 3, it->Top() + 3); }
    QWidget *view(int i) const { return side(i)->Window(); }
};

class ServerUrlScope
{
  public:
    // Saves the global ServerUrl on construction and restores it in the destructor, so a changed
    // server does not carry over into later tests.
    explicit ServerUrlScope(const QByteArray &url) : saved_(ServerUrl) { ServerUrl = url; }
    ~ServerUrlScope() { ServerUrl = saved_; }

  private:
    QByteArray saved_;
};

// Counts the panel's direct child widgets that are not hidden. Windows of replaced sides may live
// on until deferred deletion, so only visible ones are counted.
int visibleSideWindows(const QWidget *panel)
{
    int n = 0;
    for (const QWidget *w : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        n += !w->isHidden();
    return n;
}

} // namespace

TEST(CardLinks, ItemTextsBecomeSafeLinks)
{
    const QByteArray server = "https://cards.example.com:8443/qu/";
    struct Case {
        int kind;
        const char *text;
        // Each case gives a kind, an item text and the fully encoded link expected. An empty link
        // means the URL must also be invalid.
        const char *link; // empty: nothing is opened
    } cases[] = {
        {133, "zhang@example.com", "mailto:zhang@example.com"},
        // A mail address cannot bring its own headers.
        {133, "a@b.com?cc=x@y.com&subject=hi", "mailto:a@b.com%3Fcc=x@y.com&subject=hi"},
        {181, " 010 6123 4567 ", "tel:010%206123%204567"},
        {182, "010-6123#4568", "fax:010-6123%234568"},
        {135, "www.example.com", "http://www.example.com"},
        {135, "example.com:8080/a b", "http://example.com:8080/a%20b"},
        {135, "HTTPS://example.com/x", "https://example.com/x"},
        {135, "javascript:alert(1)", ""},
        {135, "file:///etc/passwd", ""},
        {135, "ftp://example.com", ""},
        {135, "", ""},
        {131, "中关村 1号&x=1",
         "https://cards.example.com:8443/showMap4PC.html?address="
         "%E4%B8%AD%E5%85%B3%E6%9D%91%201%E5%8F%B7%26x%3D1"},
        {101, "张三", ""},
        {179, "13800138000", ""},
        {133, "", ""},
    };
    // Kind 133 gives mailto, with the question mark encoded so no headers can be added. Kind 181
    // gives tel with outer blanks trimmed, and 182 gives fax. Kind 135 gives a web link, adds http
    // when no scheme is given and accepts only http or https. Kind 131 gives a map page on the
    // server's host with the address percent-encoded. Other kinds and empty texts give no link.
    for (const Case &c : cases) {
        const QUrl url = ItemLinkUrl(c.kind, QString::fromUtf8(c.text), server);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.link))
            << c.kind << " " << c.text;
        EXPECT_EQ(url.isValid(), *c.link != '\0') << c.text;
    }
    // The web host keeps the scheme, host and port and drops the path. Text that is not a URL
    // gives an empty host.
    EXPECT_EQ(ServiceWebHost("http://127.0.0.1:8090/qu/"), QStringLiteral("http://127.0.0.1:8090"));
    EXPECT_TRUE(ServiceWebHost("not a url").isEmpty());
    // Without a server URL, an address has no map link.
    EXPECT_FALSE(ItemLinkUrl(131, QStringLiteral("北京"), QByteArray()).isValid());
}

TEST(CardViewer, ZoomIsTruncatedResolution)
{
    TfmViewCard viewer;
    EXPECT_EQ(viewer.Zoom, 115);
    // Setting a zoom before any card is shown still leaves 115, since 1.2 × 96 = 115.2 is
    // truncated.
    viewer.SetZoom(1.2);
    EXPECT_EQ(viewer.Zoom, 115);
    viewer.ShowCard(twoSidedCard(), false);
    // Shown sides take the viewer's zoom as their resolution.
    EXPECT_EQ(viewer.Card()->Sides[0]->Dpi, 115);
    EXPECT_EQ(viewer.Card()->Sides[0]->Window()->size(), QSize(412, 254));
    viewer.SetZoom(1.0);
    // 1.0 × 96 = 96, and windows already shown are resized at once.
    EXPECT_EQ(viewer.Zoom, 96);
    // 91 x 56 mm (the face and its shadow strip) at 96 dots per inch.
    EXPECT_EQ(viewer.Card()->Sides[0]->Window()->size(), QSize(344, 212));
    EXPECT_EQ(viewer.Card()->Sides[1]->Dpi, 96);
    // The sides stay one below the other, 10 px apart, and the host panel fits them, also when
    // they grow.
    EXPECT_EQ(viewer.Card()->Sides[1]->Window()->pos(), QPoint(0, 212 + 10));
    EXPECT_EQ(viewer.Panel1->size(), QSize(344, 212 + 10 + 212));
    viewer.SetZoom(1.5);
    // 1.5 × 96 = 144, so 91 and 56 mm become 516 and 317 px.
    EXPECT_EQ(viewer.Zoom, 144);
    EXPECT_EQ(viewer.Card()->Sides[0]->Window()->pos(), QPoint(0, 0));
    EXPECT_EQ(viewer.Panel1->size(), QSize(516, 317 + 10 + 317));
}

TEST(CardViewer, ShowsTheCardReadOnlyAndCentred)
{
    ShownViewer v(twoSidedCard(), {600, 700});
    TECard *card = v.viewer.Card();
    ASSERT_EQ(card->GetSideCount(), 2);
    EXPECT_TRUE(card->ReadOnly);
    EXPECT_TRUE(card->Sides[1]->ReadOnly);
    // Two sides one below the other, 10 px apart: the host panel holds both.
    EXPECT_EQ(v.viewer.Panel1->size(), QSize(412, 254 + 10 + 254));
    const QWidget *box = v.viewer.ScrollBox1;
    // The panel is centred in the scroll box; 518 is 254 + 10 + 254.
    EXPECT_EQ(v.viewer.Panel1->pos(), QPoint((box->width() - 412) / 2, (box->height() - 518) / 2));

    // Narrower and lower than the card: 5 px from the edges, and the rest can be scrolled to.
    v.viewer.resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(v.viewer.Panel1->pos(), QPoint(5, 5));
    EXPECT_EQ(v.viewer.ScrollBox1->horizontalScrollBar()->value(), 0);
    EXPECT_GT(v.viewer.ScrollBox1->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(v.viewer.ScrollBox1->verticalScrollBar()->maximum(), 0);
}

TEST(CardViewer, ShowingAgainOrClearingLeavesNoOldSides)
{
    TfmViewCard viewer;
    viewer.ShowCard(twoSidedCard(), false);
    // A QPointer turns null once its widget is deleted, which shows the old window was freed and
    // not just hidden.
    QPointer<QWidget> oldBack = viewer.Card()->Sides[1]->Window();
    TECard one(nullptr, 1);
    cardtest::addSides(one, 1);
    text(one.Sides[0], 101, QStringLiteral("李四"), 5, 5);
    viewer.ShowCard(one.SaveToXml(false), false);
    EXPECT_EQ(viewer.Card()->GetSideCount(), 1);
    EXPECT_EQ(visibleSideWindows(viewer.Panel1), 1);
    // Old side windows are deleted later, so deferred deletions are flushed before checking the
    // pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldBack.isNull());

    // After clearing there is no card, and no side window is left visible.
    viewer.ClearCard();
    EXPECT_EQ(viewer.Card(), nullptr);
    EXPECT_EQ(visibleSideWindows(viewer.Panel1), 0);
    viewer.ClearCard(); // nothing shown: nothing happens
    // With no card there is no front side to save, so saving fails.
    EXPECT_FALSE(viewer.SaveFrontSideJpeg(QDir::temp().filePath(QStringLiteral("none.jpg"))));
}

TEST(CardViewer, ClicksOpenTheItemsLinksThroughTheOpener)
{
    // Records the URLs the viewer asks to open instead of opening them.
    quillet::test::ScriptedServices services;
    // The map link takes its host from this server URL.
    ServerUrlScope server("http://127.0.0.1:8090/qu/");
    ShownViewer v(twoSidedCard());
    const auto click = [&](int side, int kind) {
        QTest::mouseClick(v.view(side), Qt::LeftButton, {}, v.inside(v.item(side, kind)));
    };
    click(0, 133);
    click(0, 131);
    click(1, 181);
    click(1, 182);
    click(0, 101);                                                // a name leads nowhere
    // 400, 240 px lies inside the front face but below and to the right of every item twoSidedCard
    // places there.
    QTest::mouseClick(v.view(0), Qt::LeftButton, {}, {400, 240}); // nor does empty area
    click(1, 202);                                                // nor a logo
    std::vector<QString> opened;
    for (const QUrl &u : services.urls.opened)
        opened.push_back(u.toString(QUrl::FullyEncoded));
    // Only the four linked texts open something, in click order. The fax number keeps the hyphens
    // it was given.
    EXPECT_EQ(opened, (std::vector<QString>{
                          QStringLiteral("mailto:zhang.san@example.com"),
                          QStringLiteral("http://127.0.0.1:8090/showMap4PC.html?address=") +
                              QString::fromLatin1(QUrl::toPercentEncoding(
                                  QStringLiteral("北京市海淀区中关村大街1号"))),
                          QStringLiteral("tel:010%206123%204567"),
                          QStringLiteral("fax:010-6123-4568"),
                      }));
    // The click selects the item under the pointer alone, also on a read-only card.
    ASSERT_EQ(v.viewer.Card()->Selection.size(), 1);
    // The last click was on the logo, so the logo alone is selected.
    EXPECT_EQ(v.viewer.Card()->Selection[0]->Kind, 202);
}

TEST(CardViewer, RightClickOnATextOffersToCopyIt)
{
    ShownViewer v(twoSidedCard());
    // A picture offers no copy entry, so no menu appears.
    QTest::mouseClick(v.view(1), Qt::RightButton, {}, v.inside(v.item(1, 202)));
    EXPECT_FALSE(v.viewer.PopupMenu1->isVisible()); // not on a picture

    QTest::mouseClick(v.view(0), Qt::RightButton, {}, v.inside(v.item(0, 131)));
    ASSERT_TRUE(v.viewer.PopupMenu1->isVisible());
    EXPECT_EQ(v.viewer.popmnu_copytext->text(), QStringLiteral("复制文本"));
    // Triggering the action copies the address as shown, not encoded, to the clipboard.
    v.viewer.popmnu_copytext->trigger();
    v.viewer.PopupMenu1->hide();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("北京市海淀区中关村大街1号"));

    // The card is replaced while the menu is open: copying then does nothing.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(v.view(0), Qt::RightButton, {}, v.inside(v.item(0, 101)));
    // Clearing removes the card whose item the menu was opened on, so the copy action must leave
    // the clipboard alone.
    v.viewer.ClearCard();
    v.viewer.popmnu_copytext->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST(CardViewer, HandCursorOverTexts)
{
    ShownViewer v(twoSidedCard());
    TCardSide *front = v.side(0);
    // MouseMove is called on the side directly, with pixel coordinates inside the name item.
    front->MouseMove(Qt::NoButton, {}, v.inside(v.item(0, 101)).x(), v.inside(v.item(0, 101)).y());
    EXPECT_EQ(v.view(0)->cursor().shape(), Qt::PointingHandCursor);
    // Over an empty part of the face, the cursor turns back into the arrow.
    front->MouseMove(Qt::NoButton, {}, 400, 240);
    EXPECT_EQ(v.view(0)->cursor().shape(), Qt::ArrowCursor);
}

TEST(CardViewer, WheelScrollsOneLineAndTakesTheFocus)
{
    // A viewer 300 px high cannot show both sides, so the vertical bar can scroll more than one
    // step.
    ShownViewer v(twoSidedCard(), {460, 300});
    QApplication::processEvents();
    QScrollBar *bar = v.viewer.ScrollBox1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), bar->singleStep());
    const auto wheel = [&](int delta) {
        // Sent where the side's unhandled wheel ends up: synthetic wheel events do not travel
        // up to the parents by themselves.
        QWidget *target = v.viewer.ScrollBox1->viewport();
        const QPointF pos(10, 10);
        QWheelEvent e(pos, target->mapToGlobal(pos), {}, {0, delta}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    wheel(-240); // two notches at once still make one line
    // The bar moves down by exactly one single step for the negative delta.
    EXPECT_EQ(bar->value(), bar->singleStep());
    EXPECT_TRUE(v.viewer.ScrollBox1->hasFocus());
    // A positive delta scrolls one line back up, to 0.
    wheel(120);
    EXPECT_EQ(bar->value(), 0);
}

class CardViewerFiles : public quillet::test::QuilletTest
{
};

TEST_F(CardViewerFiles, FrontSideJpegIsTheFirstSide)
{
    TfmViewCard viewer;
    // Colours are stored low byte first, so 0x0000FF gives a red front and 0xFF0000 a blue back.
    viewer.ShowCard(twoSidedCard(0x0000FF, 0xFF0000), false); // red front, blue back
    const QString path = QDir(env().temp()).filePath(QStringLiteral("front.jpg"));
    ASSERT_TRUE(viewer.SaveFrontSideJpeg(path));
    const QImage saved(path, "JPEG");
    ASSERT_EQ(saved.size(), QSize(412, 254));
    // 200, 240 px is well inside the front face. A clearly red pixel there, with room for JPEG
    // error, shows the first side was saved.
    const QColor inside = saved.pixelColor(200, 250 - 10);
    EXPECT_GT(inside.red(), 200);
    EXPECT_LT(inside.blue(), 60);
    // A folder that does not exist: reported, not taken for a saved file.
    EXPECT_FALSE(viewer.SaveFrontSideJpeg(QDir(env().temp()).filePath(QStringLiteral("no/x.jpg"))));
}

// Saves what a user sees for a look by eye:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
//     tests/with_window_manager.sh openbox build/test/tests/card_tests
//     --gtest_filter='CardViewer.ScreenshotForALook'
TEST(CardViewer, ScreenshotForALook)
{
    // Skips the test unless a screenshot folder is set up.
    QUILLET_SKIP_WITHOUT_SCREENSHOTS();
    const QString folder = quillet::test::screenshotFolder();
    TfmViewCard viewer;
    viewer.resize(520, 620);
    viewer.SetZoom(1.2);
    viewer.ShowCard(twoSidedCard(), false);
    viewer.show();
    // Waits until the window is exposed and then another 200 ms, so its content is painted before
    // the grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer, quillet::test::kEventWaitMs));
    QTest::qWait(200);
    ASSERT_TRUE(viewer.grab().save(QDir(folder).filePath("viewer.png")));
}
