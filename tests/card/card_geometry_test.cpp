/*
 * Checks how card items convert between millimetres and pixels at 115 dpi: stored pixel values
 * ignore millimetre changes worth less than two pixels, and the Sync* calls recompute them from
 * the millimetres.
 */
#include "card/uCardControl.h"
#include "card/uCardSide.h"

#include <gtest/gtest.h>

TEST(CardGeometry, PixelsFollowMillimetresOnlyWhenTheyMoveByTwoOrMore)
{
    TCardControl c;
    c.SetXMm(2.3); // 10.41 px
    EXPECT_EQ(c.LeftPx, 10);
    c.SetXMm(2.4); // 10.87 -> 11, one away: kept
    EXPECT_EQ(c.LeftPx, 10);
    EXPECT_EQ(c.Left(), 10);
    EXPECT_DOUBLE_EQ(c.XMm, 2.4);
    c.SetXMm(2.7); // 12.22 -> 12
    EXPECT_EQ(c.LeftPx, 12);
    EXPECT_EQ(c.SyncLeftPx(), 12);
}

TEST(CardGeometry, PixelSettersDeriveUnroundedMillimetres)
{
    TCardControl c;
    c.SetLeftPx(10);
    // 10 px x 25.4 / 115 = 2.20869... mm, and this value is kept without rounding.
    EXPECT_NEAR(c.XMm, 2.2086956521739, 1e-12);
    EXPECT_EQ(c.SyncLeftPx(), 10);
    c.SetWidthPx(101);
    EXPECT_EQ(c.WidthPx, 101);
    EXPECT_EQ(c.Width(), 101);
    EXPECT_NEAR(c.WidthMm, 101 * 25.4 / 115, 1e-12);
}

TEST(CardGeometry, DefaultSideAndExtraShadowStrip)
{
    TCardSide side; // 90 x 55 mm, 1 mm extra for the shadow
    // 90 mm x 115 / 25.4 = 407.48, rounded to 407 px, and 55 mm gives 249 px; Width() and Height()
    // add 5 px for the 1 mm strip.
    EXPECT_EQ(side.SyncWidthPx(), 407);
    EXPECT_EQ(side.SyncHeightPx(), 249);
    EXPECT_EQ(side.Width(), 412);
    EXPECT_EQ(side.Height(), 254);
    side.SetWidthMm(50);
    EXPECT_EQ(side.WidthPx, 226);
    EXPECT_EQ(side.Width(), 231);
}

TEST(CardGeometry, DpiAloneChangesNoPixelValue)
{
    TCardControl c;
    c.SetWidthMm(50);
    c.SetDpi(230);
    EXPECT_EQ(c.WidthPx, 226);
    // At 230 dpi, 50 mm is 452.76 px, rounded to 453, but WidthPx stays at 226 until it is synced.
    EXPECT_EQ(c.SyncWidthPx(), 453);
}
