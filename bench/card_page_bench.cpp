// Loading a department of 10,000 cards into the card page: the list reply's text in, the tree's
// nodes made, the first page of 9,999 rows shown and painted. Next to it a bare QTreeWidget
// filled with the same 9,999 rows of texts and painted; "ratio_to_tree" is the page's time over
// the bare widget's. The second page benchmark starts from the records the job thread hands
// over, which leaves out reading the reply (done by the server-call core, on the job thread).
#include "api/uctrlCard.h"
#include "cardmgmt/uCardList.h"
#include "cardmgmt/ufmQuilletMain.h"
#include "core/Ulog.h"
#include "core/udm.h"
#include "core/udm_com.h"

#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <json/writer.h>
#include <memory>

namespace
{

constexpr int kCards = 10000;
constexpr int kRows = TfmQuilletMain::RowsPerPage;

// The list reply as the service sends it, decoded to text as the transport hands it over.
const QString &replyText()
{
    static const QString text = [] {
        Json::Value cards(Json::arrayValue);
        for (int i = 0; i < kCards; ++i) {
            const std::string n = std::to_string(100000 + i);
            Json::Value c;
            c["cardid"] = "d-big-c" + n;
            c["101"] = "员工" + n;
            c["102"] = "示例科技有限公司";
            c["103"] = "大客户部";
            c["mails"].append("e" + n + "@example.com");
            c["mobiles"].append("139" + n + "00");
            c["tels"] = Json::Value(Json::arrayValue);
            c["status"] = i % 3 == 0 ? 0 : 30;
            c["selfsign"] = 0;
            c["signcount"] = 0;
            c["sort"] = i * 100 + 1;
            cards.append(c);
        }
        Json::Value root;
        Json::Value &value = root["returns"][0]["browcard_g"];
        value["returnCode"] = 0;
        value["returnValue"]["cards"] = cards;
        value["returnValue"]["tcount"] = kCards;
        value["returnValue"]["currenttime"] = Json::Int64(1700000000000);
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        b["emitUTF8"] = true;
        return QString::fromStdString(Json::writeString(b, root));
    }();
    return text;
}

// The reply walked into records, as the job thread does.
TRecordList<tagCARDINFO> cardsOf(const QString &reply)
{
    TCardService method;
    method.ParseReply(reply);
    method.WalkReply();
    TRecordList<tagCARDINFO> list;
    list.reserve(static_cast<size_t>(method.GetCount()));
    for (int i = 0; i < method.GetCount(); ++i)
        if (auto card = method.TakeItem<tagCARDINFO>(i))
            list.push_back(std::move(*card));
    return list;
}

// A private data folder with the local card library, as the page finds it after login.
struct Session {
    Session()
    {
        ::setenv("XDG_DATA_HOME", qPrintable(dir.path()), 1);
        ::setenv("XDG_STATE_HOME", qPrintable(dir.path()), 1);
        data = std::make_unique<Tdm>();
        library = std::make_unique<Tdm_com>();
        dm = data.get();
        dm_com = library.get();
        PrintLog = 0;
        library->UserInfo.UserId = "org-bench";
    }
    QTemporaryDir dir;
    std::unique_ptr<Tdm> data;
    std::unique_ptr<Tdm_com> library;
};

Session &session()
{
    static Session s;
    return s;
}

// The bare widget: six columns of texts, 9,999 rows.
class BareTree
{
  public:
    BareTree()
    {
        tree_.setColumnCount(6);
        tree_.setRootIsDecorated(false);
        tree_.setUniformRowHeights(true);
        tree_.resize(1040, 476);
        tree_.show();
        for (const tagCARDINFO &c : cardsOf(replyText())) {
            if (static_cast<int>(rows_.size()) == kRows)
                break;
            rows_.push_back({QString(), c.name, c.mobile, c.email, CardStatusText(c.status, true),
                             CardSignText(c)});
        }
    }
    void Fill()
    {
        QList<QTreeWidgetItem *> items;
        items.reserve(kRows);
        for (const QStringList &texts : rows_)
            items << new QTreeWidgetItem(texts);
        tree_.addTopLevelItems(items);
        tree_.repaint();
    }
    void Clear() { tree_.clear(); }

  private:
    QTreeWidget tree_;
    std::vector<QStringList> rows_;
};

class CardPage
{
  public:
    CardPage() : page_(nullptr)
    {
        session();
        page_.resize(1340, 516);
        page_.show();
    }
    // From the reply's text, or from records already read.
    void Load(const QString &reply) { Show(cardsOf(reply)); }
    void Show(TRecordList<tagCARDINFO> cards)
    {
        TCardTreeNode *root = Root();
        // Marked as the page marks a department it fetches, so unfolding it fetches nothing.
        root->Department()->loaded = true;
        tagDeptNodeLoad load;
        load.Departments.emplace();
        load.Cards = std::move(cards);
        page_.ApplyNodeLoad(root, std::move(load));
        page_.ExpandLoaded(root);
        page_.repaint();
    }
    int Rows() const { return page_.ListView1->Model()->Count(); }
    void Reset()
    {
        TCardTreeNode *root = page_.AddRootNode();
        const QSignalBlocker block(page_.TreeView1);
        page_.TreeView1->setCurrentItem(root);
    }

  private:
    TCardTreeNode *Root() const { return page_.RootNode(); }
    TfmQuilletMain page_;
};

double nanosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

double bareTreeNanoseconds()
{
    BareTree bare;
    constexpr int rounds = 5;
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        bare.Clear();
        const auto start = std::chrono::steady_clock::now();
        bare.Fill();
        total += nanosecondsSince(start);
    }
    return total / rounds;
}

void BM_BareTreeWidgetRows(benchmark::State &state)
{
    BareTree bare;
    for (auto _ : state) {
        state.PauseTiming();
        bare.Clear();
        state.ResumeTiming();
        bare.Fill();
    }
}

void BM_CardPageLoadDepartment(benchmark::State &state)
{
    CardPage page;
    double spent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.Reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        page.Load(replyText());
        spent += nanosecondsSince(start);
        if (page.Rows() != kRows)
            state.SkipWithError("the first page is not full");
    }
    state.counters["ratio_to_tree"] =
        spent / static_cast<double>(state.iterations()) / bareTreeNanoseconds();
}

void BM_CardPageShowReadDepartment(benchmark::State &state)
{
    CardPage page;
    const TRecordList<tagCARDINFO> read = cardsOf(replyText());
    double spent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.Reset();
        TRecordList<tagCARDINFO> cards = read;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        page.Show(std::move(cards));
        spent += nanosecondsSince(start);
        if (page.Rows() != kRows)
            state.SkipWithError("the first page is not full");
    }
    state.counters["ratio_to_tree"] =
        spent / static_cast<double>(state.iterations()) / bareTreeNanoseconds();
}

} // namespace

BENCHMARK(BM_BareTreeWidgetRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardPageLoadDepartment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardPageShowReadDepartment)->Unit(benchmark::kMillisecond);
