// Batch card making from a 1,000-row member list (tests/fixtures/sheets/members_1000.xls):
// reading every row, generating each card from a template and storing it in the local card
// library, next to freexl reading the same cells alone in this process and the client's reading
// of them through the reader program; "ratio_to_read" is the import's time over the bare read's.
#include "card/uGenCard.h"
#include "cardmgmt/Ugendefxml.h"
#include "cardmgmt/uGenMultCards.h"
#include "core/udm.h"
#include "core/udm_com.h"
#include "platform/XlsWorkbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <freexl.h>
#include <memory>

namespace
{

const QString kDepartment = QStringLiteral("BENCH-DEPT");

QString sheetPath()
{
    return QStringLiteral(QUILLET_SOURCE_DIR "/tests/fixtures/sheets/members_1000.xls");
}

// Every cell of the first sheet through freexl, texts copied out as the reader does.
size_t readCells()
{
    const void *handle = nullptr;
    size_t bytes = 0;
    if (freexl_open(QFile::encodeName(sheetPath()).constData(), &handle) == FREEXL_OK &&
        freexl_select_active_worksheet(handle, 0) == FREEXL_OK) {
        unsigned rows = 0;
        unsigned short columns = 0;
        freexl_worksheet_dimensions(handle, &rows, &columns);
        for (unsigned r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell{};
                if (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK &&
                    (cell.type == FREEXL_CELL_SST_TEXT || cell.type == FREEXL_CELL_TEXT))
                    bytes += QString::fromUtf8(cell.value.text_value).size();
            }
    }
    freexl_close(handle);
    return bytes;
}

double readNanoseconds()
{
    static const double ns = [] {
        constexpr int kRounds = 20;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i)
            benchmark::DoNotOptimize(readCells());
        const std::chrono::duration<double, std::nano> spent =
            std::chrono::steady_clock::now() - start;
        return spent.count() / kRounds;
    }();
    return ns;
}

// A data folder in a temporary home with an empty local card library.
class Library
{
  public:
    Library()
    {
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
            ::setenv(name, QFile::encodeName(dir_.path()).constData(), 1);
        tdm_ = std::make_unique<Tdm>();
        com_ = std::make_unique<Tdm_com>();
        dm_com = com_.get();
    }
    ~Library() { dm_com = nullptr; }
    void clear() { com_->ADOConnection1.execute(QStringLiteral("delete from tblcardlib")); }

  private:
    QTemporaryDir dir_;
    std::unique_ptr<Tdm> tdm_;
    std::unique_ptr<Tdm_com> com_;
};

QString templateXml()
{
    QString s = QStringLiteral("<C><S><NO>1</NO>");
    int y = 2;
    for (int kind : {101, 102, 103, 104, 131, 133, 179, 181}) {
        s += QStringLiteral("<I><TP>%1</TP><T>x</T><P><x>5</x><y>%2</y><h>5</h><w>40</w><d>0</d>"
                            "<f>宋体</f><s>8</s><c>000000</c></P></I>")
                 .arg(kind)
                 .arg(y);
        y += 6;
    }
    return s + QStringLiteral("<P><h>55</h><w>90</w><c>FFFFFF</c></P></S></C>");
}

void BM_FreexlReadCells(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readCells());
}

// The reader program of this build, started per workbook as the client starts it.
void useBuiltReader()
{
    auto settings = quillet::platform::XlsWorkbook::readerSettings();
    settings.program = QString::fromUtf8(QUILLET_XLSREADER);
    quillet::platform::XlsWorkbook::setReaderSettings(settings);
}

void BM_ReadCellsThroughReader(benchmark::State &state)
{
    useBuiltReader();
    for (auto _ : state) {
        quillet::platform::XlsWorkbook book;
        size_t chars = 0;
        if (book.open(sheetPath()))
            for (int r = 0; r < book.rowCount(); ++r)
                for (int c = 0; c < book.columnCount(); ++c)
                    chars += size_t(book.cell(r, c).text.size());
        benchmark::DoNotOptimize(chars);
    }
}

void BM_ImportSheetIntoLocalLibrary(benchmark::State &state)
{
    useBuiltReader();
    Library library;
    const double bare = readNanoseconds();
    int made = 0;
    double spentNs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TGendefXML reader;
        QStringList codes;
        reader.Open(sheetPath(), codes);
        TGenCard generator;
        generator.AddTemplate(templateXml());
        generator.SetFieldCodes({"101", "103", "104", "133", "179"});
        made =
            GenMultCards(reader, generator, QStringLiteral("示例科技有限公司"), kDepartment).Made;
        spentNs +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
        state.PauseTiming();
        library.clear();
        state.ResumeTiming();
    }
    state.counters["cards"] = made;
    state.counters["ratio_to_read"] = spentNs / static_cast<double>(state.iterations()) / bare;
}

} // namespace

BENCHMARK(BM_FreexlReadCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCellsThroughReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSheetIntoLocalLibrary)->Unit(benchmark::kMillisecond);
