#include "core/udm_com.h"

#include <gtest/gtest.h>

namespace
{

TEST(CardInfoTest, FirstItemOfAKindWinsAndLaterSidesFillWhatIsEmpty)
{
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
    EXPECT_TRUE(info.depart.isEmpty());
    EXPECT_TRUE(info.cardid.isEmpty());
    EXPECT_TRUE(info.data.isEmpty());
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.sort, 0);
}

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

TEST(CardInfoTest, TextThatIsNotXmlThrows)
{
    for (const char *bad : {"", "not xml", "<C><S></C>", "<?xml version=\"1.0\"?>"})
        EXPECT_THROW(Tdm_com::ParseCardInfo(QString::fromUtf8(bad)), CardXmlError) << bad;
}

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

TEST(CardInfoTest, MakeCardXmlWritesOneSideWithItemsInOrder)
{
    EXPECT_EQ(Tdm_com::MakeCardXml({"101=Zhang", "179=139"}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><C><S><NO>1</NO>"
              "<I><TP>101</TP><T>Zhang</T></I><I><TP>179</TP><T>139</T></I></S></C>");
    EXPECT_EQ(Tdm_com::MakeCardXml({}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><C><S><NO>1</NO></S></C>");
}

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

} // namespace
