/*
 * Turns the byte stream written by the reader program into a checked XlsReaderOutput, refusing all
 * of it on any deviation, and serves cells from the result. A Cursor walks the bytes with
 * bounds-checked little-endian reads. parse() checks the magic, then reads either a failure code
 * or a sheet header followed by cell records, and it needs the end tag with nothing after it.
 * readCellValue fills one cell according to its kind tag. Cells are kept in strictly increasing
 * (row, column) order so that cell() can binary-search them.
 */
#include "platform/XlsReaderOutput.h"

#include "platform/xlsreader/XlsFrames.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quillet::platform
{
namespace
{

namespace frames = quillet::xlsframes;

// Reads little-endian numbers and byte runs; every read fails past the end.
class Cursor
{
  public:
    explicit Cursor(const QByteArray &bytes)
        : at_(bytes.constData()), end_(bytes.constData() + bytes.size())
    {
    }
    bool atEnd() const { return at_ == end_; }
    bool take(qsizetype n, const char **run)
    {
        // Testing the remaining length rather than at_ + n means no pointer past the buffer is
        // ever formed, and a negative n fails instead of moving backwards.
        if (n < 0 || end_ - at_ < n)
            return false;
        *run = at_;
        at_ += n;
        return true;
    }
    bool u8(quint8 *v) { return number(1, v); }
    bool u32(quint32 *v) { return number(4, v); }
    bool u64(quint64 *v) { return number(8, v); }

  private:
    template <typename T> bool number(int bytes, T *v)
    {
        const char *run = nullptr;
        if (!take(bytes, &run))
            return false;
        *v = 0;
        // Bytes are assembled from the last to the first, so the run 01 02 00 00 read as u32 gives
        // 0x00000201, which is 513.
        for (int i = bytes - 1; i >= 0; --i)
            *v = T(*v << 8) | T(static_cast<unsigned char>(run[i]));
        return true;
    }
    const char *at_;
    const char *end_;
};

bool readCellValue(Cursor &in, quint8 kind, XlsCell *cell, bool *unreadable)
{
    switch (kind) {
    case frames::kInteger: {
        quint64 v = 0;
        if (!in.u64(&v))
            return false;
        cell->kind = XlsCell::Integer;
        cell->integer = static_cast<qint64>(v);
        return true;
    }
    case frames::kNumber: {
        quint64 bits = 0;
        if (!in.u64(&bits))
            return false;
        cell->kind = XlsCell::Number;
        // Copies the 64 bits unchanged into the double, so the value keeps the reader's exact bit
        // pattern.
        std::memcpy(&cell->number, &bits, sizeof bits);
        return true;
    }
    case frames::kText:
    case frames::kDate:
    case frames::kDateTime:
    case frames::kTime: {
        quint32 n = 0;
        const char *run = nullptr;
        // A u32 length followed by that many UTF-8 bytes; a length larger than what remains makes
        // take() fail.
        if (!in.u32(&n) || !in.take(qsizetype(n), &run))
            return false;
        cell->kind = kind == frames::kDate       ? XlsCell::Date
                     : kind == frames::kDateTime ? XlsCell::DateTime
                     : kind == frames::kTime     ? XlsCell::Time
                                                 : XlsCell::Text;
        cell->text = QString::fromUtf8(run, qsizetype(n));
        return true;
    }
    // No value bytes follow this tag; the entry keeps an Empty cell and is flagged, so parsing
    // succeeds and only cell() throws for it.
    case frames::kUnreadable:
        *unreadable = true;
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<XlsReaderOutput> XlsReaderOutput::parse(const QByteArray &bytes)
{
    Cursor in(bytes);
    const char *magic = nullptr;
    if (!in.take(sizeof frames::kMagic, &magic) ||
        std::memcmp(magic, frames::kMagic, sizeof frames::kMagic) != 0)
        return std::nullopt;

    XlsReaderOutput out;
    quint8 tag = 0;
    if (!in.u8(&tag))
        return std::nullopt;
    if (tag == frames::kFailure) {
        quint8 failure = 0;
        if (!in.u8(&failure))
            return std::nullopt;
        switch (failure) {
        case frames::kMissing:
            out.failure_ = XlsOpenFailure::Missing;
            break;
        case frames::kEncrypted:
            out.failure_ = XlsOpenFailure::Encrypted;
            break;
        case frames::kNotWorkbook:
            out.failure_ = XlsOpenFailure::NotWorkbook;
            break;
        default:
            return std::nullopt;
        }
        // A failure output must be exactly the failure tag, its code and the end tag.
        if (!in.u8(&tag) || tag != frames::kEnd || !in.atEnd())
            return std::nullopt;
        return out;
    }

    quint32 rows = 0;
    quint32 columns = 0;
    // Both sizes are bounded by kMaxRows and kMaxColumns before they are stored as int.
    if (tag != frames::kSheet || !in.u32(&rows) || !in.u32(&columns) || rows > frames::kMaxRows ||
        columns > frames::kMaxColumns)
        return std::nullopt;
    out.rows_ = int(rows);
    out.columns_ = int(columns);
    for (;;) {
        if (!in.u8(&tag))
            return std::nullopt;
        if (tag == frames::kEnd)
            break;
        Entry e;
        quint8 kind = 0;
        if (tag != frames::kCell || !in.u32(&e.row) || !in.u32(&e.column) || !in.u8(&kind) ||
            e.row >= rows || e.column >= columns)
            return std::nullopt;
        // Each cell must come strictly after the previous one. For example, (2,5) after (2,5) or
        // (1,9) after (2,0) is rejected, which rules out duplicates and gives the sorted order
        // that cell() relies on.
        if (!out.cells_.empty()) {
            const Entry &last = out.cells_.back();
            if (std::pair(e.row, e.column) <= std::pair(last.row, last.column))
                return std::nullopt;
        }
        if (!readCellValue(in, kind, &e.cell, &e.unreadable))
            return std::nullopt;
        out.cells_.push_back(std::move(e));
    }
    // Bytes after the end tag make the whole output invalid.
    if (!in.atEnd())
        return std::nullopt;
    return out;
}

XlsCell XlsReaderOutput::cell(int row, int column) const
{
    if (row < 0 || column < 0)
        return {};
    const auto key = std::pair(quint32(row), quint32(column));
    // Finds the first entry not before the key; if it differs from the key, the reader did not
    // list that cell and an empty cell is returned.
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), key,
                                     [](const Entry &e, const std::pair<quint32, quint32> &k) {
                                         return std::pair(e.row, e.column) < k;
                                     });
    if (it == cells_.end() || std::pair(it->row, it->column) != key)
        return {};
    // Raised only when the flagged cell is asked for, so the rest of the sheet stays usable.
    if (it->unreadable)
        throw XlsError("cannot read cell " + std::to_string(row) + "," + std::to_string(column));
    return it->cell;
}

} // namespace quillet::platform
