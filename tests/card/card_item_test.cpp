/*
 * Checks behaviour that card items share, using TCardText: new identities and the default size,
 * hit tests on the eight handles, and moves and resizes that keep an item within its side. addText
 * places an item on a side through the pixel setters. Hosted cards (Kind 0) clamp millimetre
 * positions to the side, while detached cards (Kind 1) do not.
 */
#include "CardTestUtil.h"
#include "card/uCardText.h"

#include <gtest/gtest.h>

namespace
{

TCardText *addText(TCardSide *side, int leftPx, int topPx, int widthPx, int heightPx)
{
    auto *t = side->AddItem(std::make_unique<TCardText>());
    t->SetLeftPx(leftPx);
    t->SetTopPx(topPx);
    t->SetWidthPx(widthPx);
    t->SetHeightPx(heightPx);
    return t;
}

} // namespace

TEST(CardItem, NewItemsHaveDistinctBracedIdentitiesAndDefaultSize)
{
    TCardText a, b;
    EXPECT_NE(a.Id, b.Id);
    // The identity is 36 characters in upper case inside braces, 38 in all.
    ASSERT_EQ(a.Id.size(), 38);
    EXPECT_EQ(a.Id.front(), '{');
    EXPECT_EQ(a.Id.back(), '}');
    EXPECT_EQ(a.Id, a.Id.toUpper());
    EXPECT_EQ(a.WidthPx, 100);
    EXPECT_EQ(a.HeightPx, 45);
    // 100 x 45 px at 115 dpi is 22.09 x 9.94 mm.
    EXPECT_NEAR(a.WidthMm, 22.09, 0.005);
    EXPECT_NEAR(a.HeightMm, 9.94, 0.005);
}

TEST(CardItem, HitTestFindsHandlesWithinTwoPixelsAndTheBodyEdgesIncluded)
{
    TECard card(nullptr, 1);
    cardtest::addSides(card, 1);
    TCardText *t = addText(card.Sides[0], 20, 20, 100, 40);
    t->UpdateHandleRect(); // handles at 22..118 x 22..58
    // Handle 1 is the top-left one and handle 8 the bottom-right one, and a point counts for a
    // handle when it is within 2 px of it.
    EXPECT_EQ(t->HitTest(24, 24), 1);
    EXPECT_EQ(t->HitTest(25, 22), 0); // 3 px from handle 1, inside the body
    EXPECT_EQ(t->HitTest(118, 58), 8);
    EXPECT_EQ(t->HitTest(70, 40), 0);
    EXPECT_EQ(t->HitTest(120, 30), 0); // right edge counts
    // The body spans 20 to 120 inclusive, so 121 misses and HitResult keeps the -1.
    EXPECT_EQ(t->HitTest(121, 30), -1);
    EXPECT_EQ(t->HitResult, -1);

    TCardText *tiny = addText(card.Sides[0], 200, 100, 5, 5);
    tiny->UpdateHandleRect(); // all handles within reach: the lowest number wins
    EXPECT_EQ(tiny->HitTest(202, 102), 1);
}

TEST(CardItem, MovesAndResizesStayInsideTheSide)
{
    TECard card(nullptr, 1);
    cardtest::addSides(card, 1); // 407 x 249 px
    TCardText *t = addText(card.Sides[0], 20, 20, 100, 40);
    // Moves are clamped so the item stays inside the side: the left edge stops at 0, the right
    // edge at 407 and the bottom at 249.
    t->MoveByX(-50);
    EXPECT_EQ(t->LeftPx, 0);
    t->MoveByX(1000);
    EXPECT_EQ(t->LeftPx + t->WidthPx, 407);
    t->MoveByY(1000);
    EXPECT_EQ(t->TopPx + t->HeightPx, 249);

    int changes = 0, moves = 0;
    // Only change code 4 is counted, next to every OnMove call.
    t->OnChange = [&](QObject *, int code) { changes += code == 4; };
    t->OnMove = [&](TCardItem *) { ++moves; };
    t->SetLeftPx(0);
    t->ResizeByWidth(-100); // would be 0: kept
    EXPECT_EQ(t->WidthPx, 100);
    // From left 0 the item can grow only to the side's full width.
    t->ResizeByWidth(1000);
    EXPECT_EQ(t->WidthPx, 407);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(moves, 2);
}

TEST(CardItem, HostedCardsClampMillimetreSettersDetachedCardsDoNot)
{
    TECard hosted(nullptr, 0), detached(nullptr, 1);
    for (TECard *card : {&hosted, &detached}) {
        cardtest::addSides(*card, 1);
        auto *t = card->Sides[0]->AddItem(std::make_unique<TCardText>());
        t->SetWidthMm(20);
        // On the hosted card a 20 mm item can start no further right than 90 - 20 = 70 mm and no
        // further left than 0.
        t->SetXMm(80);
        EXPECT_DOUBLE_EQ(t->XMm, card->Kind == 0 ? 70.0 : 80.0);
        t->SetXMm(-5);
        EXPECT_DOUBLE_EQ(t->XMm, card->Kind == 0 ? 0.0 : -5.0);
    }
    // An item at least as wide as its side goes to the left edge whatever x was asked for.
    auto *wide = hosted.Sides[0]->AddItem(std::make_unique<TCardText>());
    wide->SetWidthPx(407);
    wide->SetXMm(30);
    EXPECT_EQ(wide->LeftPx, 0);
    EXPECT_DOUBLE_EQ(wide->XMm, 0.0);
}
