// Batch card making's row loop: which rows of a member list become local cards, what the cards
// hold, and what the user is told at the end.
#include "card/uGenCard.h"
#include "cardmgmt/Ugendefxml.h"
#include "cardmgmt/uGenMultCards.h"
#include "cardmgmt_test_support.h"
#include "common/FileHelpers.h"
#include "core/Ulog.h"
#include "core/udm.h"
#include "core/udm_com.h"
#include "platform/CodePage.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace quillet::test
{

namespace
{

QString sheet(const char *name)
{
    return fixturePath(QStringLiteral("sheets/") + QString::fromLatin1(name));
}

class BatchCardsTest : public CardMgmtTest
{
  public:
    tagGenMultResult import(const char *file, const QStringList &codes,
                            const QString &departId = QStringLiteral("dept-sales"),
                            const QList<int> &templateKinds = kMemberKinds)
    {
        TGendefXML reader;
        QStringList found;
        EXPECT_EQ(reader.Open(sheet(file), found), 1);
        TGenCard generator;
        EXPECT_TRUE(generator.AddTemplate(templateWith(templateKinds)));
        generator.SetFieldCodes(codes);
        return GenMultCards(reader, generator, QStringLiteral("示例科技有限公司"), departId);
    }

    static QString readLog() { return platform::fromCodePage936(readFile(LogFilePath())); }

    std::vector<tagCARDINFO> cardsOf(const QString &departId)
    {
        auto cards = ListLocalCards(departId);
        EXPECT_TRUE(cards.has_value());
        std::vector<tagCARDINFO> out = cards ? *cards : std::vector<tagCARDINFO>{};
        std::sort(out.begin(), out.end(),
                  [](const tagCARDINFO &a, const tagCARDINFO &b) { return a.mobile < b.mobile; });
        return out;
    }
};

TEST_F(BatchCardsTest, UsableRowsBecomeLocalCardsAwaitingReview)
{
    const QStringList codes{"101", "103", "104", "133", "179"};
    const tagGenMultResult result = import("members.xls", codes);
    // Rows 2, 3 and 8 are made; 4 (no name), 5 (blank name), 6 (neither mobile nor e-mail)
    // and 7 (empty) are skipped.
    EXPECT_EQ(result.Made, 3);
    EXPECT_EQ(result.Skipped, 4);
    EXPECT_EQ(result.Failed, 0);

    const auto cards = cardsOf(QStringLiteral("dept-sales"));
    ASSERT_EQ(cards.size(), 3u);
    // Sorted by mobile: none, 13500135000, 13800138000.
    EXPECT_EQ(cards[0].name, QStringLiteral("李四")); // e-mail, no mobile
    EXPECT_EQ(cards[0].mobile, QString());
    EXPECT_EQ(cards[0].email, QStringLiteral("lisi@example.com"));
    // Texts XML must escape arrive whole; characters XML cannot carry are left out.
    EXPECT_EQ(cards[1].name, QStringLiteral("赵六 <R&D> \"Q\""));
    EXPECT_EQ(cards[1].depart, QStringLiteral("技术部"));
    EXPECT_EQ(cards[2].name, QStringLiteral("张三"));
    EXPECT_EQ(cards[2].mobile, QStringLiteral("13800138000")); // the first mobile column
    EXPECT_EQ(cards[2].depart, QStringLiteral("市场部"));
    for (const tagCARDINFO &card : cards) {
        EXPECT_EQ(card.status, int(CardStatusAwaitingReview));
        // 102 was not chosen: the template's own text stays.
        EXPECT_EQ(Tdm_com::ParseCardInfo(GetLocalCardData(card.cardid)).company,
                  QStringLiteral("x"));
    }
}

TEST_F(BatchCardsTest, TheShippedMemberTemplateImports)
{
    TGendefXML reader;
    QStringList found;
    ASSERT_EQ(reader.Open(DataDir + QStringLiteral("MemberList.xls"), found), 1);
    TGenCard generator;
    ASSERT_TRUE(generator.AddTemplate(templateWith({101, 102, 133, 179})));
    generator.SetFieldCodes({"101", "102", "133", "179"});
    const QString org = QString::fromUtf8(dm_com->UserInfo.UserId);
    const tagGenMultResult result = GenMultCards(reader, generator, QStringLiteral("别名"), org);
    EXPECT_EQ(result.Made, 1);
    const auto cards = cardsOf(org);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].name, QStringLiteral("张三"));
    EXPECT_EQ(cards[0].company, QStringLiteral("示例科技有限公司"));
}

// The user learns why rows failed: the first reason and how many rows it hit; the log keeps
// every row's reason.
TEST_F(BatchCardsTest, TheEndMessageGivesTheFirstReasonAndHowManyRowsItHit)
{
    QDir().mkpath(LogFolderPath());
    PrintLog = 1;
    // The chooser's own ticks; the template has no e-mail item, which rows 2 and 3 fill.
    const tagGenMultResult result =
        import("members.xls", {"101", "103", "104", "133", "179"}, QStringLiteral("dept-sales"),
               {101, 102, 103, 104, 104, 104, 179, 179});
    EXPECT_EQ(result.Made, 1); // row 8 has no e-mail address
    EXPECT_EQ(result.Failed, 2);
    EXPECT_EQ(GenMultDoneText(result).toStdString(),
              "导入完成\n生成名片 1 张，跳过 4 行，失败 2 行\n"
              "失败原因（2 行）：模板缺少“邮箱”项");
    const QString log = readLog();
    for (int row : {2, 3})
        EXPECT_TRUE(log.contains(QStringLiteral("第 %1 条数据生成失败:模板缺少“邮箱”项").arg(row)))
            << row;
}

TEST_F(BatchCardsTest, RowsThatFitNoTemplateFailAndAreLogged)
{
    QDir().mkpath(LogFolderPath());
    PrintLog = 1;
    TGendefXML reader;
    QStringList found;
    ASSERT_EQ(reader.Open(sheet("members.xls"), found), 1);
    TGenCard generator; // no template: nothing can be generated
    const tagGenMultResult result =
        GenMultCards(reader, generator, QString(), QStringLiteral("dept-sales"));
    EXPECT_EQ(result.Made, 0);
    EXPECT_EQ(result.Failed, 3);
    EXPECT_EQ(result.Skipped, 4);
    EXPECT_TRUE(cardsOf(QStringLiteral("dept-sales")).empty());
    const QString log = readLog();
    EXPECT_TRUE(log.contains(QStringLiteral("第 2 条数据生成失败:")));
    EXPECT_TRUE(log.contains(QStringLiteral("第 7 条数据读取失败")));
    EXPECT_FALSE(log.contains(QStringLiteral("第 4 条数据"))); // skipped without an entry
    // Each row lacks other kinds: the first reason hit one row.
    EXPECT_EQ(GenMultDoneText(result).toStdString(),
              "导入完成\n生成名片 0 张，跳过 4 行，失败 3 行\n"
              "失败原因（1 行）：模板缺少“姓名”“邮箱”“网址”“手机”项");
}

TEST_F(BatchCardsTest, ACardTheLibraryCannotStoreCountsAsFailed)
{
    // Every insertion fails.
    library->ADOConnection1.execute(QStringLiteral("drop table tblcardlib"));
    const tagGenMultResult result = import("members.xls", {"101", "133", "179"});
    EXPECT_EQ(result.Made, 0);
    EXPECT_EQ(result.Failed, 3);
    EXPECT_TRUE(GenMultDoneText(result).endsWith(
        QStringLiteral("\n失败原因（3 行）：名片未能存入本地名片库")));
}

TEST_F(BatchCardsTest, CardsThatCannotBeCommittedAreReportedAsFailed)
{
    // Another reader of the library keeps it from taking the cards in at the end.
    platform::Database other;
    ASSERT_TRUE(other.open(DataDir + QStringLiteral("mp.mdb")));
    auto reading = other.query(QStringLiteral("select name from sqlite_master"));
    ASSERT_TRUE(reading.next()); // more rows to come: the read lock stays
    const tagGenMultResult result = import("members.xls", {"101", "133", "179"});
    EXPECT_EQ(result.Made, 0);
    EXPECT_EQ(result.Failed, 3);
    EXPECT_TRUE(GenMultDoneText(result).endsWith(
        QStringLiteral("\n失败原因（3 行）：名片未能写入本地名片库")));
    reading = other.query(QStringLiteral("select 1")); // the reader lets go
    EXPECT_TRUE(cardsOf(QStringLiteral("dept-sales")).empty());
}

} // namespace
} // namespace quillet::test
