// Benchmarks run with a QApplication on the offscreen platform, as card drawing needs one.
#include "resources/resources_init.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <malloc.h>

int main(int argc, char **argv)
{
    // Freed memory stays with the process from one round to the next, large blocks included: a
    // round measures the work, not the system taking back the previous round's memory (a card
    // list is tens of megabytes, a card text hundreds of kilobytes) and faulting it in again,
    // which costs more on some virtual machines than the work itself.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    quillet_resources_init();
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
