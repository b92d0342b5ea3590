/*
 * Tests Database against files built beforehand with the SQLite C API, so the schema is in place
 * before Database sees the file. The fixture keeps one file under the test environment's root. The
 * tests cover bound parameters, NULL handling, changed-row counts, the DatabaseError thrown by
 * failing statements, and the files that open refuses.
 */
#include "common/TestEnv.h"
#include "platform/Database.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using quillet::platform::Database;
using quillet::platform::DatabaseError;

namespace
{

class DatabaseTest : public quillet::test::QuilletTest
{
  protected:
    // The opening test expects no file at this path when it starts, and later tests create it
    // themselves.
    QString dbPath() { return env().root() + "/t.mdb"; }

    // A database file made the way the build makes the defaults.
    void makeDatabase(const char *schema)
    {
        sqlite3 *db = nullptr;
        // QFile::encodeName gives the path in the local 8-bit form that sqlite3_open expects.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath()).constData(), &db), SQLITE_OK);
        // An ASSERT inside this void helper returns only from the helper, so the calling test goes
        // on after a failure here.
        ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
};

TEST_F(DatabaseTest, BoundValuesRoundTripWhateverTheyHold)
{
    makeDatabase("create table t (k text primary key collate nocase, v text, n integer)");
    Database db;
    // Open succeeds with "T" for a table created as t, so the required-table names are matched
    // without regard to case.
    ASSERT_TRUE(db.open(dbPath(), {"T"}));

    // Bound through ?, the quotes, the semicolon and the comment marker are stored as plain text
    // rather than read as SQL. The non-ASCII part checks that the text survives the round trip.
    const QString tricky = QStringLiteral("O'Neil \"x\"; drop table t; -- 名片");
    EXPECT_EQ(db.execute("insert into t(k,v,n) values(?,?,?)", {"a", tricky, 42}), 1);
    // Each insert reports one changed row. A null QString and an invalid QVariant come back
    // differently, as the checks below show.
    EXPECT_EQ(db.execute("insert into t(k,v,n) values(?,?,?)", {"b", QString(), QVariant()}), 1);

    auto q = db.query("select v, n from t where k=? ", {"A"}); // the key compares without case
    ASSERT_TRUE(q.next());
    // columnIndex("V") finds column v, so column names also match without regard to case.
    EXPECT_EQ(q.text(q.columnIndex("V")), tricky);
    EXPECT_EQ(q.integer(1), 42);
    EXPECT_FALSE(q.next());

    auto empty = db.query("select v, n from t where k='b'");
    ASSERT_TRUE(empty.next());
    EXPECT_FALSE(empty.isNull(0)); // a null QString is the empty text, not NULL
    // An invalid QVariant is bound as SQL NULL, and value() reads that back as an invalid
    // QVariant.
    EXPECT_TRUE(empty.isNull(1));
    EXPECT_FALSE(empty.value(1).isValid());

    // countRows gives the number of rows the select yields: the two inserted above.
    EXPECT_EQ(db.countRows("select * from t"), 2);
    // An update without a where clause changes both rows.
    EXPECT_EQ(db.execute("update t set n=1"), 2);
    // A delete that matches nothing returns 0 rather than throwing.
    EXPECT_EQ(db.execute("delete from t where k=?", {"zz"}), 0);
}

TEST_F(DatabaseTest, StatementErrorsThrowWithTheReason)
{
    // The CHECK limits v to three characters, so "abc" is stored and "abcd" fails.
    makeDatabase("create table t (k text primary key, v text check(length(v) <= 3))");
    Database db;
    ASSERT_TRUE(db.open(dbPath()));
    EXPECT_EQ(db.execute("insert into t values(?,?)", {"a", "abc"}), 1);
    try {
        db.execute("insert into t values(?,?)", {"b", "abcd"});
        FAIL() << "too long a text was stored";
    } catch (const DatabaseError &e) {
        // The message carries SQLite's own reason for the failure, and what() is printed if it
        // does not.
        EXPECT_TRUE(e.message().contains("CHECK constraint failed")) << e.what();
    }
    // Reusing key "a" breaks the primary key, so this throws.
    EXPECT_THROW(db.execute("insert into t values(?,?)", {"a", "x"}), DatabaseError);
    EXPECT_THROW(db.execute("select * from nosuchtable"), DatabaseError);
    // Three values for a two-column table also throw, rather than being cut down to fit.
    EXPECT_THROW(db.execute("insert into t values(?,?)", {"c", "d", "e"}), DatabaseError);
}

TEST_F(DatabaseTest, OpenRejectsMissingDamagedAndForeignFiles)
{
    Database db;
    QString error;
    EXPECT_FALSE(db.open(dbPath(), {}, &error)); // missing: never created here
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dbPath()));

    {
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x' lack the header every SQLite file starts with.
        f.write(QByteArray(8192, 'x'));
    }
    EXPECT_FALSE(db.open(dbPath(), {}, &error));
    // A failed open leaves the object closed.
    EXPECT_FALSE(db.isOpen());

    QFile::remove(dbPath());
    makeDatabase("create table other (a text)");
    // The file is a valid database but lacks the required table, and the error names that table.
    EXPECT_FALSE(db.open(dbPath(), {"tblcardlib"}, &error));
    EXPECT_TRUE(error.contains("tblcardlib"));
    EXPECT_TRUE(db.open(dbPath(), {"other"}, &error));
    // A Database that was never opened throws on execute instead of returning a count.
    EXPECT_THROW(Database().execute("select 1"), DatabaseError); // not open
}

} // namespace
