#pragma once
// What quillet-xlsreader wrote (platform/xlsreader/XlsFrames.h), checked whole before any of
// it is used: the reader reads files from anywhere, so its output is outside input too.
#include "platform/XlsWorkbook.h"

#include <QByteArray>
#include <optional>
#include <vector>

namespace quillet::platform
{

class XlsReaderOutput
{
  public:
    // Nothing unless the bytes are exactly one well-formed output: the magic, a failure or a
    // sheet whose cells lie inside it in row order each once, the end, and nothing after it.
    static std::optional<XlsReaderOutput> parse(const QByteArray &bytes);

    // None when the reader read the sheet.
    XlsOpenFailure failure() const { return failure_; }
    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }
    // Empty for a cell the reader did not list; throws XlsError for one it could not read.
    XlsCell cell(int row, int column) const;

  private:
    struct Entry {
        quint32 row = 0;
        quint32 column = 0;
        bool unreadable = false;
        XlsCell cell;
    };
    XlsOpenFailure failure_ = XlsOpenFailure::None;
    int rows_ = 0;
    int columns_ = 0;
    std::vector<Entry> cells_; // sorted by row, then column
};

} // namespace quillet::platform
