// The capture-list export: which mobile numbers are kept, what a run writes, and that a second
// run or a second holder of a number adds nothing.
#include "card/udmOther.h"
#include "card/ufmViewCard.h"
#include "community/group_test_support.h"
#include "community/ufrmExportData.h"
#include "core/Ubase64.h"
#include "core/udm.h"
#include "platform/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillet::test;
using quillet::platform::Database;

TEST(CapturedMobile, KeepsOnlyElevenDigitsStartingWithOne)
{
    struct Case {
        const char *text;
        const char *expected; // "" when the number is skipped
    } cases[] = {
        {"13800000000", "13800000000"},
        {"8613800000000", "13800000000"},      // country prefix dropped
        {"+8613912345678", "13912345678"},     // prefix outside the last 11 characters
        {" \t13800000000\r\n", "13800000000"}, // blanks and controls trimmed first
        {"138 0000 0000", ""},                 // blank among the last 11
        {"+1380000000", ""},                   // plus sign among the last 11
        {"23800000000", ""},                   // does not start with 1
        {"1380000000", ""},                    // 10 digits
        {"138000000001", ""},                  // last 11 start with 3
        {"１３８００００００００", ""},        // full-width digits
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CapturedMobile(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
}

namespace
{

class ExportDataTest : public CardMgmtTest
{
  public:
    void SetUp() override
    {
        CardMgmtTest::SetUp();
        other = std::make_unique<TdmOther>();
        ASSERT_TRUE(other->ADOConnection1.isOpen());
        dmOther = other.get();
    }
    void TearDown() override
    {
        other.reset();
        CardMgmtTest::TearDown();
    }

    // People the group's members point at, each with a card carrying the mobile number.
    void seedMembers(const std::vector<std::pair<std::string, std::string>> &people)
    {
        members.clear();
        reseed([&](Json::Value &s) {
            for (const auto &[id, mobile] : people) {
                Json::Value p;
                p["id"] = id;
                p["101"] = id;
                p["carddata"] = cardXml(QString::fromStdString(id), QString::fromStdString(mobile))
                                    .toStdString();
                s["directory"].append(p);
            }
        });
        for (const auto &entry : people) {
            tagEnumGroupMemberParam m;
            m.id = QString::fromStdString(entry.first);
            members.push_back(m);
        }
    }

    void run()
    {
        TfrmExportData form(nullptr);
        form.Members = &members;
        form.GroupId = QStringLiteral("g-partners");
        form.show();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_TRUE(form.Button1->isEnabled());
        EXPECT_EQ(form.fmViewCard1->Card(), nullptr);
    }

    QStringList mobiles()
    {
        QStringList out;
        auto q = other->ADOConnection1.query(
            QStringLiteral("select fsMobile from usercard order by fsUserno"));
        while (q.next())
            out << q.text(0);
        return out;
    }

    std::unique_ptr<TdmOther> other;
    TRecordList<tagEnumGroupMemberParam> members;
};

} // namespace

TEST_F(ExportDataTest, ARunAddsOneRowPerNewNumberAndASecondRunNothing)
{
    // Given members with good, prefixed, shared, bad and missing numbers, and an organisation
    seedMembers({{"p-a", "13800000001"},
                 {"p-b", "8613800000002"},
                 {"p-c", "13800000001"},
                 {"p-d", "12345"}});
    tagEnumGroupMemberParam noCard;
    noCard.id = QStringLiteral("p-none");
    members.push_back(noCard);
    tagEnumGroupMemberParam organisationMember;
    organisationMember.id = QStringLiteral("org-jia");
    organisationMember.type = 1;
    members.push_back(organisationMember);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();

    run();

    EXPECT_EQ(mobiles(),
              (QStringList{QStringLiteral("13800000001"), QStringLiteral("13800000002")}));
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("导出完成")});
    // Only persons are fetched, each with the group as the additional information.
    const auto bodies = bodiesOf("downcard");
    ASSERT_EQ(bodies.size(), 5u);
    for (const Json::Value &b : bodies)
        EXPECT_EQ(b["addtioninfo"].asString(), "g-partners");

    auto q = other->ADOConnection1.query(QStringLiteral(
        "select fsCardID,fsName,fsSideOneData,fsSideTwoData,fsSigninTime,fsUserno from usercard"));
    int rows = 0;
    while (q.next()) {
        ++rows;
        EXPECT_EQ(q.text(0).size(), 36) << "a GUID without braces";
        EXPECT_TRUE(q.text(1).isEmpty());
        EXPECT_TRUE(q.text(3).isEmpty());
        const QByteArray jpeg = QByteArray::fromBase64(q.text(2).toLatin1());
        EXPECT_TRUE(jpeg.startsWith("\xFF\xD8")) << "the front side as a JPEG";
        EXPECT_GE(q.value(4).toLongLong(), before);
        EXPECT_FALSE(q.isNull(5));
    }
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(QFile::exists(QDir(DataDir).filePath(QStringLiteral("tesselpic.jpg"))));

    // When it runs again, and over another group holding a captured number
    run();
    seedMembers({{"p-e", "13800000002"}, {"p-f", "13900000003"}});
    run();
    EXPECT_EQ(mobiles(), (QStringList{QStringLiteral("13800000001"), QStringLiteral("13800000002"),
                                      QStringLiteral("13900000003")}));
}

TEST_F(ExportDataTest, ACompactLayoutCardIsNormalisedBeforeItIsDrawn)
{
    reseed([](Json::Value &s) {
        Json::Value p;
        p["id"] = "p-compact";
        p["cardtype"] = 0x11;
        p["carddata"] = "<R><S><NO>1</NO><P><w>900</w><h>550</h></P>"
                        "<I><TP>179</TP><T>13700000000</T><P><x>100</x><y>50</y><w>300</w>"
                        "<h>40</h></P></I></S></R>";
        s["directory"].append(p);
    });
    tagEnumGroupMemberParam m;
    m.id = QStringLiteral("p-compact");
    members.push_back(m);
    run();
    EXPECT_EQ(mobiles(), QStringList{QStringLiteral("13700000000")});
    // Normalised, the 900 x 550 side is a 90 mm card: about 400 dots wide at 115 dots per inch.
    auto q = other->ADOConnection1.query(QStringLiteral("select fsSideOneData from usercard"));
    ASSERT_TRUE(q.next());
    const QImage picture = QImage::fromData(QByteArray::fromBase64(q.text(0).toLatin1()), "JPEG");
    EXPECT_GT(picture.width(), 350);
    EXPECT_LT(picture.width(), 450);
}

TEST_F(ExportDataTest, ADatabaseErrorSaysWhatFailedAndLeavesTheCommandUsable)
{
    seedMembers({{"p-a", "13800000001"}});
    other->ADOConnection1.close();
    run();
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_TRUE(ui.boxes.last().text.startsWith(QStringLiteral("导出失败")))
        << ui.boxes.last().text.toStdString();
}

TEST_F(ExportDataTest, NoMemberListDoesNothing)
{
    TfrmExportData form(nullptr);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_TRUE(ui.boxes.shown.empty());
    EXPECT_TRUE(bodiesOf("downcard").empty());
}
