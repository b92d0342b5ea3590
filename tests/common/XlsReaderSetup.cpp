// Test programs read workbooks with the reader program of their own build; a test that points
// XlsWorkbook at another reader, or changes its limits, gets the settings back when it ends.
#include "common/FakeXlsReader.h"
#include "common/TestEnv.h"
#include "platform/XlsWorkbook.h"

QString quillet::test::builtXlsReader()
{
    return QString::fromUtf8(QUILLET_XLSREADER);
}

namespace
{

using quillet::platform::XlsWorkbook;

quillet::test::StateRestore saveReaderSettings()
{
    return [settings = XlsWorkbook::readerSettings()] { XlsWorkbook::setReaderSettings(settings); };
}

const bool registered = [] {
    auto settings = XlsWorkbook::readerSettings();
    settings.program = quillet::test::builtXlsReader();
    XlsWorkbook::setReaderSettings(settings);
    return quillet::test::registerProcessState(&saveReaderSettings);
}();

} // namespace
