// The walk of a 10,000-card list reply (parse, entries, one record per card) by the card list
// method the pages use ("browcard_g", served by the method table), next to a bare jsoncpp parse
// of the same text; "ratio_to_parse" is the walk's time over the parse's.
#include "api/uctrlCard.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <json/reader.h>
#include <json/writer.h>
#include <memory>

namespace
{

constexpr int kCards = 10000;

// prefix + n (a literal before a temporary trips a false -Wrestrict in GCC 12).
std::string cat(const char *prefix, int n)
{
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

const std::string &replyText()
{
    static const std::string text = [] {
        Json::Value list(Json::arrayValue);
        for (int i = 0; i < kCards; ++i) {
            Json::Value c;
            c["cardid"] = cat("c", 100000 + i);
            c["101"] = cat("张三", i);
            c["102"] = "示例科技有限公司";
            c["103"] = cat("部门", i % 40);
            c["mails"].append(cat("user", i) + "@example.cn");
            c["mobiles"].append(cat("1380000", 1000 + i % 9000));
            c["tels"].append(cat("010-6000", i % 10000));
            c["status"] = i % 3;
            c["selfsign"] = i % 2;
            c["signcount"] = 0;
            c["sort"] = i;
            list.append(c);
        }
        Json::Value root;
        root["returns"][0]["browcard_g"]["returnCode"] = 0;
        root["returns"][0]["browcard_g"]["returnValue"]["cards"] = list;
        root["returns"][0]["browcard_g"]["returnValue"]["tcount"] = kCards;
        root["returns"][0]["browcard_g"]["returnValue"]["currenttime"] = Json::Int64(1700000000000);
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        b["emitUTF8"] = true;
        return Json::writeString(b, root);
    }();
    return text;
}

// Nanoseconds of one bare parse of the reply, measured apart from the benchmark loop.
double parseNanoseconds()
{
    const std::string &text = replyText();
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    constexpr int rounds = 10;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        Json::Value v;
        reader->parse(text.data(), text.data() + text.size(), &v, nullptr);
        benchmark::DoNotOptimize(v);
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

void BM_BareJsonParse(benchmark::State &state)
{
    const std::string &text = replyText();
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    for (auto _ : state) {
        Json::Value v;
        reader->parse(text.data(), text.data() + text.size(), &v, nullptr);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

void BM_WalkCardListReply(benchmark::State &state)
{
    // The reply arrives from the transport as UTF-16 text.
    const QString reply = QString::fromStdString(replyText());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        TCardService m;
        m.ParseReply(reply);
        m.WalkReply();
        if (m.GetCount() != kCards)
            state.SkipWithError("wrong item count");
        benchmark::DoNotOptimize(m.GetItem(kCards - 1));
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    state.counters["ratio_to_parse"] =
        spent.count() / static_cast<double>(state.iterations()) / parseNanoseconds();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(replyText().size()));
}

} // namespace

BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkCardListReply)->Unit(benchmark::kMillisecond);
