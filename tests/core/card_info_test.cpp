/*
 * Tests the reading of card XML into a tagCARDINFO summary and the writing of such XML. The full
 * reading is Tdm_com::ParseCardInfo, which throws CardXmlError on text that is not XML.
 * ScanCardInfo is a fast reading that either fills the same summary or returns false and leaves
 * its target alone. expectScanAgrees is the check between the two: it scans first, then parses
 * fully and compares the six summary texts. Fixed random seeds keep the damaged-card rounds the
 * same on every run.
 */
#include "core/CardInfoScan.h"
#include "core/udm_com.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace
{

TEST(CardInfoTest, FirstItemOfAKindWinsAndLaterSidesFillWhatIsEmpty)
{
    // Kinds used here: 101 is name, 102 company, 133 email, 179 mobile and 181 tel. An item with
    // no TP matches no kind.
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<C><S><NO>1</NO>"
                       "<I><TP>101</TP><T>张三</T><ID>{X}</ID><P><x>1.00</x></P></I>"
                       "<I><TP>101</TP><T>Second</T></I>"
                       "<I><TP>133</TP><T></T></I>"       // empty text: contributes nothing
                       "<I><TP> 179</TP><T>blank</T></I>" // kinds must match as whole text
                       "<I><TP>0179</TP><T>zero</T></I>"
                       "<I><T>no kind</T></I>"
                       "<I><TP>102</TP><T>A &amp; B &lt;Co&gt;</T></I>"
                       "<P><h>55.00 </h></P></S>"
                       "<S><NO>2</NO>"
                       "<I><TP>101</TP><T>Back name</T></I>"
                       "<I><TP>133</TP><T>a@b.c</T></I>"
                       "<I><TP>179</TP><T>13900000000</T></I>"
                       "<I><TP>181</TP><T><![CDATA[010-1]]>234</T></I>"
                       "</S></C>");
    const tagCARDINFO info = Tdm_com::ParseCardInfo(xml);
    EXPECT_EQ(info.name, QStringLiteral("张三"));
    EXPECT_EQ(info.company, "A & B <Co>");
    EXPECT_EQ(info.email, "a@b.c");
    EXPECT_EQ(info.mobile, "13900000000");
    EXPECT_EQ(info.tel, "010-1234");
    // Kind 103 (depart) is absent. Fields outside the six summary texts keep their empty or zero
    // defaults.
    EXPECT_TRUE(info.depart.isEmpty());
    EXPECT_TRUE(info.cardid.isEmpty());
    EXPECT_TRUE(info.data.isEmpty());
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.sort, 0);
}

// Any root name is accepted, but only children named exactly "S" are sides: "s" and "X" are not. A
// card with no sides yields six empty texts rather than an error.
TEST(CardInfoTest, AnyRootIsReadAndTextWithoutSidesGivesEmptyTexts)
{
    const tagCARDINFO other =
        Tdm_com::ParseCardInfo("<Card><S><I><TP>103</TP><T>Sales</T></I></S><s><I><TP>101</TP>"
                               "<T>lower-case side is not a side</T></I></s></Card>");
    EXPECT_EQ(other.depart, "Sales");
    EXPECT_TRUE(other.name.isEmpty());

    const tagCARDINFO none = Tdm_com::ParseCardInfo("<C><X><I><TP>101</TP><T>n</T></I></X></C>");
    for (const QString *field :
         {&none.name, &none.company, &none.depart, &none.email, &none.mobile, &none.tel})
        EXPECT_TRUE(field->isEmpty());
}

// An empty string, plain words, an unclosed element and a lone declaration each make the parser
// throw.
TEST(CardInfoTest, TextThatIsNotXmlThrows)
{
    for (const char *bad : {"", "not xml", "<C><S></C>", "<?xml version=\"1.0\"?>"})
        EXPECT_THROW(Tdm_com::ParseCardInfo(QString::fromUtf8(bad)), CardXmlError) << bad;
}

// Items whose text is empty are left out, so three matches give {"1","2"}. A kind with no items
// gives an empty optional rather than an empty list.
TEST(CardInfoTest, GetItemTextsListsEveryMatchOrNothing)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<S><I><TP>179</TP><T>1</T></I><I><TP>179</TP><T/></I>"
                                "<I><TP>179</TP><T>2</T></I></S>"));
    const auto texts = Tdm_com::GetItemTexts(doc.document_element(), "179");
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(*texts, QStringList({"1", "2"}));
    EXPECT_FALSE(Tdm_com::GetItemTexts(doc.document_element(), "101").has_value());
}

// Each entry is "kind=text", written in the given order into one side numbered 1. An empty list
// still writes that side with only its NO.
TEST(CardInfoTest, MakeCardXmlWritesOneSideWithItemsInOrder)
{
    EXPECT_EQ(Tdm_com::MakeCardXml({"101=Zhang", "179=139"}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><C><S><NO>1</NO>"
              "<I><TP>101</TP><T>Zhang</T></I><I><TP>179</TP><T>139</T></I></S></C>");
    EXPECT_EQ(Tdm_com::MakeCardXml({}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><C><S><NO>1</NO></S></C>");
}

// Only the first "=" splits an entry, so the "a=b" inside company survives the round trip. The
// markup characters come back unescaped.
TEST(CardInfoTest, MadeCardXmlReadsBackUnchanged)
{
    const QString company = QStringLiteral("A&B <科技> \"x\" 'y' a=b");
    const QString xml = Tdm_com::MakeCardXml(
        {"102=" + company, "101=", "101=王五", "179=13800000000", "179=second"});
    EXPECT_TRUE(xml.contains("&amp;B &lt;"));
    const tagCARDINFO info = Tdm_com::ParseCardInfo(xml);
    EXPECT_EQ(info.company, company);
    EXPECT_EQ(info.name, QStringLiteral("王五")); // the empty first name item is passed over
    EXPECT_EQ(info.mobile, "13800000000");
}

// The six texts the two readings must agree on, in a fixed order so a mismatch shows which
// position differs.
QStringList summaryTexts(const tagCARDINFO &i)
{
    return {i.name, i.company, i.depart, i.email, i.mobile, i.tel};
}

// The fast reading either agrees with the full one or leaves the text to it; text the full
// reading refuses must never get a summary from the fast one.
void expectScanAgrees(const QByteArray &xml, bool mustScan = false)
{
    tagCARDINFO scanned;
    // A marker value, so a declined scan can be shown not to have written into its target.
    scanned.name = QStringLiteral("untouched");
    const bool ok = ScanCardInfo(xml, scanned);
    if (mustScan) {
        EXPECT_TRUE(ok) << xml.constData();
    }
    if (!ok) {
        EXPECT_EQ(scanned.name, "untouched") << xml.constData();
        return;
    }
    tagCARDINFO full;
    try {
        full = Tdm_com::ParseCardInfo(QString::fromUtf8(xml));
    } catch (const CardXmlError &) {
        // The fast reading must never accept text the full reading throws on.
        ADD_FAILURE() << "scanned text the parser refuses: " << xml.constData();
        return;
    }
    EXPECT_EQ(summaryTexts(scanned), summaryTexts(full)) << xml.constData();
}

// A card as the client writes it: two sides, property fragments, a picture whose text has line
// breaks, and some items of no summary kind.
const QByteArray kPlainCard =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><C><S><NO>1</NO>"
    "<I><TP>101</TP><T>\xE5\xBC\xA0\xE4\xB8\x89</T><ID>{A}</ID>"
    "<P><x>10.00</x><y>5.50</y><f>\xE5\xBE\xAE</f></P></I>"
    "<I><TP>203</TP><T>iVBORw0KGgo=\r\nAAAA&amp;</T><P><d>0</d></P></I>"
    "<I><TP>102</TP><T>Example Co</T></I><I><TP>181</TP><T/></I><I><TP>179</TP><T> </T></I>"
    "<P><h>55.00 </h><w>90.00</w><c>FFFFFF</c></P></S>"
    "<S><NO>2</NO><I><TP>101</TP><T>Back</T></I><I><TP>181</TP><T>010-1</T></I>"
    "<I><TP>133</TP><T>a@b.c</T></I></S></C>";

// Each shape listed here must be scanned, and must read as the full parse reads it. This includes
// an empty T, a repeated TP, a text before its TP, and kind-like items placed outside a side or
// outside an item.
TEST(CardInfoScanTest, PlainCardsAreReadAsTheFullReadingReadsThem)
{
    expectScanAgrees(kPlainCard, true);
    const char *const scanned[] = {
        "<C/>",
        " \n<C><S/><S><I/><I><TP/><T/></I></S></C>\t",
        "<Card><S><I><TP>103</TP><T>Sales</T></I></S><s><I><TP>101</TP><T>x</T></I></s></Card>",
        "<C><S><I><T>first</T><TP>101</TP><T>second</T></I></S></C>", // the first text counts
        "<C><S><I><TP>101</TP><T/></I><I><TP>101</TP><T>later</T></I></S></C>",
        "<C><S><I><TP> 101</TP><T>blank</T></I><I><TP>1O1</TP><T>letter</T></I></S></C>",
        "<C><S><I><TP>101</TP><TP>102</TP><T>n</T></I></S></C>",
        "<C><X><I><TP>101</TP><T>not a side</T></I></X><S><P><TP>101</TP><T>p</T></P></S></C>",
    };
    for (const char *xml : scanned)
        expectScanAgrees(xml, true);
    // Shapes left to the full reading (each agrees there, or is refused there).
    const char *const left[] = {
        "",
        "  ",
        "not xml",
        "<C><S></C>",
        "<?xml version=\"1.0\"?>",
        "<C></C><D/>",
        "text<C/>",
        "<C a=\"1\"/>",
        "<C ><S/></C >",
        "<C><!-- c --></C>",
        "<C><S><I><TP>101</TP><T>a &amp; b</T></I></S></C>",
        "<C><S><I><TP>101</TP><T><![CDATA[x]]></T></I></S></C>",
        "<C><S><I><TP>101</TP><T>line\r\nbreak</T></I></S></C>",
        "<C><S><I><TP>&#49;01</TP><T>ref</T></I></S></C>",
        "<C><S><I><TP>101</TP><T>a<b/>c</T></I></S></C>",
        "<?xml?><C/>",
        "\xEF\xBB\xBF<C/>",
    };
    // Comments, attributes, entities, CDATA, CR LF in text, character references, nested markup,
    // declarations and a byte order mark must all make the scan return false. The full reading
    // then decides on its own.
    for (const char *xml : left) {
        tagCARDINFO info;
        EXPECT_FALSE(ScanCardInfo(QByteArray(xml), info)) << xml;
        expectScanAgrees(xml);
    }
    tagCARDINFO withNul;
    // The explicit length keeps the NUL inside the array. Otherwise the literal would end at
    // "<C>".
    EXPECT_FALSE(ScanCardInfo(QByteArray("<C>\0</C>", 8), withNul));
}

TEST(CardInfoScanTest, DamagedCardsNeverReadDifferently)
{
    // Pieces of markup dropped into, or cut out of, a plain card at random places.
    const QByteArray pieces[] = {
        "<",   ">",     "/",    "</S>", "<S>",  "<I>",    "</T>",     "<T>",          "<TP>",
        "101", "&amp;", "\r\n", " ",    "<x/>", "=\"1\"", "<!--",     "]]>",          "<?xml ",
        "?>",  "\xE5",  "</C>", "\t",   "<C>",  "<T/>",   "\xC0\xBC", "\xED\xA0\x80", "\xFF"};
    QRandomGenerator random(11);
    for (int round = 0; round < 10000; ++round) {
        QByteArray xml = kPlainCard;
        // One to three edits per round. Each edit inserts a piece, or removes zero to seven bytes,
        // at a position that may be the very end.
        for (int edits = 1 + random.bounded(3); edits > 0; --edits) {
            const qsizetype at = random.bounded(xml.size() + 1);
            if (random.bounded(2))
                xml.insert(at, pieces[random.bounded(int(std::size(pieces)))]);
            else
                xml.remove(at, random.bounded(8));
        }
        expectScanAgrees(xml);
        // Stops at the first disagreement so one fault does not report ten thousand times.
        if (HasFailure())
            return;
    }
}

} // namespace
