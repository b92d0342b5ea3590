// quillet-xlsreader FILE: writes the first worksheet of an Excel 97-2003 workbook (.xls) to
// standard output in the form of XlsFrames.h. freexl reads out of bounds on some damaged
// workbooks, so the client never links it: it starts this program per file, with limits, and
// takes its output only when it is whole. The file is opened for reading only.
#include "platform/xlsreader/XlsFrames.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <freexl.h>

namespace
{

namespace frames = quillet::xlsframes;

class Output
{
  public:
    Output() { std::fwrite(frames::kMagic, 1, sizeof frames::kMagic, stdout); }
    void byte(std::uint8_t b) { std::fputc(b, stdout); }
    void u32(std::uint32_t v) { little(v, 4); }
    void u64(std::uint64_t v) { little(v, 8); }
    void text(const char *s)
    {
        const std::size_t n = s ? std::strlen(s) : 0;
        u32(static_cast<std::uint32_t>(n)); // freexl's texts are far below 4 GiB
        std::fwrite(s, 1, n, stdout);
    }
    // Ends the output; the exit status says whether all of it was written.
    int end()
    {
        byte(frames::kEnd);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }

  private:
    void little(std::uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

int fail(Output &out, frames::Failure failure, const void *handle)
{
    if (handle)
        freexl_close(handle);
    out.byte(frames::kFailure);
    out.byte(failure);
    return out.end();
}

void writeCell(Output &out, unsigned row, unsigned column, const FreeXL_CellValue &value)
{
    auto start = [&](frames::CellKind kind) {
        out.byte(frames::kCell);
        out.u32(row);
        out.u32(column);
        out.byte(kind);
    };
    switch (value.type) {
    case FREEXL_CELL_INT:
        start(frames::kInteger);
        out.u64(static_cast<std::uint64_t>(static_cast<std::int64_t>(value.value.int_value)));
        break;
    case FREEXL_CELL_DOUBLE: {
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof value.value.double_value);
        std::memcpy(&bits, &value.value.double_value, sizeof bits);
        start(frames::kNumber);
        out.u64(bits);
        break;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        start(value.type == FREEXL_CELL_DATE       ? frames::kDate
              : value.type == FREEXL_CELL_DATETIME ? frames::kDateTime
              : value.type == FREEXL_CELL_TIME     ? frames::kTime
                                                   : frames::kText);
        out.text(value.value.text_value);
        break;
    default: // empty
        break;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: quillet-xlsreader FILE.xls\n", stderr);
        return 2;
    }
    // Written in large blocks; the client reads it all before it looks at any of it.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    Output out;

    const void *handle = nullptr;
    const int rc = freexl_open(argv[1], &handle);
    if (rc == FREEXL_FILE_NOT_FOUND)
        return fail(out, frames::kMissing, handle);
    if (rc != FREEXL_OK)
        return fail(out, frames::kNotWorkbook, handle);

    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK)
        return fail(out, frames::kNotWorkbook, handle);
    // An encrypted workbook's cells would come out as ciphertext.
    if (password != FREEXL_BIFF_PLAIN)
        return fail(out, frames::kEncrypted, handle);

    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return fail(out, frames::kNotWorkbook, handle);
    rows = std::min(rows, frames::kMaxRows);

    out.byte(frames::kSheet);
    out.u32(rows);
    out.u32(columns);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c) {
            FreeXL_CellValue value{};
            if (freexl_get_cell_value(handle, r, static_cast<unsigned short>(c), &value) !=
                FREEXL_OK) {
                out.byte(frames::kCell);
                out.u32(r);
                out.u32(c);
                out.byte(frames::kUnreadable);
                continue;
            }
            writeCell(out, r, c, value);
        }
    freexl_close(handle);
    return out.end();
}
