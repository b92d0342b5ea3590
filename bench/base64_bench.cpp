// Base64 of a picture-sized buffer (the card limit of 204,800 bytes), next to a plain copy of
// the same bytes; "ratio_to_copy" is the time of the coding over the time of the copy.
#include "core/Ubase64.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <vector>

namespace
{

// Every benchmark here reports this many bytes per iteration to SetBytesProcessed.
constexpr qsizetype kPictureBytes = 204800;

const QByteArray &picture()
{
    // Built once, on first use, with the fixed seed 7, so every benchmark and every run codes the
    // same bytes.
    static const QByteArray bytes = [] {
        QByteArray b(kPictureBytes, Qt::Uninitialized);
        QRandomGenerator random(7);
        // fillRange writes quint32 words, so the count is bytes over 4: 204,800 / 4 = 51,200
        // words, which covers the buffer exactly.
        random.fillRange(reinterpret_cast<quint32 *>(b.data()), kPictureBytes / 4);
        return b;
    }();
    return bytes;
}

// Nanoseconds of one memcpy of `bytes` bytes, measured apart from the benchmark loop.
double copyNanoseconds(qsizetype bytes)
{
    std::vector<char> from(static_cast<size_t>(bytes), 'x'), to(static_cast<size_t>(bytes));
    // Averaged over 2,000 copies. DoNotOptimize and ClobberMemory keep the compiler from dropping
    // copies whose result is never read.
    constexpr int rounds = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

void reportRatio(benchmark::State &state, std::chrono::steady_clock::time_point start,
                 qsizetype copiedBytes)
{
    // Taken before copyNanoseconds runs, so its 2,000 copies stay out of the measured time. The
    // time runs from before the loop, so it includes the loop's own overhead.
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    const double perIteration = spent.count() / static_cast<double>(state.iterations());
    // For example, 300,000 ns per encode over 10,000 ns per copy gives 30.
    state.counters["ratio_to_copy"] = perIteration / copyNanoseconds(copiedBytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
}

void BM_CopyPicture(benchmark::State &state)
{
    const QByteArray &bytes = picture();
    std::vector<char> to(static_cast<size_t>(bytes.size()));
    for (auto _ : state) {
        std::memcpy(to.data(), bytes.constData(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
}
BENCHMARK(BM_CopyPicture);

void BM_Base64EncodePicture(benchmark::State &state)
{
    const QByteArray &bytes = picture();
    // Four characters per started group of three bytes, plus one: (204,800 + 2) / 3 = 68,267
    // groups, × 4 = 273,068, + 1 = 273,069.
    std::vector<char> text(static_cast<size_t>((bytes.size() + 2) / 3 * 4 + 1));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Base64Encode(text.data(), bytes.constData(), bytes.size()));
        benchmark::ClobberMemory();
    }
    reportRatio(state, start, bytes.size());
}
BENCHMARK(BM_Base64EncodePicture);

void BM_Base64DecodePicture(benchmark::State &state)
{
    const QByteArray text = Base64Encode(picture());
    // Three bytes per started group of four characters: a 273,068-character text gives 68,267 × 3
    // = 204,801 bytes.
    std::vector<unsigned char> bytes(static_cast<size_t>((text.size() + 3) / 4 * 3));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Base64Decode(bytes.data(), text.constData()));
        benchmark::ClobberMemory();
    }
    // The copy it is compared with is the decoded size, not the longer text.
    reportRatio(state, start, picture().size());
}
BENCHMARK(BM_Base64DecodePicture);

} // namespace
