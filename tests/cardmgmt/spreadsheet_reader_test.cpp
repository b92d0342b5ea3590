// The member spreadsheet reader: the column map of config.ini, the code=value lines of the
// fixture sheets (tests/fixtures/sheets, made by make_sheets.py), and files it must refuse.
#include "cardmgmt/Ugendefxml.h"
#include "cardmgmt_test_support.h"
#include "common/FileHelpers.h"
#include "core/udm.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace quillet::test
{
namespace
{

using platform::XlsCell;
using platform::XlsOpenFailure;

// Path of a file under the fixture sheets folder.
QString sheet(const char *name)
{
    return fixturePath(QStringLiteral("sheets/") + QString::fromLatin1(name));
}

class SpreadsheetReaderTest : public CardMgmtTest
{
  public:
    // [IMPORTSTYLE] with exactly these keys (number -> code).
    void setColumnMap(const QList<QPair<int, QString>> &keys)
    {
        // Deletes COLUMN_1 to COLUMN_20 and then writes only the given keys. An ASSERT that fails
        // here returns from this helper alone.
        platform::IniFile ini(ConfigIniPath());
        const QString section = QStringLiteral("IMPORTSTYLE");
        for (int n = 1; n <= 20; ++n)
            ASSERT_TRUE(ini.deleteKey(section, QStringLiteral("COLUMN_%1").arg(n)));
        for (const auto &[n, code] : keys)
            ASSERT_TRUE(ini.writeString(section, QStringLiteral("COLUMN_%1").arg(n), code));
    }

    // GetRowFields is expected to return true even for a row outside the sheet; the list then
    // stays empty.
    QStringList row(TGendefXML &reader, int r)
    {
        QStringList lines;
        EXPECT_TRUE(reader.GetRowFields(r, lines));
        return lines;
    }
};

TEST_F(SpreadsheetReaderTest, ColumnMapComesFromConfigOrTheBuiltInTable)
{
    struct Case {
        const char *what;
        QList<QPair<int, QString>> keys;
        bool keepShipped;
        qsizetype mapSize;
        QStringList codes; // of the 0-based columns 0..15
    };
    // The shipped map has 14 entries, which is why the shipped case expects a map size of 14.
    const QStringList shipped{"102", "101", "103", "104", "104", "104", "131",
                              "132", "181", "182", "179", "179", "133", "135"};
    // Traced through the cases: a gap at COLUMN_4 stops the map at 3 entries. Columns past the map
    // read "101" while the map has entries, but "0" with no keys, when the built-in table covers
    // columns 0 to 13. A code such as "abc" is kept as text.
    const Case cases[] = {
        {"shipped config.ini", {}, true, 14, shipped + QStringList{"101", "101"}},
        {"gap after COLUMN_3",
         {{1, "179"}, {2, "101"}, {3, "133"}, {5, "102"}},
         false,
         3,
         {"179", "101", "133", "101", "101"}},
        {"no key: built-in table", {}, false, 0, shipped + QStringList{"0", "0"}},
        {"a code that is not a number travels as it is", {{1, "abc"}}, false, 1, {"abc", "101"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // setColumnMap rewrites config.ini, and the cases run in order, so the shipped case has to
        // come first, while the file is untouched.
        if (!c.keepShipped)
            setColumnMap(c.keys);
        TGendefXML reader;
        EXPECT_EQ(reader.ColumnMap.size(), c.mapSize);
        QStringList codes;
        for (int i = 0; i < c.codes.size(); ++i)
            codes << reader.GetColumnCode(i);
        EXPECT_EQ(codes, c.codes);
    }
}

TEST_F(SpreadsheetReaderTest, RowsBecomeCodeValueLinesAsTheSheetShowsThem)
{
    TGendefXML reader;
    QStringList codes{"999"};
    // Open returns 1 on success and merges the sheet's codes into the caller's list, keeping
    // "999".
    ASSERT_EQ(reader.Open(sheet("members.xls"), codes), 1);
    // The caller's list keeps what it held, sorted, each code once.
    EXPECT_EQ(codes, (QStringList{"101", "102", "103", "104", "131", "132", "133", "135", "179",
                                  "181", "182", "999"}));
    // The heading counts as row 1, so eight rows means seven rows below it.
    EXPECT_EQ(reader.GetRowCount(), 8);
    EXPECT_EQ(row(reader, 1).first(), QStringLiteral("102=单位")); // the heading is a row too
    // Numbers as a spreadsheet shows them: no exponent for a mobile number, both mobiles kept.
    EXPECT_EQ(row(reader, 2),
              (QStringList{"102=示例科技有限公司", "101=张三", "103=市场部", "104=市场总监",
                           "104=高级经济师", "131=北京市海淀区示例路1号", "132=100000",
                           "181=010-12345678", "182=010-12345679", "179=13800138000",
                           "179=13900139000", "133=zhangsan@example.com", "135=www.example.com"}));
    EXPECT_EQ(FieldValue(row(reader, 2), QStringLiteral("179")), QStringLiteral("13800138000"));
    // Blank texts are cells with text; an empty row gives nothing.
    EXPECT_EQ(row(reader, 5), (QStringList{"101=   ", "179=13600136000"}));
    EXPECT_EQ(row(reader, 7), QStringList());
    // Dates and times as a Chinese desktop shows them; fractions and large numbers.
    EXPECT_EQ(row(reader, 8), (QStringList{"101=赵六 <R&D> \"Q\"\x01\x1f", "103=技术部\x0b",
                                           "104=2024/1/5", "104=2024/3/9 8:05:07", "104=17:30:00",
                                           "132=0.25", "181=1E+15", "179=13500135000"}));
    // Rows outside 1..RowCount add nothing.
    EXPECT_EQ(row(reader, 0), QStringList());
    // Row 9 is past the 8-row count, so it gives an empty list.
    EXPECT_EQ(row(reader, 9), QStringList());
}

TEST_F(SpreadsheetReaderTest, CellTextsOfEveryKind)
{
    // Number cells are printed without float noise: 0.1 + 0.2 gives "0.3", and 1e-5 gives "1E-05".
    // Dates lose their leading zeros, and text that cannot be parsed as a date is kept as it is.
    struct Case {
        XlsCell cell;
        const char *text;
    } const cases[] = {
        {{XlsCell::Empty, 0, 0, {}}, ""},
        {{XlsCell::Integer, -42, 0, {}}, "-42"},
        {{XlsCell::Number, 0, 13800138000.0, {}}, "13800138000"},
        {{XlsCell::Number, 0, 123456789012345.0, {}}, "123456789012345"},
        {{XlsCell::Number, 0, 0.1 + 0.2, {}}, "0.3"},
        {{XlsCell::Number, 0, 1e-5, {}}, "1E-05"},
        {{XlsCell::Date, 0, 0, "2024-12-31"}, "2024/12/31"},
        {{XlsCell::DateTime, 0, 0, "2024-03-09 00:00:00"}, "2024/3/9 0:00:00"},
        {{XlsCell::Time, 0, 0, "09:05:00"}, "9:05:00"},
        {{XlsCell::Date, 0, 0, "not a date"}, "not a date"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CellText(c.cell), QString::fromUtf8(c.text)) << c.text;
}

// The workbook's later sheet is not read: only the 2 rows of the first sheet are counted.
TEST_F(SpreadsheetReaderTest, OnlyTheFirstSheetIsRead)
{
    TGendefXML reader;
    QStringList codes;
    ASSERT_EQ(reader.Open(sheet("second_sheet.xls"), codes), 1);
    EXPECT_EQ(reader.GetRowCount(), 2);
    EXPECT_EQ(row(reader, 2), (QStringList{"101=孙八", "179=13800000004"}));
}

TEST_F(SpreadsheetReaderTest, ColumnsMappedAlikeGiveOneCode)
{
    // Columns 1 and 2 both map to 101. The code list holds 101 once, the row keeps both lines, and
    // FieldValue returns the first of them.
    setColumnMap({{1, "101"}, {2, "101"}, {3, "179"}});
    TGendefXML reader;
    QStringList codes;
    ASSERT_EQ(reader.Open(sheet("three_columns.xls"), codes), 1);
    EXPECT_EQ(codes, (QStringList{"101", "179"}));
    EXPECT_EQ(row(reader, 2), (QStringList{"101=甲", "101=乙", "179=13800000001"}));
    EXPECT_EQ(FieldValue(row(reader, 2), QStringLiteral("101")), QStringLiteral("甲"));
}

// Files from Windows often have their extension in capitals: a workbook is read whatever the
// case of its name, and only ".xls" names are taken.
TEST_F(SpreadsheetReaderTest, AWorkbookIsReadWhateverTheCaseOfItsExtension)
{
    // The lower-case copy is read first, and its codes, row count and row 2 are the baseline that
    // every renamed copy must match.
    TGendefXML lower;
    QStringList expected;
    ASSERT_EQ(lower.Open(sheet("members.xls"), expected), 1);
    for (const char *name : {"SHEET.XLS", "Sheet.Xls", "名单.xlS"}) {
        SCOPED_TRACE(name);
        const QString file = env().temp() + u'/' + QString::fromUtf8(name);
        ASSERT_TRUE(QFile::copy(sheet("members.xls"), file));
        TGendefXML reader;
        QStringList codes;
        ASSERT_EQ(reader.Open(file, codes), 1) << int(reader.LastFailure);
        EXPECT_EQ(codes, expected);
        EXPECT_EQ(reader.GetRowCount(), lower.GetRowCount());
        EXPECT_EQ(row(reader, 2), row(lower, 2));
    }
    // These copies hold a valid workbook, yet their names do not end in ".xls" in any case ("XLS"
    // has no dot), so each is refused as NotWorkbook.
    for (const char *name : {"SHEET.XLSX", "SHEET.XLS.TXT", "SHEET.XL", "XLS"}) {
        SCOPED_TRACE(name);
        const QString file = env().temp() + u'/' + QString::fromUtf8(name);
        ASSERT_TRUE(QFile::copy(sheet("members.xls"), file));
        TGendefXML reader;
        QStringList codes;
        EXPECT_EQ(reader.Open(file, codes), -1);
        EXPECT_EQ(reader.LastFailure, XlsOpenFailure::NotWorkbook);
    }
}

// Each case first opens the good sheet and then the failing file. The failed Open must leave
// nothing of the good sheet: no rows, no row 2 and no codes.
TEST_F(SpreadsheetReaderTest, FilesThatCannotBeReadAreRefusedAndCloseTheOneBefore)
{
    struct Case {
        QString file;
        int result;
        XlsOpenFailure why;
    } const cases[] = {
        {env().temp() + QStringLiteral("/members.txt"), -1, XlsOpenFailure::NotWorkbook},
        {env().temp() + QStringLiteral("/missing.xls"), -1, XlsOpenFailure::Missing},
        {sheet("encrypted.xls"), -1, XlsOpenFailure::Encrypted},
        {sheet("damaged.xls"), -1, XlsOpenFailure::NotWorkbook},
        {sheet("not_biff.xls"), -1, XlsOpenFailure::NotWorkbook},
        {env().temp(), -1, XlsOpenFailure::NotWorkbook}, // a folder, no extension
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        TGendefXML reader;
        QStringList codes;
        ASSERT_EQ(reader.Open(sheet("members.xls"), codes), 1);
        codes.clear();
        EXPECT_EQ(reader.Open(c.file, codes), c.result);
        EXPECT_EQ(reader.LastFailure, c.why);
        EXPECT_TRUE(codes.isEmpty());
        // Nothing of the first workbook is left to read.
        EXPECT_EQ(reader.GetRowCount(), 0);
        EXPECT_EQ(row(reader, 2), QStringList());
    }
    TGendefXML reader;
    QStringList codes;
    // An empty path gives 0, unlike the -1 returned for files that cannot be read.
    EXPECT_EQ(reader.Open(QString(), codes), 0);
}

TEST_F(SpreadsheetReaderTest, TheWorkbookIsNeverWritten)
{
    const QString file = env().temp() + QStringLiteral("/list.xls");
    ASSERT_TRUE(QFile::copy(sheet("members.xls"), file));
    // A read-only file opens too: nothing asks to write it.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
    // The bytes and the modification time are taken before reading, and both must be unchanged
    // afterwards.
    const QByteArray before = readFile(file);
    const QDateTime modified = QFileInfo(file).lastModified();
    {
        TGendefXML reader;
        QStringList codes;
        ASSERT_EQ(reader.Open(file, codes), 1);
        QStringList lines;
        // Every row from 1 to the row count is read before the file is opened a second time.
        for (int r = 1; r <= reader.GetRowCount(); ++r)
            ASSERT_TRUE(reader.GetRowFields(r, lines));
        ASSERT_EQ(reader.Open(file, codes), 1); // a second open of the same file
    }
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(QFileInfo(file).lastModified(), modified);
}

} // namespace
} // namespace quillet::test
