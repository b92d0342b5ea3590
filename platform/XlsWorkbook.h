#pragma once
// Reads the first worksheet of an Excel 97-2003 workbook (.xls, BIFF). The workbook is read by
// our reader program quillet-xlsreader (freexl), started per file under limits of memory, CPU
// time and wall-clock time, and its cells are then served from memory; the file is only ever
// read. Whatever the reader does on a damaged file stays in its own process.
//
// Failures: open() answers whether it worked and why not; reading a cell of the open sheet
// throws XlsError when the workbook's data for it is broken; a cell outside the sheet is empty.
#include "platform/Error.h"

#include <QString>
#include <QtGlobal>
#include <memory>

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
    Unreadable,  // the reader crashed, ran out of time or memory, or its output was not whole
    NoReader,    // the reader program could not be started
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

// The reader program and what one run of it may use.
struct XlsReaderSettings {
    QString program; // empty: quillet-xlsreader in the folder of the running program
    qint64 memoryBytes = qint64(1) << 30; // address space
    int cpuSeconds = 20;
    int timeoutMs = 30000;
    qint64 outputBytes = qint64(32) << 20;
};

class XlsReaderOutput;

class XlsWorkbook
{
  public:
    XlsWorkbook();
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook &) = delete;
    XlsWorkbook &operator=(const XlsWorkbook &) = delete;

    // Opens the workbook and its first sheet, closing the one open before. On failure nothing
    // is open and *why (when given) says what was wrong.
    bool open(const QString &path, XlsOpenFailure *why = nullptr);
    void close();
    bool isOpen() const { return sheet_ != nullptr; }

    // The sheet's used rows and columns, counted from the first; 0 when nothing is open.
    int rowCount() const;
    int columnCount() const;
    // 0-based row and column. Safe to call from several threads while nothing opens or closes.
    XlsCell cell(int row, int column) const;

    // Process-wide; tests point them at a reader of their own.
    static XlsReaderSettings readerSettings();
    static void setReaderSettings(const XlsReaderSettings &settings);

  private:
    std::unique_ptr<const XlsReaderOutput> sheet_;
};

} // namespace quillet::platform
