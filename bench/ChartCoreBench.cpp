// Hot paths of the chart core: the per-row acquisition step, the rewriting
// of a recorded row, the whole-test power recalculation and the sample
// block. "allocs" counts heap allocations per iteration (0 for the
// per-sample paths).
#include "AllocationCount.h"

#include "chartcontrol/model/ChartModel.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

namespace
{

using namespace kv::chart;

// A loaded test of `samples` rows: roller, engine, power, torque, load cell,
// analog and thermocouple channels up to `channels`, three of them
// calculated, a few smoothed; the test stays selected.
void fillTest(ChartModel &m, int samples, int channels)
{
    m.AddTest(samples);
    std::vector<std::int16_t> keys = {CH_ROLLER, CH_ENGINE, CH_POWER, CH_TORQUE, CH_LCELL};
    for (std::int16_t k = 65; static_cast<int>(keys.size()) < channels - 3; ++k) {
        if (k != CH_LCELL)
            keys.push_back(k);
    }
    for (const std::int16_t k : keys)
        m.AddCh(k, 0);
    const char *formulas[] = {"C0*R", "(C1 > 3000) ? 50 : 30", "d(C0) + i(CA) * 0.5"};
    for (int f = 0; f < 3; ++f) {
        const std::int16_t ch = m.AddCh(static_cast<std::int16_t>(116 + f), 0);
        m.setInfo(ch, chcalculated, 1);
        m.setInfo(ch, chformula, QString::fromLatin1(formulas[f]));
        m.setInfo(ch, chmaxv, 0.0f);
    }
    m.setInfo(m.FindCh(65), chfilter, 8);
    m.setInfo(m.FindCh(66), chfilter, 20);
    m.setTest(TD_HFfilter, 10);
    for (int i = 0; i < samples; ++i) {
        const float t = static_cast<float>(i) / 50.0f;
        for (int c = 0; c < m.currentTest()->channelCount(); ++c) {
            const float v = 1000.0f + 40.0f * t * static_cast<float>(c + 1) + std::sin(t);
            m.setDataMatrix(i, static_cast<std::int16_t>(c), v);
        }
    }
}

// One row processed in a test of 20 channels, of the given length; its
// second argument puts a 0.2 s noise span every 1,000 rows, so a long test
// shows whether the rows written over noise cost more as the test grows.
void BM_ProcessRow(benchmark::State &state)
{
    ChartModel m;
    const auto kSamples = static_cast<std::int32_t>(state.range(0));
    fillTest(m, kSamples, 20);
    if (state.range(1) != 0)
        for (std::int32_t first = 500; first + 10 < kSamples; first += 1000)
            m.currentTest()->writtenRows.add(first, first + 10);
    m.Process(-1, 0);
    std::int32_t pos = 50;
    const long before = kv::bench::allocationCount();
    for (auto _ : state) {
        m.Process(pos, 0);
        if (++pos == kSamples)
            pos = 50;
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(kv::bench::allocationCount() - before),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ProcessRow)->Args({5000, 0})->Args({300000, 0})->Args({300000, 1});

// One row of a recording of the given length whose formula reads a 10 Hz
// and a 300 Hz channel at the row's time, beside a channel the ring held no
// value of that never sends (its rows are marked as without value): the
// cost of a row stays that of a short test's.
void BM_RecordRowOwnRates(benchmark::State &state)
{
    const auto kRows = static_cast<std::int32_t>(state.range(0));
    ChartModel m;
    m.setGch(0, chkey, CH_ROLLER);
    m.setGch(1, chkey, 75);
    m.setGch(2, chkey, 76);
    m.setGch(3, chkey, 77);
    m.setTestsel(TEST_GRD);
    m.Process(-1, 1);
    for (std::int32_t r = 0; r < 50; ++r) {
        m.setDataMatrix(r, 0, 1000.0f);
        m.setDataMatrix(r, 1, 1.0f);
        m.setDataMatrix(r, 2, 2.0f);
        m.Process(r, 1);
    }
    m.AddTest(kRows);
    m.AddCh(CH_ROLLER, 0);
    const struct {
        std::int16_t key;
        int rate;
    } own[] = {{75, 10}, {76, 300}, {77, 50}};
    for (const auto &c : own)
        m.setInfo(m.AddCh(c.key, kRows * c.rate / 50), chfreq, c.rate);
    const std::int16_t f = m.AddCh(116, 0);
    m.setInfo(f, chcalculated, 1);
    m.setInfo(f, chformula, QStringLiteral("CK + CL"));
    m.Process(-1, 0);
    std::int32_t pos = 50;
    const long before = kv::bench::allocationCount();
    for (auto _ : state) {
        m.setDataMatrix(pos, 0, 1000.0f);
        m.Process(pos, 0);
        if (++pos == kRows) {
            state.PauseTiming();
            m.Process(-1, 0);
            pos = 50;
            state.ResumeTiming();
        }
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(kv::bench::allocationCount() - before),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RecordRowOwnRates)->Arg(5000)->Arg(300000);

void BM_HPcalculate(benchmark::State &state)
{
    ChartModel m;
    fillTest(m, 5000, 20);
    const long before = kv::bench::allocationCount();
    for (auto _ : state)
        m.HPcalculate();
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(kv::bench::allocationCount() - before),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HPcalculate)->Unit(benchmark::kMillisecond);

// One recorded row of a 300,000-sample test rewritten in its 20 channels,
// each write lowering the channel's maximum (a step test rewrites the row
// that holds it while the speed climbs); the grid reads every channel's
// figures once per 50 rows, as the chart's refresh does. Goal: under 1 % of
// the 2 ms a row has at the controller's highest rate, that is
// rows_per_cpu_second above 50,000.
void BM_RewriteRowLoweringTheMaxima(benchmark::State &state)
{
    constexpr std::int32_t kSamples = 300000;
    constexpr std::int32_t kPre = 50;
    constexpr int kChannels = 20;
    ChartModel m;
    m.AddTest(kSamples);
    for (std::int16_t k = 0; k < kChannels; ++k)
        m.AddCh(static_cast<std::int16_t>(CH_ROLLER + k), 0);
    m.setTest(TD_PreCount, kPre);
    // A falling ramp: the largest kept sample is the first row to rewrite.
    const auto ramp = [&m] {
        for (std::int16_t c = 0; c < kChannels; ++c)
            for (std::int32_t i = 0; i < kSamples; ++i)
                m.setDataMatrix(i, c, static_cast<float>(kSamples - i));
    };
    ramp();
    std::int32_t pos = kPre;
    float figures = 0;
    const long before = kv::bench::allocationCount();
    for (auto _ : state) {
        if (pos == kSamples) {
            state.PauseTiming();
            ramp();
            pos = kPre;
            state.ResumeTiming();
        }
        for (std::int16_t c = 0; c < kChannels; ++c)
            m.setDataMatrix(pos, c, 0.5f);
        if (++pos % 50 == 0)
            for (std::int16_t c = 0; c < kChannels; ++c)
                figures += m.Info(c, chmax).toFloat() + m.Info(c, chmin).toFloat();
    }
    benchmark::DoNotOptimize(figures);
    state.counters["rows_per_cpu_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(kv::bench::allocationCount() - before),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RewriteRowLoweringTheMaxima);

void BM_Save(benchmark::State &state)
{
    QTemporaryDir dir;
    ChartModel m;
    fillTest(m, 5000, 30);
    m.setTest(TD_Recalculable, 0);
    const QString path = dir.filePath(QStringLiteral("bench.kv1"));
    const QString header = QStringLiteral("name=bench\r\nchannels=30\r\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(m.Save(path, header));
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State &state)
{
    QTemporaryDir dir;
    ChartModel m;
    fillTest(m, 5000, 30);
    const QString path = dir.filePath(QStringLiteral("bench.kv1"));
    m.Save(path, QStringLiteral("name=bench\r\n"));
    for (auto _ : state)
        benchmark::DoNotOptimize(m.Load(path));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
