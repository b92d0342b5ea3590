// Workbooks are read by the reader program, outside this process: damaged workbooks that make
// freexl read out of bounds, readers that die, dawdle or write nonsense, and the checks on what
// the reader writes. The cells of sound sheets are tested with the member list reader
// (cardmgmt's spreadsheet tests).
#include "common/FakeXlsReader.h"
#include "common/TestEnv.h"
#include "common/UiWait.h"
#include "platform/XlsReaderOutput.h"
#include "platform/XlsWorkbook.h"
#include "platform/xlsreader/XlsFrames.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace quillet::test
{
namespace
{

using platform::XlsCell;
using platform::XlsError;
using platform::XlsOpenFailure;
using platform::XlsReaderOutput;
using platform::XlsWorkbook;
namespace frames = quillet::xlsframes;

QString sheet(const char *name)
{
    return fixturePath(QStringLiteral("sheets/") + QString::fromLatin1(name));
}

// Every non-empty cell as "row,column=text", so a test sees at once what a sheet gave.
QStringList cellsOf(const XlsWorkbook &book)
{
    // A closed or failed workbook reports zero rows and columns, so this gives an empty list for
    // it.
    QStringList out;
    for (int r = 0; r < book.rowCount(); ++r)
        for (int c = 0; c < book.columnCount(); ++c) {
            const XlsCell cell = book.cell(r, c);
            if (cell.kind != XlsCell::Empty)
                out << QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(cell.text);
        }
    return out;
}

class XlsWorkbookTest : public QuilletTest
{
};

// Under the sanitizers, freexl's reads out of bounds ended this whole test program; now the
// reader meets them in its own process and the client only sees a workbook it cannot use.
TEST_F(XlsWorkbookTest, WorkbooksThatMakeFreexlReadOutOfBoundsLeaveThisProcessAlone)
{
    const struct {
        const char *file;
        bool opens;
    } cases[] = {
        {"freexl-stack-overread.xls", false},
        {"freexl-heap-overread.xls", false},
        {"freexl-leak.xls", true}, // freexl leaks, then finds one empty row
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        XlsWorkbook book;
        XlsOpenFailure why = XlsOpenFailure::None;
        EXPECT_EQ(book.open(sheet(c.file), &why), c.opens);
        // A failure may come from freexl refusing the file or from the reader process dying, so
        // either reason is accepted.
        if (!c.opens) { // refused by freexl, or the reader died of it
            EXPECT_TRUE(why == XlsOpenFailure::NotWorkbook || why == XlsOpenFailure::Unreadable)
                << int(why);
        }
        // A workbook that opens here still has no non-empty cell.
        EXPECT_EQ(cellsOf(book), QStringList());
    }
}

TEST_F(XlsWorkbookTest, AReaderThatFailsIsReportedAndLeavesNothingOpen)
{
    const QString folder = env().temp();
    const QString never = folder + QStringLiteral("/never-written");
    // A FIFO that no one ever writes, so a script reading it blocks without using CPU time.
    ASSERT_EQ(::mkfifo(QFile::encodeName(never).constData(), 0600), 0);
    // Whole seconds of the event wait; for a wait of 10000 ms this is 10, longer than the limits
    // under test.
    const QByteArray lateSeconds = QByteArray::number(kEventWaitMs / 1000);
    const struct {
        const char *what;
        QByteArray body;
        std::function<void(platform::XlsReaderSettings &)> limit;
        XlsOpenFailure why;
    } cases[] = {
        {"the real reader through the script", R"(exec "$real" "$1")", {}, XlsOpenFailure::None},
        {"killed mid-way",
         R"("$real" "$1" | head -c 40; kill -KILL $$)",
         {},
         XlsOpenFailure::Unreadable},
        {"cut short with status 0", R"("$real" "$1" | head -c 40)", {}, XlsOpenFailure::Unreadable},
        {"not the reader's form", "echo 'Name,Mobile'", {}, XlsOpenFailure::Unreadable},
        {"whole output, then status 3", R"("$real" "$1"; exit 3)", {}, XlsOpenFailure::Unreadable},
        {"a byte after the end", R"("$real" "$1"; printf E)", {}, XlsOpenFailure::Unreadable},
        {"more output than allowed", R"(exec "$real" "$1")", [](auto &s) { s.outputBytes = 64; },
         XlsOpenFailure::Unreadable},
        // Waits on a pipe nobody writes to, using no CPU time, so only the wall-clock limit can
        // end it; left alone it would read the workbook minutes later.
        {"past the time-out",
         "read -t " + lateSeconds + " <> '" + QFile::encodeName(never) + R"('; exec "$real" "$1")",
         [](auto &s) { s.timeoutMs = 300; }, XlsOpenFailure::Unreadable},
        // Busy for minutes, so only the CPU limit can end it however slowly a loaded machine
        // lets it run; left alone it would read the workbook.
        {"past the CPU time",
         "while ((SECONDS < " + lateSeconds + R"()); do :; done; exec "$real" "$1")",
         [](auto &s) {
             // One CPU second ends the busy loop, while the wall-clock limit is raised to three
             // event waits so it cannot fire first.
             s.cpuSeconds = 1;
             s.timeoutMs = 3 * kEventWaitMs;
         },
         XlsOpenFailure::Unreadable},
        {"past the memory", R"(x=$(head -c 200000000 /dev/zero | tr '\0' x); exec "$real" "$1")",
         [](auto &s) { s.memoryBytes = qint64(64) << 20; }, XlsOpenFailure::Unreadable},
        {"no reader program", "", [&](auto &s) { s.program = folder + "/none"; },
         XlsOpenFailure::NoReader},
    };
    // Reapplied at the start of every case, so a limit set by an earlier case does not carry over.
    const platform::XlsReaderSettings before = XlsWorkbook::readerSettings();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        XlsWorkbook::setReaderSettings(before);
        XlsWorkbook book;
        // Opening a sound workbook first lets a failing case show that a workbook already open
        // gets closed.
        ASSERT_TRUE(book.open(sheet("members.xls")));
        useFakeXlsReader(folder, c.body);
        if (c.limit) {
            auto settings = XlsWorkbook::readerSettings();
            c.limit(settings);
            XlsWorkbook::setReaderSettings(settings);
        }
        XlsOpenFailure why = XlsOpenFailure::None;
        // Success is expected only for the None case, and the reported reason must match either
        // way.
        EXPECT_EQ(book.open(sheet("members.xls"), &why), c.why == XlsOpenFailure::None);
        EXPECT_EQ(why, c.why);
        if (c.why == XlsOpenFailure::None) {
            EXPECT_EQ(book.rowCount(), 8);
            continue;
        }
        // The workbook open before is closed too.
        EXPECT_FALSE(book.isOpen());
        EXPECT_EQ(book.rowCount(), 0);
        EXPECT_EQ(book.columnCount(), 0);
        // Reading a cell of the closed workbook gives Empty rather than throwing.
        EXPECT_EQ(book.cell(1, 1).kind, XlsCell::Empty);
    }
}

// The reader's output put together by hand.
class Frames
{
  public:
    // Every output starts with the magic bytes; each builder appends and returns itself so frames
    // chain.
    Frames() { bytes_.append(frames::kMagic, sizeof frames::kMagic); }
    Frames &u8(int v)
    {
        bytes_.append(char(v));
        return *this;
    }
    // Integers are written little-endian whatever the host order.
    Frames &u32(quint32 v) { return raw(qToLittleEndian(v)); }
    Frames &u64(quint64 v) { return raw(qToLittleEndian(v)); }
    Frames &sheet(quint32 rows, quint32 columns)
    {
        return u8(frames::kSheet).u32(rows).u32(columns);
    }
    // Only the tag, position and kind are written; a value, if any, is appended after this by u64
    // or text.
    Frames &cell(quint32 row, quint32 column, int kind)
    {
        return u8(frames::kCell).u32(row).u32(column).u8(kind);
    }
    // A 32-bit byte count precedes the UTF-8 bytes.
    Frames &text(const QByteArray &utf8)
    {
        u32(quint32(utf8.size()));
        bytes_.append(utf8);
        return *this;
    }
    Frames &bytes(const QByteArray &b)
    {
        bytes_.append(b);
        return *this;
    }
    Frames &end() { return u8(frames::kEnd); }
    // Lets a chain be passed wherever a QByteArray is expected.
    operator QByteArray() const { return bytes_; }

  private:
    template <typename T> Frames &raw(T v)
    {
        // Copies the value's bytes as they lie; callers convert to little-endian first.
        bytes_.append(reinterpret_cast<const char *>(&v), sizeof v);
        return *this;
    }
    QByteArray bytes_;
};

TEST_F(XlsWorkbookTest, TheReadersOutputGivesEveryKindOfCell)
{
    double quarter = 0.25;
    quint64 bits = 0;
    // The double travels as its raw 64-bit pattern, copied rather than cast.
    std::memcpy(&bits, &quarter, sizeof bits);
    // quint64(-42) wraps to the two's-complement pattern, which must read back as -42; the text
    // cell keeps its control character.
    const QByteArray bytes = Frames()
                                 .sheet(3, 4)
                                 .cell(0, 0, frames::kInteger)
                                 .u64(quint64(-42))
                                 .cell(0, 3, frames::kNumber)
                                 .u64(bits)
                                 .cell(1, 1, frames::kText)
                                 .text("张三 \x01")
                                 .cell(1, 2, frames::kDate)
                                 .text("2024-01-05")
                                 .cell(2, 0, frames::kDateTime)
                                 .text("2024-03-09 08:05:07")
                                 .cell(2, 1, frames::kTime)
                                 .text("17:30:00")
                                 .cell(2, 3, frames::kUnreadable)
                                 .end();
    const std::optional<XlsReaderOutput> out = XlsReaderOutput::parse(bytes);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->failure(), XlsOpenFailure::None);
    EXPECT_EQ(out->rowCount(), 3);
    EXPECT_EQ(out->columnCount(), 4);
    EXPECT_EQ(out->cell(0, 0).kind, XlsCell::Integer);
    EXPECT_EQ(out->cell(0, 0).integer, -42);
    EXPECT_EQ(out->cell(0, 3).kind, XlsCell::Number);
    EXPECT_EQ(out->cell(0, 3).number, 0.25);
    const struct {
        int row, column;
        XlsCell::Kind kind;
        const char *text;
    } texts[] = {{1, 1, XlsCell::Text, "张三 \x01"},
                 {1, 2, XlsCell::Date, "2024-01-05"},
                 {2, 0, XlsCell::DateTime, "2024-03-09 08:05:07"},
                 {2, 1, XlsCell::Time, "17:30:00"}};
    for (const auto &t : texts) {
        EXPECT_EQ(out->cell(t.row, t.column).kind, t.kind) << t.text;
        EXPECT_EQ(out->cell(t.row, t.column).text, QString::fromUtf8(t.text));
    }
    // A cell the reader did not list, or one outside the sheet, reads as Empty.
    EXPECT_EQ(out->cell(0, 1).kind, XlsCell::Empty); // not listed
    EXPECT_EQ(out->cell(9, 9).kind, XlsCell::Empty);
    // An unreadable cell parses fine and throws only when it is read.
    EXPECT_THROW(out->cell(2, 3), XlsError); // freexl could not read it

    // A failure frame is the failure tag, one reason byte and the end tag, with no sheet.
    const struct {
        QByteArray bytes;
        XlsOpenFailure failure;
    } failures[] = {
        {Frames().u8(frames::kFailure).u8(frames::kMissing).end(), XlsOpenFailure::Missing},
        {Frames().u8(frames::kFailure).u8(frames::kEncrypted).end(), XlsOpenFailure::Encrypted},
        {Frames().u8(frames::kFailure).u8(frames::kNotWorkbook).end(),
         XlsOpenFailure::NotWorkbook}};
    for (const auto &f : failures) {
        const std::optional<XlsReaderOutput> failed = XlsReaderOutput::parse(f.bytes);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->failure(), f.failure);
        // A failed workbook has no rows.
        EXPECT_EQ(failed->rowCount(), 0);
    }
}

TEST_F(XlsWorkbookTest, OutputThatIsNotWholeAndWellFormedIsRefused)
{
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"another version",
         [] {
             QByteArray b = Frames().sheet(0, 0).end();
             // The byte at index 4 is changed to 2; the case name calls this another version.
             b[4] = 2;
             return b;
         }()},
        {"no end", Frames().sheet(1, 1).cell(0, 0, frames::kInteger).u64(1)},
        {"a byte after the end", Frames().sheet(1, 1).end().u8(0)},
        {"an unknown tag", Frames().sheet(1, 1).u8('X').end()},
        {"an unknown failure", Frames().u8(frames::kFailure).u8(9).end()},
        {"a failure without its end", Frames().u8(frames::kFailure).u8(frames::kMissing)},
        {"rows past BIFF8's", Frames().sheet(65537, 1).end()},
        {"columns past 16 bits", Frames().sheet(1, 65536).end()},
        {"a cell below the sheet", Frames().sheet(2, 2).cell(2, 0, frames::kUnreadable).end()},
        {"a cell right of the sheet", Frames().sheet(2, 2).cell(0, 2, frames::kUnreadable).end()},
        {"a cell twice", Frames()
                             .sheet(2, 2)
                             .cell(1, 1, frames::kUnreadable)
                             .cell(1, 1, frames::kUnreadable)
                             .end()},
        {"cells out of order", Frames()
                                   .sheet(2, 2)
                                   .cell(1, 0, frames::kUnreadable)
                                   .cell(0, 1, frames::kUnreadable)
                                   .end()},
        {"an unknown kind", Frames().sheet(1, 1).cell(0, 0, 8).end()},
        {"a number cut short", Frames().sheet(1, 1).cell(0, 0, frames::kNumber).u32(0).end()},
        {"a text longer than the rest",
         Frames().sheet(1, 1).cell(0, 0, frames::kText).u32(0xffffffff).bytes("ab").end()},
    };
    // Each output must be refused as a whole: ranges within 65536 rows and 65535 columns, cells
    // inside the sheet, strictly in row-then-column order and never twice, known kinds, and
    // payloads that fit in the bytes that remain.
    for (const auto &c : cases)
        EXPECT_FALSE(XlsReaderOutput::parse(c.bytes)) << c.what;
}

} // namespace
} // namespace quillet::test
