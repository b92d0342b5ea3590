#include "card/uCardControl.h"

#include <gtest/gtest.h>

TEST(CardGeometry, Smoke)
{
    TCardControl c;
    c.SetXMm(2.3);
    EXPECT_EQ(c.LeftPx, 10);
}
