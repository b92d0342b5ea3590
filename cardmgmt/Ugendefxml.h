#pragma once
// Reads a member list kept as an Excel 97-2003 workbook (.xls) and gives each row as
// "code=value" lines, where the code is the item kind its column holds. The column map comes
// from config.ini [IMPORTSTYLE] COLUMN_1, COLUMN_2, ... (numbered without gaps), else from the
// built-in table of the shipped member template. The workbook is read, never written.
#include "platform/XlsWorkbook.h"

#include <QString>
#include <QStringList>

class TGendefXML
{
  public:
    TGendefXML();
    ~TGendefXML();
    TGendefXML(const TGendefXML &) = delete;
    TGendefXML &operator=(const TGendefXML &) = delete;

    // 1: opened; `codes` then also holds the code of every column, sorted, without duplicates.
    // 0: empty file name. -1: not a ".xls" name (in any case) or the file cannot be read; the
    // reason is in LastFailure. Any workbook open before is closed first.
    int Open(const QString &fileName, QStringList &codes);
    int GetRowCount() const { return RowCount; }
    // Appends one "code=value" line per non-empty cell of the 1-based row, in column order;
    // nothing for a row outside 1..RowCount. False (nothing appended) when the row's cells
    // cannot be read.
    bool GetRowFields(int row, QStringList &lines) const;
    // The item-kind code of a 0-based column, as decimal text.
    QString GetColumnCode(int column) const;
    void Close();

    QStringList ColumnMap;
    int RowCount = 0;
    int ColCount = 0;
    bool Opened = false;
    quillet::platform::XlsOpenFailure LastFailure = quillet::platform::XlsOpenFailure::None;

  private:
    void LoadColumnMap();
    quillet::platform::XlsWorkbook book_;
};

// The text a cell shows: numbers with up to 15 significant digits and no exponent below 1e15
// (a mobile number reads "13800138000"), dates and times as the short date and long time of a
// Chinese desktop ("2024/1/5", "2024/3/9 8:05:07", "17:30:00").
QString CellText(const quillet::platform::XlsCell &cell);

// The value of the first "code=value" line of that code; empty when there is none.
QString FieldValue(const QStringList &lines, const QString &code);
