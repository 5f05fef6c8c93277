// The raw data export (goal: 20,000 samples of 30 channels under 150 ms,
// linear in the samples), the average of 10 tests of 5,000 samples and
// 8 channels (goal: under 50 ms) and each edit of a 20,000-sample channel
// (goal: under 5 ms).
#include "mainapp/postrun/Averaging.h"
#include "mainapp/postrun/ExportCsv.h"
#include "mainapp/postrun/SampleEdits.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace kv::postrun;

void RawExport30Channels(benchmark::State &state)
{
    // Builds 30 columns in which column c holds s * 0.37 + c at sample s (c = 2, s = 10 gives
    // 5.7); only RawDataCsv is timed.
    const int samples = int(state.range(0));
    RawExport e;
    e.header = QStringLiteral("name=RUN\r\n");
    e.timeCaption = QStringLiteral("Time");
    e.count = samples;
    for (int c = 0; c < 30; ++c) {
        RawColumn column{QStringLiteral("Channel %1").arg(c), c, 48 + c, 1.36f, {}};
        for (int s = 0; s < samples; ++s)
            column.samples.push_back(float(s) * 0.37f + float(c));
        e.columns.push_back(std::move(column));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(RawDataCsv(e, u','));
    state.SetComplexityN(samples);
}
BENCHMARK(RawExport30Channels)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

// Ten tests of 5000 roller values, each shifted by its test number, with channels 50 to 57 each
// filled with its own code as a constant value.
void AverageTenTests(benchmark::State &state)
{
    std::vector<AverageTest> tests;
    for (int t = 0; t < 10; ++t) {
        AverageTest test;
        test.row = kv::analysis::emptyTestRow();
        test.row[13] = QStringLiteral("2.5");
        test.row[19] = QStringLiteral("1.02");
        test.count = 5000;
        for (int j = 0; j < 5000; ++j)
            test.roller.push_back(300.0f + float(j) * 0.6f + float(t));
        for (int code = 50; code < 58; ++code)
            test.channels[code].assign(5000, float(code));
        tests.push_back(std::move(test));
    }
    for (auto _ : state) {
        // The axis is rebuilt on every iteration, and all eight channels are averaged over it; it
        // is dereferenced without a check, so averageAxis must return a value for this input.
        const auto axis = averageAxis(tests, nullptr);
        for (int code = 50; code < 58; ++code)
            benchmark::DoNotOptimize(averageChannel(tests, *axis, code, 1));
    }
}
BENCHMARK(AverageTenTests)->Unit(benchmark::kMillisecond);

// Gives scale * (1000 + i % 997), plus an unscaled 900 on every 13th sample: with scale 1, i = 13
// gives 1013 + 900 = 1913.
std::vector<float> runOf(int samples, float scale)
{
    std::vector<float> x;
    for (int i = 0; i < samples; ++i)
        x.push_back(scale * float(1000 + i % 997) + float(i % 13 == 0) * 900);
    return x;
}

void EditsOfOneChannel(benchmark::State &state)
{
    const std::vector<float> roller = runOf(20000, 1), engine = runOf(20000, 3.1f);
    for (auto _ : state) {
        // A fresh copy of the engine run on each iteration means every iteration edits the same
        // starting data.
        std::vector<float> x = engine, lambda(20000);
        filterGlitches(x, 20000);
        lowPass(x, 15);
        engineFromRoller(roller, x, 20000, 3.0f, false);
        benchmark::DoNotOptimize(slipCurve(roller, engine, 3.0, true));
        lambdaCurve(roller, lambda, 12.4f, 2);
        benchmark::DoNotOptimize(lambda.data());
    }
}
BENCHMARK(EditsOfOneChannel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
