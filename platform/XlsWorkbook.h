#pragma once
// Reads the first worksheet of an Excel 97-2003 workbook (.xls, BIFF) through freexl. The file
// is only ever opened for reading and is closed again by close(), a new open() or destruction.
//
// Failures: open() answers whether it worked and why not; reading a cell of the open sheet
// throws XlsError when the workbook's data for it is broken; a cell outside the sheet is empty.
#include "platform/Error.h"

#include <QString>
#include <QtGlobal>

namespace quillet::platform
{

class XlsError : public Error
{
  public:
    using Error::Error;
};

enum class XlsOpenFailure {
    None,
    Missing,     // no such file, or it cannot be read
    Encrypted,   // protected by a password
    NotWorkbook, // damaged, or not a BIFF workbook at all
};

struct XlsCell {
    enum Kind { Empty, Integer, Number, Text, Date, DateTime, Time };
    Kind kind = Empty;
    qint64 integer = 0;
    double number = 0;
    // Text cells as stored; dates as "YYYY-MM-DD", date-times as "YYYY-MM-DD hh:mm:ss", times
    // as "hh:mm:ss".
    QString text;
};

class XlsWorkbook
{
  public:
    XlsWorkbook() = default;
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook &) = delete;
    XlsWorkbook &operator=(const XlsWorkbook &) = delete;

    // Opens the workbook and its first sheet, closing the one open before. On failure nothing
    // is open and *why (when given) says what was wrong.
    bool open(const QString &path, XlsOpenFailure *why = nullptr);
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    // The sheet's used rows and columns, counted from the first; 0 when nothing is open.
    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }
    // 0-based row and column.
    XlsCell cell(int row, int column) const;

  private:
    const void *handle_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
};

} // namespace quillet::platform
