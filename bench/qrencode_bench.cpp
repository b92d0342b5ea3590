// QR encoding, mask chosen by the encoder: ours against libqrencode on the same texts.
#include "community/Uqrencode.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <qrencode.h>
#include <string>

namespace
{

using Clock = std::chrono::steady_clock;

// DenseRange(0, 3) passes kinds 0 to 3. Any value above 2 falls to the default.
std::string benchText(int kind)
{
    switch (kind) {
    case 0: // a group's link, what the QR dialog encodes
        return "http://127.0.0.1:8090/qr.html?action=3&groupid=8a2b7c9d0e1f42&cardremark=";
    case 1: // an exhibition group's link with a name in per-cent encoded GBK
        return "http://127.0.0.1:8090/qr.htm?action=3&groupid=4711&cardremark="
               "%c8%ba%b6%fe+Quillet+2024+%d5%b9%bb%e1";
    case 2: { // 600 bytes of mixed words and numbers
        std::string s;
        // Appends the phrase plus the current length until at least 600 bytes, then the result is
        // cut to exactly 600.
        while (s.size() < 600)
            s += "Quillet card 13800138000 ABC-42 " + std::to_string(s.size());
        return s.substr(0, 600);
    }
    default: // a large symbol: 2400 bytes
        std::string s;
        while (s.size() < 2400)
            s += "group notice, member list, 0123456789; ";
        return s.substr(0, 2400);
    }
}

void BM_QrEncodeAgainstLibqrencode(benchmark::State &state)
{
    const std::string text = benchText(static_cast<int>(state.range(0)));
    // A single encoder is reused across iterations. Its Version is read after each successful
    // encode.
    auto ours = std::make_unique<TQREncode>();
    Clock::duration oursTime{};
    Clock::duration theirsTime{};
    int version = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool ok = ours->Encode(0, 0, true, -1, text.c_str(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(ours->Modules);
        const auto middle = Clock::now();
        // Version 0 lets libqrencode pick the smallest symbol that fits. It uses level L, 8-bit
        // mode and case-sensitive input.
        QRcode *theirs = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
        benchmark::DoNotOptimize(theirs);
        theirsTime += Clock::now() - middle;
        oursTime += middle - start;
        // On failure, this iteration's times are already added, and the loop stops.
        if (!ok || !theirs) {
            state.SkipWithError("a text did not encode");
            QRcode_free(theirs);
            break;
        }
        // Keeps the version from the last successful iteration for the counter.
        version = ours->Version;
        QRcode_free(theirs);
    }
    const double n = static_cast<double>(state.iterations());
    const double oursSeconds = std::chrono::duration<double>(oursTime).count();
    const double theirsSeconds = std::chrono::duration<double>(theirsTime).count();
    if (oursSeconds > 0 && theirsSeconds > 0) {
        state.counters["version"] = version;
        state.counters["ours_us"] = oursSeconds / n * 1e6;
        state.counters["libqrencode_us"] = theirsSeconds / n * 1e6;
        // For example, 30 µs for ours against 20 µs gives 1.5, exactly the goal.
        state.counters["time_vs_libqrencode"] = oursSeconds / theirsSeconds; // goal: <= 1.5
    }
}
BENCHMARK(BM_QrEncodeAgainstLibqrencode)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
