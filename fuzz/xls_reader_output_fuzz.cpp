// The spreadsheet reader program's output as the client takes it in, and the cells of a sheet
// that it accepted.
#include "FuzzSupport.h"
#include "platform/XlsReaderOutput.h"

#include <algorithm>

using quillet::fuzz::require;
using quillet::platform::XlsError;
using quillet::platform::XlsOpenFailure;
using quillet::platform::XlsReaderOutput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto output = XlsReaderOutput::parse(quillet::fuzz::bytesOf(data, size));
    if (!output)
        return 0;
    require(output->rowCount() >= 0 && output->rowCount() <= 65536);
    require(output->columnCount() >= 0 && output->columnCount() <= 65535);
    if (output->failure() != XlsOpenFailure::None)
        require(output->rowCount() == 0 && output->columnCount() == 0);
    // A corner of the sheet, one past its edges: the dimensions alone may be billions of cells.
    const int rows = std::min(output->rowCount(), 64) + 1;
    const int columns = std::min(output->columnCount(), 64) + 1;
    for (int r = -1; r < rows; ++r)
        for (int c = -1; c < columns; ++c) {
            try {
                output->cell(r, c);
            } catch (const XlsError &) {
            }
        }
    return 0;
}
