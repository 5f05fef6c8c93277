// One long test of 20 channels closed and opened again six times in one
// process, as the operator reopens it: each opening should cost what the
// first does, the memory a closed test gives back being taken again
// without new pages, as the program keeps its freed memory. Run on its
// own, so that no other benchmark keeps memory alive; it reports the page
// faults of each opening.
#include "TestOpener.h"

#include "platform/HeapPolicy.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace
{

constexpr int kChannels = 20;
constexpr int kReopens = 6;

long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

void BM_Reopen(benchmark::State &state)
{
    kv::platform::KeepFreedMemory();
    bench::Opener o(static_cast<int>(state.range(0)), 1, kChannels);
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        o.forget();
        const long before = pageFaults();
        state.ResumeTiming();
        o.files.OpenFileList(o.paths);
        state.PauseTiming();
        faults += pageFaults() - before;
        state.ResumeTiming();
    }
    if (o.chart.testcount() != 1)
        state.SkipWithError("the test did not open");
    state.counters["faults_per_open"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Reopen)
    ->Arg(80000)
    ->Arg(320000)
    ->Iterations(kReopens)
    ->Unit(benchmark::kMillisecond);

} // namespace
