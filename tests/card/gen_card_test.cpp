/*
 * Tests the generator that fills a template card with the values of a row card. Helpers write card
 * XML from lists of items, and contents reads generated XML back into a TECard to list each side's
 * kinds and texts. Each test adds templates, calls GenerateCard with a row, then checks the XML
 * and Result: -1 when no template could take the row, 0 when one was used, even if the output is
 * empty.
 */
#include "CardTestUtil.h"
#include "card/uGenCard.h"

#include <gtest/gtest.h>

namespace
{

// One test item: its kind code, its text and, for the name test, its position; sideOf fixes the
// size and the d flag.
struct It {
    int kind;
    QString text;
    double x = 0, y = 0;
};

QString sideOf(int no, const QList<It> &items)
{
    QString s = "<S><NO>" + QString::number(no) + "</NO>";
    for (const It &i : items)
        s +=
            QString("<I><TP>%1</TP><T>%2</T><P><x>%3</x><y>%4</y><h>5</h><w>20</w><d>0</d></P></I>")
                .arg(i.kind)
                .arg(i.text)
                .arg(i.x)
                .arg(i.y);
    // Every side is 90 by 55 with a white background, so only kinds, texts and positions vary
    // between tests.
    return s + "<P><h>55</h><w>90</w><c>FFFFFF</c></P></S>";
}

QString cardOf(const QList<It> &front, const QList<It> &back = {})
{
    return "<C>" + sideOf(1, front) + (back.isEmpty() ? QString() : sideOf(2, back)) + "</C>";
}

// (kind, text) of every item of the generated card, side by side.
QList<QList<QPair<int, QString>>> contents(const QString &xml)
{
    TECard card(nullptr, 1);
    EXPECT_TRUE(card.LoadFromXml(xml, false));
    QList<QList<QPair<int, QString>>> out;
    for (TCardSide *s : card.Sides) {
        QList<QPair<int, QString>> side;
        // Item texts are held in code page 936, so they are decoded before being compared with the
        // Chinese test strings.
        for (TCardItem *i : s->Items)
            side.append({i->Kind, quillet::platform::fromCodePage936(i->GetText())});
        out.append(side);
    }
    return out;
}

} // namespace

TEST(GenCard, NoTemplateMeansNoCard)
{
    TGenCard gen;
    EXPECT_TRUE(gen.GenerateCard(cardOf({{101, "张三"}})).isEmpty());
    EXPECT_EQ(gen.Result, -1);
}

TEST(GenCard, FillsFieldItemsDropsEmptyOnesAndKeepsOtherTexts)
{
    TGenCard gen;
    ASSERT_TRUE(
        gen.AddTemplate(cardOf({{101, "姓名"}, {102, "模板单位"}, {133, "邮箱"}, {179, "手机"}})));
    // The default field codes are 101, 133, 135 and 179. So 101 and 179 are filled from the row,
    // the 133 item is dropped because the row has no 133, and 102 keeps the template's text even
    // though the row has one.
    const QString xml =
        gen.GenerateCard(cardOf({{101, "张三"}, {179, "13800000000"}, {102, "行"}}));
    EXPECT_EQ(gen.Result, 0);
    using P = QPair<int, QString>;
    EXPECT_EQ(contents(xml),
              (QList<QList<P>>{{P(101, "张三"), P(102, "模板单位"), P(179, "13800000000")}}));

    // With only 101 and 102 as field codes, the row's 102 text is used, while 133 and 179 keep
    // their template texts with no row value.
    gen.SetFieldCodes({"101", "102"});
    EXPECT_EQ(contents(gen.GenerateCard(cardOf({{101, "李四"}, {102, "行"}}))),
              (QList<QList<P>>{{P(101, "李四"), P(102, "行"), P(133, "邮箱"), P(179, "手机")}}));
}

TEST(GenCard, EmptyFieldCodeListKeepsTheDefaults)
{
    TGenCard gen;
    // An empty list is ignored rather than clearing the codes, so IsFieldCode still answers from
    // the defaults.
    gen.SetFieldCodes({});
    EXPECT_EQ(gen.FieldCodes, QStringList({"101", "133", "135", "179"}));
    EXPECT_TRUE(gen.IsFieldCode(179));
    EXPECT_FALSE(gen.IsFieldCode(102));
}

TEST(GenCard, TemplatesThatCannotTakeTheRowsValuesAreDropped)
{
    // The row carries two 179 values, and the one-sided template has room for only one.
    const QString row = cardOf({{101, "张三"}, {179, "1"}, {179, "2"}});
    TGenCard oneSided;
    oneSided.AddTemplate(cardOf({{101, "n"}, {179, "m"}}));
    EXPECT_TRUE(oneSided.GenerateCard(row).isEmpty());
    EXPECT_EQ(oneSided.Result, -1);

    TGenCard twoSided;
    twoSided.AddTemplate(cardOf({{101, "n"}, {179, "m"}}, {{101, "n"}, {179, "m"}}));
    const QString xml = twoSided.GenerateCard(row);
    EXPECT_EQ(twoSided.Result, 0);
    const auto sides = contents(xml);
    ASSERT_EQ(sides.size(), 2);
    EXPECT_EQ(sides[1][0].second, "张三"); // the back gets the front's values too
}

TEST(GenCard, TheExactTemplateWinsOverOneWithSpareItems)
{
    TGenCard gen;
    gen.AddTemplate(cardOf({{101, "spare"}, {133, "e"}, {133, "e2"}, {179, "m"}}));
    gen.AddTemplate(cardOf({{101, "exact"}, {133, "e"}, {179, "m"}}));
    const QString xml = gen.GenerateCard(cardOf({{101, "张三"}, {133, "a@b"}, {179, "1"}}));
    TECard card(nullptr, 1);
    ASSERT_TRUE(card.LoadFromXml(xml, false));
    EXPECT_EQ(card.Sides[0]->GetItemCount(), 3);
}

TEST(GenCard, NameGoesToTheLeftmostThenTheUppermostItem)
{
    struct Case {
        double bx, by; // second name item; the first sits at (20, 30)
        double fx, fy; // where the filled one sits
    } cases[] = {{23, 50, 20, 30}, {22, 10, 22, 10}, {17, 10, 17, 10}, {22, 50, 20, 30}};
    for (const Case &c : cases) {
        TGenCard gen;
        gen.AddTemplate(cardOf({{101, "A", 20, 30}, {101, "B", c.bx, c.by}}));
        TECard out(nullptr, 1);
        ASSERT_TRUE(out.LoadFromXml(gen.GenerateCard(cardOf({{101, "张三"}})), false));
        ASSERT_EQ(out.Sides[0]->GetItemCount(), 1); // the unfilled name item is gone
        const TCardItem *name = out.Sides[0]->Items[0];
        EXPECT_DOUBLE_EQ(name->XMm, c.fx) << c.bx << "," << c.by;
        EXPECT_DOUBLE_EQ(name->YMm, c.fy) << c.bx << "," << c.by;
    }
}

TEST(GenCard, FilledCardThatFailsValidationIsEmptyWithResultZero)
{
    TGenCard gen;
    gen.AddTemplate(cardOf({{101, "n"}, {179, "m"}}));
    // The template matches, so Result is 0, but a filled card without a name is refused and
    // nothing is returned.
    EXPECT_TRUE(gen.GenerateCard(cardOf({{179, "1"}})).isEmpty()); // no name
    EXPECT_EQ(gen.Result, 0);
}

TEST(GenCard, UnreadableTemplatesAreRefused)
{
    TGenCard gen;
    EXPECT_FALSE(gen.AddTemplate("not xml"));
    // A 206 item is refused just as text that is not XML is, and neither call adds to Templates.
    EXPECT_FALSE(gen.AddTemplate(cardOf({{206, "?"}})));
    EXPECT_TRUE(gen.Templates.empty());
}
