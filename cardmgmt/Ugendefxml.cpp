/*
 * Reads member rows from an .xls workbook and turns each row into "code=value" lines, one per
 * non-empty cell. A column's code comes from the ImportColumn settings or, when none are set, from
 * the built-in list. Open must succeed before GetRowFields yields anything. Close, also run by the
 * destructor and by each Open, releases the workbook and zeroes the counts. FieldValue looks a
 * code up in such lines.
 */
#include "cardmgmt/Ugendefxml.h"

#include "core/uSettings.h"

#include <QDate>
#include <QTime>
#include <array>

using quillet::platform::XlsCell;
using quillet::platform::XlsOpenFailure;

namespace
{

// Codes of the shipped member template's 14 columns; later columns have none ("0").
constexpr std::array<int, 14> kBuiltInColumns = {102, 101, 103, 104, 104, 104, 131,
                                                 132, 181, 182, 179, 179, 133, 135};

} // namespace

TGendefXML::TGendefXML()
{
    LoadColumnMap();
}

TGendefXML::~TGendefXML()
{
    Close();
}

void TGendefXML::LoadColumnMap()
{
    // Settings are read from entry 1 upward and stop at the first missing one, so a gap ends the
    // map. Entry 1 serves column 0.
    for (int n = 1;; ++n) {
        const quillet::config::SettingValue<QString> column = quillet::config::ImportColumn.at(n);
        if (!column.exists())
            break;
        ColumnMap << column.get();
    }
}

QString TGendefXML::GetColumnCode(int column) const
{
    // With a map, columns beyond its end get "101". Without one, columns beyond the 14 built-in
    // ones get "0".
    if (!ColumnMap.isEmpty())
        return column >= 0 && column < ColumnMap.size() ? ColumnMap.at(column)
                                                        : QStringLiteral("101");
    return QString::number(
        column >= 0 && column < int(kBuiltInColumns.size()) ? kBuiltInColumns[size_t(column)] : 0);
}

int TGendefXML::Open(const QString &fileName, QStringList &codes)
{
    if (fileName.isEmpty())
        return 0;
    // Any open workbook is closed first, even if the new name is then refused.
    Close();
    // Files from Windows often have their extension in capitals (SHEET.XLS).
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || fileName.mid(dot).compare(QLatin1String(".xls"), Qt::CaseInsensitive) != 0) {
        LastFailure = XlsOpenFailure::NotWorkbook;
        return -1;
    }
    // Opened is set before the attempt, so the Close on failure also releases book_.
    Opened = true;
    if (!book_.open(fileName, &LastFailure)) {
        Close();
        return -1;
    }
    RowCount = book_.rowCount();
    ColCount = book_.columnCount();
    // Each column's code is added to whatever codes already holds. Sorting and removing duplicates
    // then make, for example, the built-in three "104" columns one entry.
    for (int c = 0; c < ColCount; ++c)
        codes << GetColumnCode(c);
    codes.sort();
    codes.removeDuplicates();
    return 1;
}

bool TGendefXML::GetRowFields(int row, QStringList &lines) const
{
    // Rows are counted from 1. A row out of range adds nothing but still reports success.
    if (row < 1 || row > RowCount)
        return true;
    QStringList found;
    // Fields are gathered apart from lines, so a read error partway through adds none of the row.
    try {
        for (int c = 0; c < ColCount; ++c) {
            const QString text = CellText(book_.cell(row - 1, c));
            if (!text.isEmpty())
                found << GetColumnCode(c) + u'=' + text;
        }
    } catch (const quillet::platform::XlsError &) {
        return false;
    }
    lines << found;
    return true;
}

void TGendefXML::Close()
{
    if (!Opened)
        return;
    book_.close();
    Opened = false;
    RowCount = 0;
    ColCount = 0;
}

QString CellText(const XlsCell &cell)
{
    switch (cell.kind) {
    case XlsCell::Integer:
        return QString::number(cell.integer);
    case XlsCell::Number:
        // Fifteen significant digits hide binary noise: a cell holding 0.30000000000000004 gives
        // "0.3".
        return QString::number(cell.number, 'G', 15);
    case XlsCell::Date:
    case XlsCell::DateTime:
    case XlsCell::Time: {
        // "YYYY-MM-DD", "YYYY-MM-DD hh:mm:ss" or "hh:mm:ss"; parsed apart so that no time zone
        // can shift or refuse a value.
        const QString datePart = cell.kind == XlsCell::Time ? QString() : cell.text.left(10);
        const QString timePart = cell.kind == XlsCell::Date       ? QString()
                                 : cell.kind == XlsCell::DateTime ? cell.text.mid(11)
                                                                  : cell.text;
        const QDate date = QDate::fromString(datePart, Qt::ISODate);
        const QTime time = QTime::fromString(timePart, QStringLiteral("HH:mm:ss"));
        // If any present part fails to parse, the cell's raw text is returned unchanged.
        if ((!datePart.isEmpty() && !date.isValid()) || (!timePart.isEmpty() && !time.isValid()))
            return cell.text;
        QStringList parts;
        // Leading zeros of month, day and hour are dropped, with date and time joined by a space.
        if (date.isValid())
            parts << date.toString(QStringLiteral("yyyy/M/d"));
        if (time.isValid())
            parts << time.toString(QStringLiteral("H:mm:ss"));
        return parts.join(u' ');
    }
    case XlsCell::Text:
        return cell.text;
    case XlsCell::Empty:
        break;
    }
    return QString();
}

QString FieldValue(const QStringList &lines, const QString &code)
{
    // The prefix includes "=", so code "10" does not match a "101=" line. The first matching line
    // wins.
    const QString prefix = code + u'=';
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}
