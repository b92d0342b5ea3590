// Listing the local cards of one department: ListLocalCards (each card's summary parsed from its
// XML) against a bare select of the same rows, per card, for 10,000 cards.
#include "core/udm.h"
#include "core/udm_com.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace
{

// The same count sets how many cards are inserted, the size every iteration must return, and the
// per-card divisor.
constexpr int kCards = 10000;
const QString kDepartment = QStringLiteral("BENCH-DEPT");

// A card as the editor writes it: two sides, text items with their property fragments.
QString cardXml(int n)
{
    // The index fills the last four digits of the ID and sets y as 5 + index × 5; index 3 gives
    // "0003" and y 20.00.
    auto item = [](int kind, const QString &text, int index) {
        return QStringLiteral("<I><TP>%1</TP><T>%2</T><ID>{0F8FAD5B-D9CB-469F-A165-70867728%3}</ID>"
                              "<P><x>10.00</x><y>%4.00</y><h>4.20</h><w>40.00</w><d>0</d>"
                              "<f>微软雅黑</f><s>8</s><c>000000</c><m>0</m><b>0</b></P></I>")
            .arg(kind)
            .arg(text)
            .arg(index, 4, 10, QChar(u'0'))
            .arg(5 + index * 5);
    };
    const QString sideP = QStringLiteral("<P><h>55.00 </h><w>90.00</w><c>FFFFFF</c></P>");
    // The front has items with indexes 1–8. The name, phone and mail vary with n; n = 7 gives
    // phone 13800000007.
    QString front =
        QStringLiteral("<S><NO>1</NO>") + item(101, QStringLiteral("张三%1").arg(n), 1) +
        item(102, QStringLiteral("示例科技有限公司"), 2) + item(103, QStringLiteral("市场部"), 3) +
        item(104, QStringLiteral("市场总监"), 4) +
        item(179, QStringLiteral("1380000%1").arg(n, 4, 10, QChar(u'0')), 5) +
        item(181, QStringLiteral("010-12345678"), 6) +
        item(133, QStringLiteral("user%1@example.com").arg(n), 7) +
        item(131, QStringLiteral("北京市海淀区示例路1号"), 8) + sideP + "</S>";
    // The back has items with indexes 9 and 10, so each card holds ten items over two sides.
    QString back = QStringLiteral("<S><NO>2</NO>") + item(101, QStringLiteral("Zhang San"), 9) +
                   item(135, QStringLiteral("www.example.com"), 10) + sideP + "</S>";
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><C>") + front + back + "</C>";
}

// A data folder in a temporary home holding kCards local cards of one department.
class Library
{
  public:
    // A function-local static builds the library once, on the first call, and both benchmarks
    // share it. The 10,001 inserts therefore happen once per process, outside any timed loop.
    static Library &instance()
    {
        static Library library;
        return library;
    }
    quillet::platform::Database &db() { return com_->ADOConnection1; }

  private:
    // dir_ exists before the body runs, because members are built first. The environment points at
    // it before Tdm and Tdm_com are made.
    Library()
    {
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
            ::setenv(name, QFile::encodeName(dir_.path()).constData(), 1);
        tdm_ = std::make_unique<Tdm>();
        com_ = std::make_unique<Tdm_com>();
        // The global dm_com is set before the first InsertLocalCard call.
        dm_com = com_.get();
        // One transaction wraps all 10,001 inserts rather than one per row.
        db().execute(QStringLiteral("begin"));
        for (int n = 0; n < kCards; ++n)
            InsertLocalCard(cardXml(n), QString(), kDepartment);
        // One extra card in another department, so a correct filter must still return exactly
        // kCards rows.
        InsertLocalCard(cardXml(0), QString(), QStringLiteral("OTHER-DEPT"));
        db().execute(QStringLiteral("commit"));
    }
    // dir_ is declared first, so it is destroyed last, after com_ and tdm_.
    QTemporaryDir dir_;
    std::unique_ptr<Tdm> tdm_;
    std::unique_ptr<Tdm_com> com_;
};

// An iteration-invariant rate, inverted, reports seconds per card. For example, 50 ms per
// iteration over 10,000 cards shows 5 µs.
void perCard(benchmark::State &state)
{
    state.counters["per_card"] = benchmark::Counter(
        kCards, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ListLocalCards(benchmark::State &state)
{
    // Forces the one-time build before the timed loop.
    Library::instance();
    for (auto _ : state) {
        auto cards = ListLocalCards(kDepartment);
        if (!cards || cards->size() != kCards)
            state.SkipWithError("wrong card count");
        benchmark::DoNotOptimize(cards);
    }
    perCard(state);
}
BENCHMARK(BM_ListLocalCards)->Unit(benchmark::kMillisecond);

void BM_BareSelectOfTheSameRows(benchmark::State &state)
{
    auto &db = Library::instance().db();
    for (auto _ : state) {
        // Reads the same three columns per row with no XML parsing, as the baseline for
        // ListLocalCards.
        auto rows = db.query(
            QStringLiteral("select fsCardID, fnStatus, fsData from tblcardlib where fsUserID=?"),
            {kDepartment});
        int count = 0;
        while (rows.next()) {
            QString id = rows.text(0);
            qint64 status = rows.integer(1);
            QString data = rows.text(2);
            benchmark::DoNotOptimize(id);
            benchmark::DoNotOptimize(status);
            benchmark::DoNotOptimize(data);
            ++count;
        }
        if (count != kCards)
            state.SkipWithError("wrong row count");
    }
    perCard(state);
}
BENCHMARK(BM_BareSelectOfTheSameRows)->Unit(benchmark::kMillisecond);

} // namespace
