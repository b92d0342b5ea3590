/*
 * Checks TCarLine: its default of a 1 px thick line with no extent, the property fragment and its
 * round trip, the mode that puts the length into the width or the height, and painting, which sets
 * the height to the thickness.
 */
#include "CardTestUtil.h"
#include "card/uCarLine.h"

#include <gtest/gtest.h>

TEST(CardLine, DefaultLineIsOnePixelThickWithoutExtent)
{
    TCarLine line;
    EXPECT_EQ(line.Kind, 201);
    EXPECT_EQ(line.LineWidthPx, 1); // 0.2 mm
    EXPECT_EQ(line.WidthPx, 0);
    EXPECT_EQ(line.HeightPx, 0);
    EXPECT_TRUE(line.HasContent());
    EXPECT_TRUE(line.GetText().isEmpty());
}

TEST(CardLine, FragmentLayoutAndRoundTrip)
{
    TCarLine line;
    line.MoveToXMm(5);
    line.MoveToYMm(10);
    line.SetLengthMm(50);
    line.SetLineWidthMm(0.5);
    EXPECT_EQ(line.SaveProps(),
              "<x>5.00</x><y>10.00</y><w>0.50</w><l>50.00</l><m>0</m><c>000000</c>");
    // Colour 0x00FF12 must survive SaveProps and LoadProps; in the fragment c is six hex digits, l
    // is the length and w is the thickness.
    line.SetColor(0x00FF00 | 0x12);
    TCarLine copy;
    copy.LoadProps(line.SaveProps());
    EXPECT_EQ(copy.Color, line.Color);
    EXPECT_DOUBLE_EQ(copy.GetLengthMm(), 50);
    EXPECT_DOUBLE_EQ(copy.LineWidthMm, 0.5);
    EXPECT_DOUBLE_EQ(copy.XMm, 5);

    TCarLine blank;
    blank.SetColor(0xFF);
    // Empty c and m read as 0, and in mode 0 the length l goes into WidthMm.
    blank.LoadProps("<c></c><m></m><l>20</l>");
    EXPECT_EQ(blank.Color, 0);
    EXPECT_EQ(blank.Mode, 0);
    EXPECT_DOUBLE_EQ(blank.WidthMm, 20);
}

TEST(CardLine, ModeExchangesWidthAndHeightOnlyWhenItChanges)
{
    TCarLine line;
    line.SetLengthMm(30);
    int changes = 0;
    line.OnChange = [&](QObject *, int) { ++changes; };
    // Setting the mode the line already has still reports one change but leaves the length in
    // WidthMm, while mode 1 moves it into HeightMm.
    line.SetMode(0);
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(line.WidthMm, 30);
    line.SetMode(1);
    EXPECT_DOUBLE_EQ(line.HeightMm, 30);
    EXPECT_DOUBLE_EQ(line.GetLengthMm(), 30);
}

TEST(CardLine, PaintingSetsTheHeightToTheThickness)
{
    TECard card(nullptr, 1);
    cardtest::addSides(card, 1);
    auto *line = card.Sides[0]->AddItem(std::make_unique<TCarLine>());
    line->SetLengthMm(20);
    line->SetHeightPx(30);
    line->SetLineWidthMm(1.0); // 5 px
    line->SetLeftPx(10);
    line->SetTopPx(20);
    card.Sides[0]->RenderBuffer();
    // Rendering resets the 30 px height to the 5 px thickness, so rows 20 to 24 are black and row
    // 25 is white.
    EXPECT_EQ(line->HeightPx, 5);
    const QImage &b = card.Sides[0]->Buffer;
    EXPECT_EQ(b.pixelColor(15, 20), QColor(Qt::black));
    EXPECT_EQ(b.pixelColor(15, 24), QColor(Qt::black));
    EXPECT_EQ(b.pixelColor(15, 25), QColor(Qt::white));
}
