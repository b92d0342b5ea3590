/*
 * Exercises the card document (TECard) directly, without the editor around it: where its sides are
 * placed, how sides are hosted as windows on a panel, when sides may be deleted, and how a card
 * built with Kind 1 stays read-only. It also checks how side-size changes and layout events
 * spread, how picture bytes are counted, which validation codes SaveToXml returns, and what
 * CloneDetached copies. Items are created by handing a std::make_unique object to
 * TCardSide::AddItem, which returns the raw pointer the test then adjusts.
 */
#include "CardTestUtil.h"
#include "card/uCarImage.h"
#include "card/uCardText.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

using cardtest::gbk;

namespace
{

// Kind is set before the bytes are loaded, and the payload is `bytes` copies of 'x', so the
// picture's stored size (GetDataSize, GetImageBytes) equals exactly the number passed in.
TCarImage *addPicture(TCardSide *side, int kind, qsizetype bytes)
{
    auto *p = side->AddItem(std::make_unique<TCarImage>());
    p->Kind = kind;
    p->LoadPicture(QByteArray(bytes, 'x'), false);
    return p;
}

// The text is passed through cardtest::gbk before SetText, so the item holds code-page bytes and
// comparisons such as GetText between copies compare those bytes.
TCardText *addText(TCardSide *side, int kind, const QString &text)
{
    auto *t = side->AddItem(std::make_unique<TCardText>());
    t->Kind = kind;
    t->SetText(gbk(text));
    return t;
}

} // namespace

// With the 412 x 254 px side window seen in the hosted test, the second side sits 264 px down (254
// + 10) or 422 px across (412 + 10). Adding sides also makes the last one current.
TEST(CardDocument, SidesArePlacedBelowOrBesideTheLastWindow)
{
    TECard vertical(nullptr, 0), horizontal(nullptr, 0);
    horizontal.HorizontalLayout = true;
    cardtest::addSides(vertical, 2);
    cardtest::addSides(horizontal, 2);
    EXPECT_EQ(vertical.Sides[0]->Top(), 0);
    EXPECT_EQ(vertical.Sides[1]->Top(), 264);
    EXPECT_EQ(vertical.Sides[1]->Left(), 0);
    EXPECT_EQ(horizontal.Sides[1]->Left(), 422);
    EXPECT_EQ(vertical.CurrentSide, vertical.Sides[1]);
}

// Widths and heights of +1e30 and -1e30 px, with an empty side between them, must not overflow the
// placement sums. Each bound allows for up to three earlier sides, each of at most kMaxPx with a
// 10 px gap.
TEST(CardDocument, SideSizesFarPastTheIntRangeStayBounded)
{
    for (const bool horizontal : {false, true}) {
        for (const char *size : {"1e30", "-1e30"}) {
            SCOPED_TRACE(std::string(size) + (horizontal ? " beside" : " below"));
            QWidget panel;
            TECard card(nullptr, 0);
            card.SetHostPanel(&panel);
            const QString side =
                QStringLiteral("<S><P><w>%1</w><h>%1</h></P></S>").arg(QLatin1String(size));
            // The second argument picks side-by-side placement when true and stacked placement
            // when false, matching the loop variable.
            card.LoadFromXml("<C>" + side + "<S></S>" + side + side + "</C>", horizontal);
            ASSERT_EQ(card.Sides.size(), 4);
            for (const TCardSide *s : card.Sides) {
                EXPECT_LE(std::abs(s->Left()), 3 * (TCardControl::kMaxPx + 10));
                EXPECT_LE(std::abs(s->Top()), 3 * (TCardControl::kMaxPx + 10));
                EXPECT_LE(std::abs(s->Height()), TCardControl::kMaxPx + 10);
            }
        }
    }
}

// The panel grows to hold both windows: 264 + 254 = 518 px high. Clearing the host panel destroys
// the side windows, so Window() goes back to null.
TEST(CardDocument, HostedSidesAreWindowsOnTheHostPanel)
{
    QWidget panel;
    TECard card(nullptr, 0);
    card.SetHostPanel(&panel);
    cardtest::addSides(card, 2);
    QWidget *back = card.Sides[1]->Window();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->parentWidget(), &panel);
    EXPECT_EQ(back->geometry(), QRect(0, 264, 412, 254));
    EXPECT_EQ(panel.size(), QSize(412, 518));
    card.SetHostPanel(nullptr);
    EXPECT_EQ(card.Sides[1]->Window(), nullptr);
}

// DeleteSide refuses to remove the only side. When a side that holds the selection is removed, the
// selection is emptied and the current side falls back to the front. CountKindOnSide takes the
// 1-based side number, so side 2 is Sides[1].
TEST(CardDocument, TheLastSideIsNeverDeleted)
{
    TECard card(nullptr, 0);
    cardtest::addSides(card, 1);
    card.DeleteSide(0);
    EXPECT_EQ(card.GetSideCount(), 1);
    cardtest::addSides(card, 1);
    auto *t = addText(card.Sides[1], 101, "x");
    card.Sides[1]->SelectItem(t);
    card.DeleteSide(1);
    EXPECT_EQ(card.GetSideCount(), 1);
    EXPECT_TRUE(card.Selection.isEmpty());
    EXPECT_EQ(card.CurrentSide, card.Sides[0]);
    EXPECT_EQ(card.CountKindOnSide(2, 101), 0);
}

// A card constructed with 1 as its second argument stays read-only whatever SetReadOnly is given.
// It ignores SetHostPanel, so its sides never get windows, and SelectSide leaves CurrentSide null.
TEST(CardDocument, DetachedCardsStayReadOnlyAndIgnoreHosting)
{
    QWidget panel;
    TECard card(nullptr, 1);
    EXPECT_TRUE(card.ReadOnly);
    card.SetReadOnly(false);
    EXPECT_TRUE(card.ReadOnly);
    card.SetHostPanel(&panel);
    EXPECT_EQ(card.HostPanel, nullptr);
    cardtest::addSides(card, 1);
    card.SelectSide(card.Sides[0]);
    EXPECT_EQ(card.CurrentSide, nullptr);
    EXPECT_EQ(card.Sides[0]->Window(), nullptr);
}

// A width change is copied to every side, yet OnLayout sees code 1 exactly once, not once per
// side.
TEST(CardDocument, SideSizeChangesReachEverySideAndFireLayout)
{
    TECard card(nullptr, 0);
    cardtest::addSides(card, 2);
    int layout = 0;
    card.OnLayout = [&](QObject *, int code) { layout += code == 1; };
    card.SetSideWidthMm(85.6);
    EXPECT_DOUBLE_EQ(card.Sides[1]->WidthMm, 85.6);
    EXPECT_EQ(layout, 1);
}

// Kinds 202, 203 and 204 add up to 100 + 1000 + 10 = 1110. The 5000 bytes of kind 205 are left
// out.
TEST(CardDocument, ImageBytesCountLogosBackgroundsAndPicturesButNotPortraits)
{
    TECard card(nullptr, 1);
    cardtest::addSides(card, 2);
    addPicture(card.Sides[0], 202, 100);
    addPicture(card.Sides[0], 203, 1000);
    addPicture(card.Sides[1], 204, 10);
    addPicture(card.Sides[1], 205, 5000);
    EXPECT_EQ(card.GetImageBytes(), 1110);
}

// Code 0 means XML was written; any other code leaves the returned string empty. In strict mode,
// code 104 is returned unless a kind 179 or 133 item exists on some side; a kind 181 item does not
// satisfy it. Code 100 is returned when the front has no items and 101 when the name is blank. The
// picture limit is 204800 bytes: 203800 + 1000 passes and 204801 gives -201. That limit is
// reported even when the front is empty, so it is checked before the empty-front rule.
TEST(CardDocument, SaveToXmlValidatesTheCard)
{
    struct Case {
        const char *what;
        std::function<void(TECard &)> build;
        bool strict;
        int code;
    } cases[] = {
        {"name only", [](TECard &c) { addText(c.Sides[0], 101, "张三"); }, false, 0},
        {"name only, strict", [](TECard &c) { addText(c.Sides[0], 101, "张三"); }, true, 104},
        {"name and telephone, strict",
         [](TECard &c) {
             addText(c.Sides[0], 101, "张三");
             addText(c.Sides[0], 181, "010");
         },
         true, 104},
        {"name and mobile on the back, strict",
         [](TECard &c) {
             addText(c.Sides[0], 101, "张三");
             addText(c.Sides[1], 179, "138");
         },
         true, 0},
        {"blank name with e-mail",
         [](TECard &c) {
             addText(c.Sides[0], 101, " ");
             addText(c.Sides[0], 133, "a@b");
         },
         false, 101},
        {"no items", [](TECard &) {}, false, 100},
        {"front empty, back filled", [](TECard &c) { addText(c.Sides[1], 101, "张三"); }, false,
         100},
        {"pictures of exactly 200 KB",
         [](TECard &c) {
             addText(c.Sides[0], 101, "张三");
             addPicture(c.Sides[0], 202, 204800 - 1000);
             addPicture(c.Sides[1], 204, 1000);
         },
         false, 0},
        {"one byte more",
         [](TECard &c) {
             addText(c.Sides[0], 101, "张三");
             addPicture(c.Sides[0], 203, 204801);
         },
         false, -201},
        {"one byte more, nothing else", [](TECard &c) { addPicture(c.Sides[1], 204, 204801); },
         false, -201},
    };
    // Each case builds a fresh two-sided card of Kind 1, so no state carries over between cases.
    for (const Case &c : cases) {
        TECard card(nullptr, 1);
        cardtest::addSides(card, 2);
        c.build(card);
        const QString xml = card.SaveToXml(c.strict);
        EXPECT_EQ(card.ErrorCode, c.code) << c.what;
        EXPECT_EQ(xml.isEmpty(), c.code != 0) << c.what;
    }
}

// The source card has Kind 0, but the copy reports Kind 1, the detached read-only kind. Side
// numbers, colours, text, font size, position, item Id and picture bytes all carry over.
TEST(CardDocument, CloneDetachedCopiesEverySideAndItem)
{
    TECard card(nullptr, 0);
    cardtest::addSides(card, 2);
    card.Sides[1]->BackColor = 0x123456;
    TCardText *t = addText(card.Sides[0], 101, "张三");
    t->SetFontSize(14);
    t->SetXMm(30);
    addPicture(card.Sides[1], 202, 50);
    auto copy = card.CloneDetached();
    ASSERT_EQ(copy->GetSideCount(), 2);
    EXPECT_EQ(copy->Kind, 1);
    EXPECT_EQ(copy->Sides[1]->BackColor, 0x123456);
    EXPECT_EQ(copy->Sides[1]->SideNo, 2);
    auto *ct = dynamic_cast<TCardText *>(copy->Sides[0]->Items[0]);
    ASSERT_NE(ct, nullptr);
    EXPECT_EQ(ct->GetText(), t->GetText());
    EXPECT_EQ(ct->FontSize, 14);
    EXPECT_DOUBLE_EQ(ct->XMm, 30);
    EXPECT_EQ(ct->Id, t->Id);
    auto *ci = dynamic_cast<TCarImage *>(copy->Sides[1]->Items[0]);
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(ci->GetDataSize(), 50);
}

// Selected items on both sides are removed, each through the side that owns it, and the unselected
// "b" survives. Card and sides share one lambda, so their notifications land in a single list in
// firing order.
TEST(CardDocument, DeletingTheSelectionFreesEachItemThroughItsSide)
{
    TECard card(nullptr, 0);
    cardtest::addSides(card, 2);
    auto *a = addText(card.Sides[0], 101, "a");
    addText(card.Sides[0], 102, "b");
    auto *c = addText(card.Sides[1], 103, "c");
    card.Sides[0]->SelectItem(a);
    card.Sides[1]->SelectItem(c);
    QList<int> codes;
    card.OnChange = [&](QObject *, int code) { codes << code; };
    card.Sides[0]->OnChange = card.OnChange;
    card.Sides[1]->OnChange = card.OnChange;
    card.DeleteSelectedItems();
    EXPECT_TRUE(card.Selection.isEmpty());
    EXPECT_EQ(card.Sides[0]->GetItemCount(), 1);
    EXPECT_EQ(card.Sides[1]->GetItemCount(), 0);
    EXPECT_EQ(codes, QList<int>({2, 3, 3}));
}

// The window shows the side buffer at its full 412 x 254 px. The interior takes BackColor, so
// 0x00FF00 reads back as pure green, while the corner pixel carries the blue border drawn around
// the current side.
TEST(CardDocument, HostedSideWindowShowsTheSideBuffer)
{
    QWidget panel;
    panel.resize(500, 600);
    TECard card(nullptr, 0);
    card.SetHostPanel(&panel);
    cardtest::addSides(card, 1);
    card.Sides[0]->BackColor = 0x00FF00; // green
    QWidget *view = card.Sides[0]->Window();
    ASSERT_NE(view, nullptr);
    const QImage shot = view->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(412, 254));
    EXPECT_EQ(shot.pixelColor(100, 100), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::blue)); // the current side's border
}
