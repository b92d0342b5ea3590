/*
 * Exercises the local card library and the department tree through free functions that reach the
 * database by way of the global dm_com, checking both their return values and the raw table rows.
 * Each fixture test builds a Tdm, then a Tdm_com whose open database it requires, points dm_com at
 * it and sets the user id before any call. column() reads back what those functions stored, so the
 * tests see rows and not only results. The open test builds the same objects over a missing or a
 * damaged database file and requires every operation to give its failure value instead of
 * throwing.
 */
#include "common/TestEnv.h"
#include "core/Ulog.h"
#include "core/udm.h"
#include "core/udm_com.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// Builds card text from field entries through MakeCardXml; the mobile has a default so most tests
// vary only the name.
QString card(const QString &name, const QString &mobile = "13800000000")
{
    return Tdm_com::MakeCardXml(
        {"101=" + name, "103=Sales", "179=" + mobile, "181=010-1", "133=a@b.c"});
}

// A fresh data folder with the default "mp.mdb" and a logged-in organisation "ORG".
class LocalLibraryTest : public quillet::test::QuilletTest
{
  protected:
    // The order matters: dm_com must point at this Tdm_com before any library function runs, and
    // the open check comes first so a failed open stops the test.
    void SetUp() override
    {
        QuilletTest::SetUp();
        tdm_ = std::make_unique<Tdm>();
        com_ = std::make_unique<Tdm_com>();
        ASSERT_TRUE(com_->IsOpen()) << com_->OpenError().toStdString();
        dm_com = com_.get();
        com_->UserInfo.UserId = "ORG";
    }
    // Frees the objects in the reverse order of SetUp, Tdm_com before Tdm.
    void TearDown() override
    {
        com_.reset();
        tdm_.reset();
        QuilletTest::TearDown();
    }
    quillet::platform::Database &db() { return com_->ADOConnection1; }
    // Gives the first column of the first row as text, or "<no row>" so an empty result is never
    // mistaken for an empty value.
    QString column(const QString &sql, const QVariantList &params = {})
    {
        auto q = db().query(sql, params);
        return q.next() ? q.text(0) : QStringLiteral("<no row>");
    }

    std::unique_ptr<Tdm> tdm_;
    std::unique_ptr<Tdm_com> com_;
};

TEST_F(LocalLibraryTest, CardsAreStoredListedChangedAndDeleted)
{
    // Quotes, a semicolon and "--" in the name must come back unchanged from every column and from
    // the card text.
    const QString data = card("O'Neil \"Jr\"; --");
    const QString alias = QStringLiteral("别名 'quoted'");
    // The id is an upper-case hexadecimal 8-4-4-4-12 form, checked by the pattern below.
    const QString id = InsertLocalCard(data, alias, "DEPT-1");
    EXPECT_TRUE(
        QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$").match(id).hasMatch())
        << id.toStdString();
    EXPECT_EQ(GetLocalCardData(id), data);
    EXPECT_EQ(GetLocalCardData(id.toLower()), data); // ids compare without case
    EXPECT_EQ(GetLocalCardData("nope"), "");
    EXPECT_EQ(column("select fsAlias from tblcardlib"), alias);
    EXPECT_EQ(column("select fsName || '|' || fsDepart || '|' || fsTel || '|' || fsMobile || '|' "
                     "|| fsEmail || '|' || fnStatus || '|' || fnSignTime || '|' || fsSignData || "
                     "'|' || fsCert from tblcardlib"),
              "O'Neil \"Jr\"; --|Sales|010-1|13800000000|a@b.c|3|0||");

    // The department is matched without case: "dept-1" finds the card inserted under "DEPT-1".
    auto cards = ListLocalCards("dept-1");
    ASSERT_TRUE(cards.has_value());
    ASSERT_EQ(cards->size(), 1u);
    const tagCARDINFO &listed = cards->front();
    EXPECT_EQ(listed.cardid, id);
    EXPECT_EQ(listed.name, "O'Neil \"Jr\"; --");
    EXPECT_EQ(listed.mobile, "13800000000");
    EXPECT_EQ(listed.status, CardStatusAwaitingReview);
    EXPECT_EQ(listed.data, data);
    EXPECT_EQ(listed.sort, -1);

    EXPECT_TRUE(SetLocalCardStatus(id, CardStatusAwaitingUpload));
    EXPECT_FALSE(SetLocalCardStatus("nope", CardStatusAwaitingUpload));
    EXPECT_EQ(ListLocalCards("DEPT-1")->front().status, CardStatusAwaitingUpload);

    // An update stores the new text and summary, back to awaiting review; the alias stays.
    EXPECT_EQ(UpdateLocalCard(id, card("Li", "139")), 1);
    // UpdateLocalCard gives 1 for a changed row, 0 for an unknown id and -1 on a failure such as
    // text that is too long or not XML.
    EXPECT_EQ(UpdateLocalCard("nope", card("Li")), 0);
    EXPECT_EQ(column("select fsName || fsMobile || fnStatus || fsAlias from tblcardlib"),
              "Li1393" + alias);

    EXPECT_TRUE(MoveLocalCard(id, "DEPT-2"));
    EXPECT_FALSE(MoveLocalCard("nope", "DEPT-2"));
    const auto left = ListLocalCards("DEPT-1");
    ASSERT_TRUE(left.has_value()); // an empty list, not "no list"
    EXPECT_TRUE(left->empty());
    // MoveLocalCards is true even when nothing matches; it gives false only where the library is
    // not open.
    EXPECT_TRUE(MoveLocalCards("DEPT-EMPTY", "DEPT-3")); // no cards to move: still true
    EXPECT_TRUE(MoveLocalCards("DEPT-2", "DEPT-3"));
    EXPECT_EQ(ListLocalCards("DEPT-3")->size(), 1u);

    EXPECT_EQ(DeleteLocalCard(id), 1);
    EXPECT_EQ(DeleteLocalCard(id), 0);
}

TEST_F(LocalLibraryTest, DeleteLocalCardsTakesAnyListAndNothingForAnEmptyOne)
{
    QStringList ids;
    for (int i = 0; i < 5; ++i)
        ids << InsertLocalCard(card(QString("N%1").arg(i)), "", "D");
    EXPECT_EQ(DeleteLocalCards({}), 0);
    // Of four ids only the first two match, one of them in lower case, so 2 rows go; ids holding
    // quotes and commas match nothing.
    EXPECT_EQ(DeleteLocalCards({ids[0].toLower(), ids[1], "O'Neil", "x\",\"y"}), 2);
    EXPECT_EQ(ListLocalCards("D")->size(), 3u);
    EXPECT_EQ(DeleteLocalCards(ids), 3);
}

TEST_F(LocalLibraryTest, TextsLongerThanTheirColumnFailAsBefore)
{
    // The limit is counted in characters: 255 copies of one CJK character fit although each takes
    // several bytes in UTF-8.
    const QString longest(255, QChar(0x540D)); // 255 characters fit, whatever their bytes
    EXPECT_FALSE(InsertLocalCard(card(longest), "", "D").isEmpty());

    const QString tooLong(256, u'x');
    // Each overlong field (name 256, alias 256, department 41) gives an empty id and stores no
    // row, so the list still holds one card.
    EXPECT_EQ(InsertLocalCard(card(tooLong), "", "D"), "");
    EXPECT_EQ(InsertLocalCard(card("ok"), QString(256, u'a'), "D"), "");
    EXPECT_EQ(InsertLocalCard(card("ok"), "", QString(41, u'd')), "");
    EXPECT_EQ(ListLocalCards("D")->size(), 1u);

    const QString id = ListLocalCards("D")->front().cardid;
    // A failed update leaves the stored row as it was, which the name check shows.
    EXPECT_EQ(UpdateLocalCard(id, card(tooLong)), -1);
    EXPECT_EQ(ListLocalCards("D")->front().name, longest);
}

TEST_F(LocalLibraryTest, CardTextThatIsNotXml)
{
    // Malformed card text is refused on insert and on update, and the stored text stays.
    EXPECT_EQ(InsertLocalCard("<C><S>", "", "D"), "");
    const QString id = InsertLocalCard(card("Good"), "", "D");
    EXPECT_EQ(UpdateLocalCard(id, "not xml"), -1);
    EXPECT_EQ(GetLocalCardData(id), card("Good"));

    // A stored card whose text cannot be read is still listed, with an empty summary.
    ASSERT_EQ(db().execute("insert into tblcardlib(fsCardID,fsUserID,fsData,fnStatus) "
                           "values('BROKEN','D','<C><S>',4)"),
              1);
    const auto cards = ListLocalCards("D");
    ASSERT_TRUE(cards.has_value());
    ASSERT_EQ(cards->size(), 2u);
    // The list order is not fixed, so the broken card is picked by its id.
    const auto &broken = cards->at(0).cardid == "BROKEN" ? cards->at(0) : cards->at(1);
    EXPECT_EQ(broken.status, 4);
    EXPECT_EQ(broken.data, "<C><S>");
    EXPECT_EQ(broken.sort, -1);
    EXPECT_TRUE(broken.name.isEmpty());
}

TEST_F(LocalLibraryTest, DepartmentsAreSavedRenamedAndLinkedOnce)
{
    // A save gives 1 when it adds a parent link and 0 when the department already exists, in which
    // case only its name changes.
    EXPECT_EQ(SaveLocalDepartment("ORG", "A", QStringLiteral("销售部")), 1);
    EXPECT_EQ(SaveLocalDepartment("ORG", "a", "Sales'"), 0); // exists: renamed, link kept
    EXPECT_EQ(SaveLocalDepartment("B", "A", "Sales'"), 1);   // a new parent: one more link
    EXPECT_EQ(CountCompanyUsers("A"), 1);
    EXPECT_EQ(column("select fsID || '|' || fsUserID || '|' || fsDepartID || '|' || fsName from "
                     "tblcompanyuser"),
              "A|ORG|A|Sales'");
    EXPECT_EQ(column("select fsUserID || fnSort || fnType from tblcompanyorg"), "ORG00");
    EXPECT_EQ(CountOrgLinks("ORG", "A"), 1);
    EXPECT_EQ(UpdateCompanyUserName("none", "x"), 0);

    // A department with no children gives no list at all, unlike ListLocalCards, which gives an
    // empty one.
    EXPECT_FALSE(ListChildDepartments("A").has_value());
    SaveLocalDepartment("ORG", "C", "c");
    EXPECT_EQ(ListChildDepartments("ORG"), QStringList({"A", "C"}));
    EXPECT_EQ(CountChildLinks("ORG"), 2);
}

TEST_F(LocalLibraryTest, DeletingADepartmentRemovesItsWholeSubtreeButNoCards)
{
    // ORG -> A -> A1 -> A11 ... (a deep chain), A -> A2, ORG -> B; and a loop A2 -> A.
    SaveLocalDepartment("ORG", "A", "a");
    // Builds a chain 40 levels deep under A, so the delete must follow the whole depth.
    QString parent = "A";
    for (int depth = 1; depth <= 40; ++depth) {
        const QString child = QString("A-%1").arg(depth);
        SaveLocalDepartment(parent, child, child);
        parent = child;
    }
    SaveLocalDepartment("A", "A2", "a2");
    // This link makes a loop back to A, which the delete must get through and still end.
    InsertOrgLink("A2", "A");
    SaveLocalDepartment("ORG", "B", "b");
    const QString cardId = InsertLocalCard(card("Kept"), "", "A-7");

    // Only B and its one link from ORG are left afterwards; the card filed under A-7 survives.
    EXPECT_EQ(DeleteLocalDepartment("A"), 0);
    EXPECT_EQ(db().countRows("select * from tblcompanyuser"), 1);
    EXPECT_EQ(CountCompanyUsers("B"), 1);
    EXPECT_EQ(db().countRows("select * from tblcompanyorg"), 1);
    EXPECT_EQ(ListChildDepartments("ORG"), QStringList({"B"}));
    EXPECT_EQ(GetLocalCardData(cardId), card("Kept"));
}

class LocalLibraryOpenTest : public quillet::test::QuilletTest
{
};

TEST_F(LocalLibraryOpenTest, UnreadableLibraryIsReportedAndOperationsFail)
{
    EXPECT_EQ(QString::fromUtf8(kLocalDbMissingText), QStringLiteral("找不到本地数据库文件"));
    // Runs once with the file removed and once with 4096 bytes of filler in its place.
    for (const bool damaged : {false, true}) {
        quillet::test::PrivateEnvironment env;
        Tdm tdm;
        QFile::remove(DataDir + "mp.mdb");
        if (damaged) {
            QFile f(DataDir + "mp.mdb");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'J'));
        }
        Tdm_com com;
        dm_com = &com;
        EXPECT_FALSE(com.IsOpen());
        EXPECT_FALSE(com.OpenError().isEmpty());
        // A missing file is not created by the failed open; a damaged one is left where it was.
        EXPECT_EQ(QFile::exists(DataDir + "mp.mdb"), damaged); // nothing made in its place
        EXPECT_FALSE(ListLocalCards("D").has_value());
        EXPECT_EQ(InsertLocalCard(card("x"), "", "D"), "");
        EXPECT_EQ(GetLocalCardData("x"), "");
        EXPECT_EQ(DeleteLocalCards({"x"}), 0);
        EXPECT_FALSE(MoveLocalCards("D", "E"));
        // No operation throws: a failure gives its failure result.
        EXPECT_EQ(CountCompanyUsers("D"), 0);
        EXPECT_EQ(SaveLocalDepartment("P", "D", "n"), 0);
        EXPECT_FALSE(ListChildDepartments("P").has_value());
        EXPECT_EQ(UpdateLocalCard("x", card("y")), -1);
        EXPECT_FALSE(SetLocalCardStatus("x", 4));
        EXPECT_FALSE(MoveLocalCard("x", "D"));
    }
    EXPECT_EQ(dm_com, nullptr); // the module clears the global when it goes
}

} // namespace
