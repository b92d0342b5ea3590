/*
 * Tests TdmOther's NormalizeCardXml, which turns compact card XML into full card XML, along with
 * GetItemText and the capture database connection. Each side is scaled so that its larger
 * dimension becomes 90 mm. Its G text becomes a kind-203 background item covering the side, and
 * its items are written with two-decimal values and d set to 1. The fixture builds a Tdm and then
 * a TdmOther over a prepared data folder. Expected output is spelled with sideOut and itemOut and
 * compared as whole strings after canonical.
 */
#include "CardTestUtil.h"
#include "card/uCarImage.h"
#include "card/uCardText.h"
#include "card/udmOther.h"

#include "common/ScriptedServices.h"
#include "common/TestEnv.h"
#include "core/Ulog.h"
#include "core/udm.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace
{

const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

QString sideOut(const QString &no, const QString &w, const QString &h, const QString &bg,
                const QString &items)
{
    // The background item comes first, before the side's items, and spans the full side from the
    // origin with d 0.
    return "<S><NO>" + no + "</NO><P><w>" + w + "</w><h>" + h +
           "</h><c>FFFFFF</c></P><I><TP>203</TP><T>" + bg + "</T><P><x>0.00</x><y>0.00</y><w>" + w +
           "</w><h>" + h + "</h><d>0</d></P></I>" + items + "</S>";
}

QString itemOut(const QString &kind, const QString &text, const QString &x, const QString &y,
                const QString &w, const QString &h)
{
    // Items are expected with d 1, which the loaded card later reports as InBackground.
    return "<I><TP>" + kind + "</TP><T>" + text + "</T><P><x>" + x + "</x><y>" + y + "</y><w>" + w +
           "</w><h>" + h + "</h><d>1</d></P></I>";
}

// Empty elements may be written either way; compare on one spelling.
QString canonical(QString xml)
{
    return xml.replace("<T/>", "<T></T>").replace("<T />", "<T></T>");
}

// A data folder with its default files, so the module finds its capture database.
class Normalizer : public quillet::test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        // The TdmOther is created after the Tdm and released before it in TearDown, and both are
        // gone before the base tear-down runs.
        tdm_ = std::make_unique<Tdm>();
        dm_ = std::make_unique<TdmOther>();
    }
    void TearDown() override
    {
        dm_.reset();
        tdm_.reset();
        QuilletTest::TearDown();
    }
    QString normalized(const QString &compact) { return dm_->NormalizeCardXml(compact); }

    quillet::test::ScriptedServices ui_;
    std::unique_ptr<Tdm> tdm_;
    std::unique_ptr<TdmOther> dm_;
};

} // namespace

TEST_F(Normalizer, ScalesEachSideSoItsLargerDimensionIs90Mm)
{
    // A 900 by 550 side scales by 0.1, so the item at (100, 50) sized 200 by 40 becomes (10, 5)
    // sized 20 by 4. The R root is written as C, and the side number and G text pass through
    // unchanged.
    const QString out =
        normalized("<R><S><NO>2</NO><G>QUJD</G><P><w>900</w><h>550</h></P>"
                   "<I><TP>101</TP><T>姓名</T><P><x>100</x><y>50</y><w>200</w><h>40</h></P></I>"
                   "</S></R>");
    EXPECT_EQ(canonical(out),
              kDecl + "<C>" +
                  sideOut("2", "90.00", "55.00", "QUJD",
                          itemOut("101", "姓名", "10.00", "5.00", "20.00", "4.00")) +
                  "</C>");
}

TEST_F(Normalizer, SizesAndDefaults)
{
    // Without a side size the scale is 1 and 90 by 55 applies: " 12" reads as 12, a width of 12.7
    // gives 12.00 and "x" gives 0.00. A size of 550 by 900 becomes 55 by 90, a square becomes 90
    // by 90, a missing number becomes 1, and zero or negative sizes fall back to 90 by 55.
    struct Case {
        const char *what;
        QString compact;
        QString side;
    } cases[] = {
        {"no size: 90 x 55, numbers pass as millimetres",
         "<S><NO>1</NO><I><TP>179</TP><T>138</T><P><x>12</x><y> "
         "12</y><w>12.7</w><h>x</h></P></I></S>",
         sideOut("1", "90.00", "55.00", "",
                 itemOut("179", "138", "12.00", "12.00", "12.00", "0.00"))},
        {"portrait", "<S><NO>1</NO><P><w>550</w><h>900</h></P></S>",
         sideOut("1", "55.00", "90.00", "", "")},
        {"square", "<S><NO>1</NO><P><w>300</w><h>300</h></P></S>",
         sideOut("1", "90.00", "90.00", "", "")},
        {"no number, no background, item without size", "<S><I><TP>101</TP><T>a</T></I></S>",
         sideOut("1", "90.00", "55.00", "", itemOut("101", "a", "0.00", "0.00", "0.00", "0.00"))},
        {"zero size takes the default", "<S><P><w>0</w><h>-4</h></P></S>",
         sideOut("1", "90.00", "55.00", "", "")},
        {"unknown kind written unchanged", "<S><I><TP>abc</TP></I></S>",
         sideOut("1", "90.00", "55.00", "", itemOut("0", "", "0.00", "0.00", "0.00", "0.00"))},
    };
    // The expected side is canonicalised too, because sideOut writes an empty T when there is no
    // background.
    for (const Case &c : cases)
        EXPECT_EQ(canonical(normalized("<C>" + c.compact + "</C>")),
                  kDecl + "<C>" + canonical(c.side) + "</C>")
            << c.what;
}

TEST_F(Normalizer, NoSidesGivesAnEmptyCardAndBadXmlNothing)
{
    const QString empty = normalized("<C><X/></C>");
    // A card with no S element still gives a declared C root, written in any of three empty
    // spellings, and it loads with zero sides.
    EXPECT_TRUE(empty == kDecl + "<C/>" || empty == kDecl + "<C></C>" || empty == kDecl + "<C />")
        << empty.toStdString();
    TECard card(nullptr, 1);
    EXPECT_TRUE(card.LoadFromXml(empty, false));
    EXPECT_EQ(card.GetSideCount(), 0);
    // Unclosed XML, like empty input, gives an empty string rather than a card.
    EXPECT_TRUE(normalized("<C><S>").isEmpty());
    EXPECT_TRUE(normalized("").isEmpty());
}

TEST_F(Normalizer, CallsAreIndependent)
{
    TdmOther &other = *dm_;
    // The first call writes two sides, yet the second output holds only its own side and AltSides
    // is left empty.
    other.NormalizeCardXml("<C><S><NO>1</NO></S><S><NO>2</NO></S></C>");
    const QString second = other.NormalizeCardXml("<C><S><NO>3</NO></S></C>");
    EXPECT_EQ(second.count("<S>"), 1);
    EXPECT_TRUE(other.AltSides.isEmpty());
}

TEST_F(Normalizer, ResultShowsTheBackgroundWithItsTextsHidden)
{
    // A 90 by 55 blue PNG is the background, and the rendered pixel at (200, 100) is expected to
    // show that blue.
    const QByteArray png = cardtest::pictureBytes(90, 55, "PNG", Qt::blue);
    const QString compact =
        "<C><S><NO>1</NO><G>" + QString::fromLatin1(png.toBase64()) +
        "</G><P><w>900</w><h>550</h></P>"
        "<I><TP>101</TP><T>张三</T><P><x>100</x><y>50</y><w>200</w><h>40</h></P></I></S></C>";
    TECard card(nullptr, 1);
    ASSERT_TRUE(card.LoadFromXml(normalized(compact), false));
    ASSERT_EQ(card.GetSideCount(), 1);
    TCardSide *side = card.Sides[0];
    ASSERT_EQ(side->GetItemCount(), 2);
    auto *bg = dynamic_cast<TCarImage *>(side->Items[0]);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->Kind, 203);
    // The background item holds exactly the PNG bytes after the base64 round trip.
    EXPECT_EQ(bg->Data, png);
    EXPECT_EQ(side->Items[1]->InBackground, 1);
    side->RenderBuffer();
    EXPECT_EQ(side->Buffer.pixelColor(200, 100), QColor(Qt::blue));
    EXPECT_EQ(card.SaveToXml(false).isEmpty(), false);
}

TEST_F(Normalizer, ItemTextOfAKindSearchesSidesInOrder)
{
    const QString xml =
        "<C><S><NO>1</NO><I><TP>101</TP><T>张三</T></I><I><TP>0179</TP><T>x</T></I>"
        "<I><TP> 179</TP><T>y</T></I></S>"
        "<S><NO>2</NO><I><TP>179</TP><T></T></I><X><TP>179</TP><T>13800000000</T></X></S></C>";
    EXPECT_EQ(TdmOther::GetItemText(xml, "179"), QStringLiteral("13800000000"));
    EXPECT_EQ(TdmOther::GetItemText(xml, "101"), QStringLiteral("张三"));
    EXPECT_TRUE(TdmOther::GetItemText(xml, "133").isEmpty());
    EXPECT_TRUE(TdmOther::GetItemText("not xml", "101").isEmpty());
}

TEST_F(Normalizer, CaptureDatabaseOpensFromTheDataFolder)
{
    EXPECT_TRUE(dm_->ADOConnection1.isOpen());
    // With the default data folder, the usercard table is reachable and empty, and no message box
    // is shown.
    EXPECT_EQ(dm_->ADOConnection1.countRows("select * from usercard"), 0);
    EXPECT_TRUE(ui_.boxes.shown.empty());
}

TEST_F(Normalizer, MissingOrDamagedCaptureDatabaseWarnsAndGoesOn)
{
    // The fixture's module is released first, so the loop's own TdmOther is the only one opening
    // the file.
    dm_.reset();
    for (const bool damaged : {false, true}) {
        QFile::remove(DataDir + "capturedb.mdb");
        // The second pass writes 4096 bytes that are not a database, and that gives the same
        // single warning as a missing file.
        if (damaged) {
            QFile f(DataDir + "capturedb.mdb");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'J'));
        }
        ui_.boxes.shown.clear();
        TdmOther other;
        EXPECT_FALSE(other.ADOConnection1.isOpen());
        ASSERT_EQ(ui_.boxes.shown.size(), 1u);
        const auto &box = ui_.boxes.last();
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.text, QStringLiteral("找不到本地数据库文件capturedb.mdb"));
        EXPECT_EQ(box.caption, QStringLiteral("提示"));
        EXPECT_EQ(box.icon, quillet::ui::MsgIcon::Warning);
        EXPECT_FALSE(other.NormalizeCardXml("<C><S/></C>").isEmpty()); // the normaliser still works
    }
}
