#include "platform/XlsWorkbook.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>
#include <string>

namespace quillet::platform
{

XlsWorkbook::~XlsWorkbook()
{
    close();
}

bool XlsWorkbook::open(const QString &path, XlsOpenFailure *why)
{
    close();
    auto fail = [&](XlsOpenFailure failure, const void *handle) {
        if (handle)
            freexl_close(handle);
        if (why)
            *why = failure;
        return false;
    };
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return fail(XlsOpenFailure::Missing, nullptr);

    const void *handle = nullptr;
    // freexl reads the file with fopen "rb" and never writes it.
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (rc == FREEXL_FILE_NOT_FOUND)
        return fail(XlsOpenFailure::Missing, handle);
    if (rc != FREEXL_OK)
        return fail(XlsOpenFailure::NotWorkbook, handle);

    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK)
        return fail(XlsOpenFailure::NotWorkbook, handle);
    // An encrypted workbook's cells would come out as ciphertext.
    if (password != FREEXL_BIFF_PLAIN)
        return fail(XlsOpenFailure::Encrypted, handle);

    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return fail(XlsOpenFailure::NotWorkbook, handle);

    handle_ = handle;
    rows_ = int(qMin(rows, 65536u)); // BIFF8's limit
    columns_ = columns;
    if (why)
        *why = XlsOpenFailure::None;
    return true;
}

void XlsWorkbook::close()
{
    if (handle_)
        freexl_close(handle_);
    handle_ = nullptr;
    rows_ = 0;
    columns_ = 0;
}

XlsCell XlsWorkbook::cell(int row, int column) const
{
    XlsCell out;
    if (!handle_ || row < 0 || column < 0 || row >= rows_ || column >= columns_)
        return out;
    FreeXL_CellValue value{};
    const int rc =
        freexl_get_cell_value(handle_, unsigned(row), static_cast<unsigned short>(column), &value);
    if (rc != FREEXL_OK)
        throw XlsError("cannot read cell " + std::to_string(row) + "," + std::to_string(column) +
                       " (freexl " + std::to_string(rc) + ")");
    switch (value.type) {
    case FREEXL_CELL_INT:
        out.kind = XlsCell::Integer;
        out.integer = value.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        out.kind = XlsCell::Number;
        out.number = value.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        out.kind = value.type == FREEXL_CELL_DATE       ? XlsCell::Date
                   : value.type == FREEXL_CELL_DATETIME ? XlsCell::DateTime
                   : value.type == FREEXL_CELL_TIME     ? XlsCell::Time
                                                        : XlsCell::Text;
        out.text = QString::fromUtf8(value.value.text_value ? value.value.text_value : "");
        break;
    default:
        break;
    }
    return out;
}

} // namespace quillet::platform
