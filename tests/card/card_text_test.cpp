/*
 * Tests a text item alone: its property fragment, in full and for background items; lenient
 * reading of fragments; what counts as content; and how painting measures the text and changes the
 * item's box. The painting tests add the item to a detached side and call RenderBuffer, because
 * sizes change only when the side is painted. An item added this way starts 100 by 45 px with an 8
 * point font.
 */
#include "CardTestUtil.h"
#include "card/uCardText.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using cardtest::gbk;

using PaintedSide = cardtest::DetachedSide;

TEST(CardText, FragmentMatchesTheFixedLayout)
{
    TCardText t;
    t.XMm = 10;
    t.YMm = 5.5;
    t.WidthMm = 22.09;
    t.HeightMm = 9.94;
    // Elements come in a fixed order: position and size with two decimals, the background flag,
    // then font name, size, colour, mode and bold.
    EXPECT_EQ(t.SaveProps(), "<x>10.00</x><y>5.50</y><h>9.94</h><w>22.09</w><d>0</d><f>" +
                                 gbk(QStringLiteral("微软雅黑")) +
                                 "</f><s>8</s><c>000000</c><m>0</m><b>0</b>");
    // Colour 255 is written FF0000, the low byte first.
    t.SetColor(255);
    EXPECT_TRUE(t.SaveProps().contains("<c>FF0000</c>"));
    t.InBackground = 1;
    // A background item writes only its position, its size and the flag, leaving out every font
    // element.
    EXPECT_EQ(t.SaveProps(), "<x>10.00</x><y>5.50</y><h>9.94</h><w>22.09</w><d>1</d>");
}

TEST(CardText, FragmentRoundTripsAndEscapesMarkupInValues)
{
    TCardText a;
    a.SetFontName("A&B<C>");
    a.SetFontSize(12);
    a.SetColor(0x123456);
    a.SetMode(1);
    a.Bold = 1;
    a.XMm = 1.234;
    const QByteArray frag = a.SaveProps();
    // Markup characters in a value are escaped in the fragment and unescaped again on reading.
    EXPECT_TRUE(frag.contains("<f>A&amp;B&lt;C&gt;</f>")) << frag.constData();
    TCardText b;
    ASSERT_TRUE(b.LoadProps(frag));
    EXPECT_EQ(b.FontName, "A&B<C>");
    EXPECT_EQ(b.FontSize, 12);
    EXPECT_EQ(b.Color, 0x123456);
    EXPECT_EQ(b.Mode, 1);
    EXPECT_EQ(b.Bold, 1);
    // 1.234 is written with two decimals, so 1.23 comes back.
    EXPECT_DOUBLE_EQ(b.XMm, 1.23);
}

TEST(CardText, ReadingFragmentsIsLenient)
{
    struct Case {
        const char *fragment;
        int bold, size, color;
        double width;
    } cases[] = {
        {"<b> 1</b><s>abc</s><c>FF0000</c>", 1, 0, 255, 0.0},
        {"<w></w><s>12.7</s>", 0, 12, 0, 0.0},
        {"<w>3.5mm</w>", 0, 0, 0, 3.5},
    };
    // A blank before a number is ignored, a size of "abc" reads 0, FF0000 reads back as 255, an
    // empty width reads 0, a size of 12.7 reads 12, and text after a number is dropped, so 3.5mm
    // reads 3.5.
    for (const Case &c : cases) {
        TCardText t;
        t.LoadProps(c.fragment);
        EXPECT_EQ(t.Bold, c.bold) << c.fragment;
        EXPECT_EQ(t.FontSize, c.size) << c.fragment;
        EXPECT_EQ(t.Color, c.color) << c.fragment;
        EXPECT_DOUBLE_EQ(t.WidthMm, c.width) << c.fragment;
    }
    // A background item's fragment has no font elements: name empty, size 0, black.
    TCardText bg;
    // Elements may come in any order when read.
    bg.LoadProps("<d>1</d><h>2</h><w>3</w><x>4</x><y>5</y>");
    EXPECT_EQ(bg.InBackground, 1);
    EXPECT_TRUE(bg.FontName.isEmpty());
    EXPECT_EQ(bg.FontSize, 0);
}

TEST(CardText, ContentIsATextBeyondBlanksAndLineBreaks)
{
    TCardText t;
    // Blanks, carriage returns, line feeds and tabs on their own are not content.
    t.SetText(" \r\n\t ");
    EXPECT_FALSE(t.HasContent());
    // Surrounding blanks do not matter once any other character is present.
    t.SetText("  a  ");
    EXPECT_TRUE(t.HasContent());
    // The base field holds what SetText was given; SetItemText changes only the item's text.
    t.SetItemText("b");
    EXPECT_EQ(t.GetText(), "b");
    EXPECT_EQ(static_cast<TCardItem &>(t).Text, "  a  ");
}

TEST(CardText, PaintMeasuresTheText)
{
    PaintedSide ps;
    TCardText *t = ps.add<TCardText>();
    // The expected size is measured with the same font the item draws with.
    const QSize text = QFontMetrics(t->DrawFont()).size(Qt::TextExpandTabs, QStringLiteral("姓名"));
    // 8 pt at 115 dpi is 8 / 72 × 115 = 12.8 px, which becomes 13.
    ASSERT_EQ(t->DrawFont().pixelSize(), 13); // 8 pt at 115 dpi
    ASSERT_LT(text.width(), 100);
    const double heightMmBefore = t->HeightMm;
    ps.side->RenderBuffer();
    // The 100 px box was already wider than the text, so its width stays. The height takes the
    // measured text height, and the millimetre height is worked out again from it.
    EXPECT_EQ(t->WidthPx, 100); // wider than the text: kept
    EXPECT_EQ(t->HeightPx, text.height());
    EXPECT_NE(t->HeightMm, heightMmBefore);

    // Fit to text shrinks once; later paints only grow the width.
    t->FitToText = true;
    // With FitToText set, this paint shrinks the width to the text and clears the flag.
    ps.side->RenderBuffer();
    EXPECT_EQ(t->WidthPx, text.width());
    EXPECT_FALSE(t->FitToText);
    // A shorter text after fitting leaves the width as it was.
    t->SetText("x");
    ps.side->RenderBuffer();
    EXPECT_EQ(t->WidthPx, text.width());
    // A longer text makes the box grow to fit it.
    t->SetText(gbk(QStringLiteral("一个很长很长很长的名字")));
    ps.side->RenderBuffer();
    EXPECT_GT(t->WidthPx, text.width());
}

TEST(CardText, VerticalItemsTakeTheMeasuredWidthAndOnlyGrowInHeight)
{
    PaintedSide ps;
    TCardText *t = ps.add<TCardText>();
    // Mode 1 lays the text out vertically. The width changes only at the next paint.
    t->SetMode(1);
    EXPECT_EQ(t->WidthPx, 100); // applied at the next paint
    // A height taller than the text is kept, because vertical items only ever grow in height.
    t->SetHeightPx(200);
    ps.side->RenderBuffer();
    EXPECT_LT(t->WidthPx, 30);
    EXPECT_EQ(t->HeightPx, 200);
    // The shown text has one character per line, joined by line feeds.
    EXPECT_EQ(t->DisplayText, gbk(QStringLiteral("姓\n名")));
}

TEST(CardText, BackgroundItemsDrawNothingAndKeepTheirFitRequest)
{
    PaintedSide ps;
    TCardText *t = ps.add<TCardText>();
    // A background item draws nothing, so nothing is measured: the box stays 100 by 45 px and the
    // fit request stays pending.
    t->InBackground = 1;
    t->FitToText = true;
    ps.side->RenderBuffer();
    EXPECT_EQ(t->WidthPx, 100);
    EXPECT_EQ(t->HeightPx, 45);
    EXPECT_TRUE(t->FitToText);
}
