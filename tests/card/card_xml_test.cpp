#include "CardTestUtil.h"
#include "card/uCarImage.h"
#include "card/uCarLine.h"
#include "card/uCardText.h"
#include "card/uPropFragment.h"
#include "card/uXMLCard.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

using cardtest::gbk;

namespace
{

// A null number leaves out the NO element, while an empty one writes an empty NO.
QString sideXml(const QString &no, const QString &items, const QString &props = {})
{
    return "<S>" + (no.isNull() ? QString() : "<NO>" + no + "</NO>") + items + props + "</S>";
}

// Wraps the sides in a C root under a UTF-8 declaration.
QString card(const QString &sides)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><C>" + sides + "</C>";
}

// An item of kind 101 with only a text: no identity and no properties.
QString nameItem(const QString &text = QStringLiteral("张三"))
{
    return "<I><TP>101</TP><T>" + text + "</T></I>";
}

// The two-sided example card: name and line on the front, logo on the back.
struct ExampleCard {
    // The name and the line go on side 1 and the logo on side 2. The logo keeps its default size,
    // which is written as 22.09 mm.
    TECard card{nullptr, 1};
    TCardText *name;
    TCarLine *line;
    TCarImage *logo;
    // The picture bytes are kept so the round trip can compare the logo's Data with them.
    QByteArray logoBytes = cardtest::pictureBytes(64, 32);
    ExampleCard()
    {
        cardtest::addSides(card, 2);
        name = card.Sides[0]->AddItem(std::make_unique<TCardText>());
        name->XMm = 10;
        name->YMm = 5.5;
        name->WidthMm = 22.09;
        name->HeightMm = 9.94;
        line = card.Sides[0]->AddItem(std::make_unique<TCarLine>());
        line->MoveToXMm(10);
        line->MoveToYMm(20);
        line->SetLengthMm(70);
        logo = card.Sides[1]->AddItem(std::make_unique<TCarImage>());
        logo->LoadPicture(logoBytes, false);
        logo->XMm = 60;
        logo->YMm = 5;
    }
};

} // namespace

TEST(CardXml, WritesTheExampleCardExactly)
{
    ExampleCard ex;
    const QString xml = ex.card.SaveToXml(false);
    // ErrorCode stays 0 after a successful save.
    ASSERT_EQ(ex.card.ErrorCode, 0);
    // Items are written as TP, T, ID and P in order, and the side's P comes after its items. A
    // text item writes its default text and a line writes an empty T. Identities are taken from
    // the items because they are generated.
    const QString expected =
        card(sideXml("1",
                     "<I><TP>101</TP><T>姓名</T><ID>" + QString::fromLatin1(ex.name->Id) +
                         "</ID><P><x>10.00</x><y>5.50</y><h>9.94</h><w>22.09</w><d>0</d>"
                         "<f>微软雅黑</f><s>8</s><c>000000</c><m>0</m><b>0</b></P></I>"
                         "<I><TP>201</TP><T></T><ID>" +
                         QString::fromLatin1(ex.line->Id) +
                         "</ID><P><x>10.00</x><y>20.00</y><w>0.20</w><l>70.00</l><m>0</m>"
                         "<c>000000</c></P></I>",
                     "<P><h>55.00 </h><w>90.00</w><c>FFFFFF</c></P>") +
             sideXml("2",
                     "<I><TP>202</TP><T>" + QString::fromLatin1(ex.logo->GetText()) + "</T><ID>" +
                         QString::fromLatin1(ex.logo->Id) +
                         "</ID><P><x>60.00</x><y>5.00</y><h>22.09</h><w>22.09</w><d>0</d></P></I>",
                     "<P><h>55.00 </h><w>90.00</w><c>FFFFFF</c></P>"));
    EXPECT_EQ(xml.toStdString(), expected.toStdString());
}

TEST(CardXml, RoundTripsEveryItemKind)
{
    ExampleCard ex;
    ex.name->SetText(gbk(QStringLiteral("王 & <小> 明")));
    ex.name->SetFontName(gbk(QStringLiteral("宋体&<黑>")));
    ex.name->SetColor(0x336699);
    ex.name->Bold = 1;
    ex.name->ParentId = "{PARENT}";
    ex.card.Sides[1]->BackColor = 0x0000FF;
    const QString xml = ex.card.SaveToXml(false);
    ASSERT_FALSE(xml.isEmpty());
    // Markup characters in texts are escaped in the XML.
    EXPECT_TRUE(xml.contains(QStringLiteral("<T>王 &amp; &lt;小&gt; 明</T>")));

    TECard back(nullptr, 1);
    ASSERT_TRUE(back.LoadFromXml(xml, false));
    ASSERT_EQ(back.GetSideCount(), 2);
    auto *name = dynamic_cast<TCardText *>(back.Sides[0]->Items[0]);
    auto *line = dynamic_cast<TCarLine *>(back.Sides[0]->Items[1]);
    auto *logo = dynamic_cast<TCarImage *>(back.Sides[1]->Items[0]);
    ASSERT_TRUE(name && line && logo);
    EXPECT_EQ(name->GetText(), ex.name->GetText());
    EXPECT_EQ(name->FontName, ex.name->FontName);
    EXPECT_EQ(name->Color, 0x336699);
    EXPECT_EQ(name->Bold, 1);
    EXPECT_EQ(name->Id, ex.name->Id);
    // Parent identities survive the round trip as well.
    EXPECT_EQ(name->ParentId, "{PARENT}");
    EXPECT_DOUBLE_EQ(line->GetLengthMm(), 70);
    EXPECT_EQ(logo->Data, ex.logoBytes);
    EXPECT_EQ(logo->Picture.size(), QSize(64, 32));
    EXPECT_EQ(back.Sides[1]->BackColor, 0x0000FF);
    EXPECT_EQ(back.Sides[1]->SideNo, 2);
    // Writing the card read back gives the same XML again.
    EXPECT_EQ(back.SaveToXml(false), xml);
}

TEST(CardXml, SidesAreWrittenUpToTheFirstEmptyOne)
{
    ExampleCard ex;
    // Side 2 has no items left after this.
    ex.card.Sides[1]->RemoveItem(ex.logo);
    const QString xml = ex.card.SaveToXml(false);
    // An empty side ends the output: only the first side is written, and reading gives one side.
    EXPECT_EQ(xml.count("<S>"), 1);
    TECard back(nullptr, 1);
    ASSERT_TRUE(back.LoadFromXml(xml, false));
    EXPECT_EQ(back.GetSideCount(), 1);
}

TEST(CardXml, IdentitiesOfZeroOrEmptyAreNotWritten)
{
    ExampleCard ex;
    // "0" and an empty value count as no identity, so only the logo's ID is written, and no PID at
    // all.
    ex.name->Id = "0";
    ex.name->ParentId = "0";
    ex.line->Id.clear();
    const QString xml = ex.card.SaveToXml(false);
    EXPECT_EQ(xml.count("<ID>"), 1); // the logo's
    EXPECT_FALSE(xml.contains("<PID>"));
}

TEST(CardXml, ReadingKeepsDocumentOrderAndAcceptsAnyRoot)
{
    TECard back(nullptr, 1);
    // Any root name is accepted. Sides are taken in document order, not by number, and the
    // lowercase s element is not a side, so it is skipped.
    ASSERT_TRUE(back.LoadFromXml("<Root>" + sideXml("2", nameItem()) + sideXml("1", nameItem()) +
                                     "<s><I><TP>999</TP></I></s></Root>",
                                 false));
    ASSERT_EQ(back.GetSideCount(), 2);
    EXPECT_EQ(back.Sides[0]->SideNo, 2);
    // Writing keeps that order: side 2 comes before side 1.
    EXPECT_TRUE(back.SaveToXml(false).indexOf("<NO>2</NO>") <
                back.SaveToXml(false).indexOf("<NO>1</NO>"));
}

TEST(CardXml, ItemKindsDecideTheItemClass)
{
    TECard back(nullptr, 1);
    // 150 reads as a text, 203 as an image and " 201" with its leading blank as a line. Of two T
    // elements, the last one wins.
    ASSERT_TRUE(back.LoadFromXml(
        card(sideXml("1", "<I><TP>150</TP><T>a</T></I><I><TP>203</TP></I><I><TP> 201</TP></I>"
                          "<I><TP>101</TP><T>first</T><T>second</T></I>")),
        false));
    const auto &items = back.Sides[0]->Items;
    ASSERT_EQ(items.size(), 4);
    EXPECT_NE(dynamic_cast<TCardText *>(items[0]), nullptr);
    EXPECT_NE(dynamic_cast<TCarImage *>(items[1]), nullptr);
    EXPECT_NE(dynamic_cast<TCarLine *>(items[2]), nullptr);
    EXPECT_EQ(items[3]->GetText(), "second");
    // An item read without an ID gets a new identity of 38 characters.
    EXPECT_EQ(items[3]->Id.size(), 38); // a new identity when none is read
}

TEST(CardXml, FailuresReportFalseAndKeepTheSidesReadBefore)
{
    struct Case {
        const char *what;
        QString xml;
        int sidesKept;
    } cases[] = {
        {"empty text", "", 0},
        {"not well-formed", "<C><S><NO>1</NO>", 0},
        {"kind 206", card(sideXml("1", nameItem()) + sideXml("2", "<I><TP>206</TP></I>")), 1},
        {"kind missing", card(sideXml("1", "<I><T>x</T></I>")), 0},
        {"kind not a number", card(sideXml("1", "<I><TP>abc</TP></I>")), 0},
        {"side number empty", card(sideXml("1", nameItem()) + sideXml("", nameItem())), 1},
        {"side number not a number", card(sideXml("x1", nameItem())), 0},
    };
    // Reading fails for each broken document, and sides completed before the failing one stay on
    // the card: a bad second side keeps the first, and a bad first side keeps none.
    for (const Case &c : cases) {
        TECard back(nullptr, 1);
        EXPECT_FALSE(back.LoadFromXml(c.xml, false)) << c.what;
        EXPECT_EQ(back.GetSideCount(), c.sidesKept) << c.what;
    }
}

TEST(CardXml, SidesWithoutNumberOrItemsOrSize)
{
    TECard back(nullptr, 1);
    // A side without NO takes a default side's number. A side with no items and no P still loads,
    // with the default 90 mm width.
    ASSERT_TRUE(back.LoadFromXml(card(sideXml(QString(), nameItem()) + sideXml("2", "")), false));
    ASSERT_EQ(back.GetSideCount(), 2);
    EXPECT_EQ(back.Sides[0]->SideNo, TCardSide().SideNo);
    EXPECT_EQ(back.Sides[1]->GetItemCount(), 0);
    EXPECT_DOUBLE_EQ(back.Sides[1]->WidthMm, 90);
}

TEST(CardXml, PropertyElementsReachTheFragmentSortedByName)
{
    TECard back(nullptr, 1);
    // Property elements may come in any order, and &amp; reaches the item as a plain ampersand.
    ASSERT_TRUE(back.LoadFromXml(
        card(sideXml(
            "1",
            "<I><TP>101</TP><T>a</T><P><w>30</w><h>8</h><y>2</y><x>1</x><f>A&amp;B</f></P></I>",
            "<P><w>80</w><h>50</h><c>00FF00</c></P>")),
        false));
    auto *t = dynamic_cast<TCardText *>(back.Sides[0]->Items[0]);
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->WidthMm, 30);
    EXPECT_DOUBLE_EQ(t->HeightMm, 8);
    EXPECT_EQ(t->FontName, "A&B");
    EXPECT_DOUBLE_EQ(back.Sides[0]->WidthMm, 80);
    EXPECT_EQ(back.Sides[0]->BackColor, 0x00FF00);
}

TEST(CardXml, CompactEmptyDocumentReadsNoSide)
{
    TECard back(nullptr, 1);
    // A self-closed root reads as a success with no sides.
    EXPECT_TRUE(back.LoadFromXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?><C/>", false));
    EXPECT_EQ(back.GetSideCount(), 0);
}

TEST(CardXml, ItemsOutsideCodePage936SurviveTheRoundTrip)
{
    TECard card1(nullptr, 1);
    cardtest::addSides(card1, 1);
    auto *t = card1.Sides[0]->AddItem(std::make_unique<TCardText>());
    // Characters outside code page 936 appear in the XML as themselves and read back into the same
    // item text.
    t->SetText(gbk(QStringLiteral("Zoë 😀 한국")));
    const QString xml = card1.SaveToXml(false);
    EXPECT_TRUE(xml.contains(QStringLiteral("Zoë 😀 한국")));
    TECard back(nullptr, 1);
    ASSERT_TRUE(back.LoadFromXml(xml, false));
    EXPECT_EQ(back.Sides[0]->Items[0]->GetText(), t->GetText());
}

namespace
{

// A text item whose fragment is whatever the test says.
class FixedPropsText : public TCardText
{
  public:
    // SaveProps returns whatever bytes were given, so the writer's handling of odd fragments can
    // be tested directly.
    explicit FixedPropsText(QByteArray props) : props_(std::move(props)) {}
    QByteArray SaveProps() const override { return props_; }

  private:
    QByteArray props_;
};

} // namespace

TEST(CardXml, FragmentsOfZeroOrBlanksAreNotWritten)
{
    // "0", blanks with line breaks and an empty fragment all mean no properties, so only the side
    // writes a P.
    for (const QByteArray &props : {QByteArray("0"), QByteArray(" \r\n "), QByteArray()}) {
        TECard c(nullptr, 1);
        cardtest::addSides(c, 1);
        c.Sides[0]->AddItem(std::make_unique<FixedPropsText>(props));
        const QString xml = c.SaveToXml(false);
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_EQ(xml.count("<P>"), 1) << props.constData(); // the side's only
    }
    TECard broken(nullptr, 1);
    cardtest::addSides(broken, 1);
    broken.Sides[0]->AddItem(std::make_unique<FixedPropsText>("<x>1</x><y>"));
    // A fragment that is not well-formed makes the whole save fail: the text is empty and the
    // error code is 100.
    EXPECT_TRUE(broken.SaveToXml(false).isEmpty()); // not well-formed: nothing written
    EXPECT_EQ(broken.ErrorCode, 100);
}

TEST(CardXml, PropertyElementsAreHandedOnInNameOrder)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<P><w>30</w><h>8</h><b>1</b><f>A&amp;B</f></P>"));
    // Child elements come out sorted by name as b, f, h and w, with their values escaped again.
    EXPECT_EQ(TXMLCard::ElementToFragment(doc.document_element()),
              "<b>1</b><f>A&amp;B</f><h>8</h><w>30</w>");
}

TEST(CardXml, FragmentValuesAreEscapedAsTheXmlLibraryEscapesThem)
{
    // Every byte value in a value, and a value cut at its NUL byte.
    struct LibraryWriter : pugi::xml_writer {
        std::string out;
        void write(const void *data, size_t size) override
        {
            out.append(static_cast<const char *>(data), size);
        }
    };
    // Each byte from 1 to 255 is placed between a and b. Byte 0 is covered by the cut case below.
    for (int b = 1; b < 256; ++b) {
        const QByteArray value = "a" + QByteArray(1, static_cast<char>(b)) + "b";
        TPropFragment fragment;
        fragment.Add("v", value);
        // An empty value must also come out the way the library writes an empty text node.
        fragment.Add("e", QByteArray());
        pugi::xml_document doc;
        doc.append_child("v").append_child(pugi::node_pcdata).set_value(value.constData());
        doc.append_child("e").append_child(pugi::node_pcdata).set_value("");
        LibraryWriter library;
        // Raw format with no declaration gives only the two elements, just as a fragment has.
        doc.save(library, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        EXPECT_EQ(fragment.Text().toStdString(), library.out) << b;
    }
    TPropFragment cut;
    // The value is read up to its NUL byte, as a C string passed to the library would be.
    cut.Add("v", QByteArray("ab\0cd", 5));
    EXPECT_EQ(cut.Text(), "<v>ab</v>");
}

TEST(CardXml, FragmentsAreWrittenAsTheXmlLibraryReadsThem)
{
    // Plain runs take the short way; the rest is read by the library. Both give what the
    // library makes of the fragment inside a "P" element.
    const QByteArray fragments[] = {
        "<x>1.00</x><y>2</y>",
        "<h>55.00 </h><w> \t\n </w><e></e>",
        "<f>\xCE\xA2\xC8\xED</f>", // code page 936
        "<f>A&amp;B</f><g>&#49;</g>",
        "<t>a\r\nb</t>",
        "<x>1</x> <y>2</y>",
        "<x a='1'>1</x>",
        "text<x>1</x>",
        "<P><x>1</x></P>",
        "<x.y-z_:1>v</x.y-z_:1>",
    };
    // Each fragment goes through FragmentToElement. The result is compared with a P element built
    // by reading the fragment inside a P with the library and copying only the element children
    // with their first text. So blanks between elements, attributes and stray leading text drop
    // out, and a nested element keeps only its own direct text.
    for (const QByteArray &fragment : fragments) {
        pugi::xml_document written;
        pugi::xml_node parent = written.append_child("I");
        ASSERT_TRUE(TXMLCard::FragmentToElement(fragment, parent)) << fragment.constData();

        pugi::xml_document expected;
        pugi::xml_node expectedParent = expected.append_child("I");
        pugi::xml_document read;
        // The expected side uses AnsiToUtf8 of the fragment, so the code page 936 case must come
        // out as that same UTF-8.
        ASSERT_TRUE(read.load_string(("<P>" + AnsiToUtf8(fragment) + "</P>").constData()));
        pugi::xml_node p = expectedParent.append_child("P");
        for (pugi::xml_node c = read.document_element().first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                p.append_child(c.name()).text().set(c.child_value());
        // Both documents are written the same way and compared as text.
        EXPECT_EQ(SaveXmlUtf8(written, 0), SaveXmlUtf8(expected, 0)) << fragment.constData();
    }
    pugi::xml_document doc;
    pugi::xml_node parent = doc.append_child("I");
    // Mismatched tags make the conversion fail.
    EXPECT_FALSE(TXMLCard::FragmentToElement("<x>1</y>", parent));
}

TEST(CardXml, ChangeEventsOfTheCardSidesAndItems)
{
    TECard c(nullptr, 0);
    QList<int> codes;
    // Records every change code the card reports.
    c.OnChange = [&](QObject *, int code) { codes << code; };
    ASSERT_TRUE(c.LoadFromXml(card(sideXml("1", nameItem())), false));
    // Loading ends with code 2.
    EXPECT_EQ(codes.last(), 2);
    codes.clear();
    static_cast<TCardText *>(c.Sides[0]->Items[0])->SetFontSize(20);
    c.Sides[0]->AddItem(std::make_unique<TCardText>());
    // A font size change on an item reports 4, then adding an item reports 3, in that order.
    EXPECT_EQ(codes, QList<int>({4, 3}));
}
