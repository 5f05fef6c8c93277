// Opening and drawing test files: 20 files of 30 channels at several test
// lengths, opened through the program's open command and drawn on a
// 1920 x 1080 chart; and the opening alone, whose cost should grow
// linearly with the samples.
#include "TestOpener.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <map>
#include <memory>

using bench::Opener;

namespace
{

constexpr int kFiles = 20;
constexpr int kChannels = 30;

Opener &opener(int samples)
{
    static std::map<int, std::unique_ptr<Opener>> openers;
    std::unique_ptr<Opener> &o = openers[samples];
    if (!o)
        o = std::make_unique<Opener>(samples, kFiles, kChannels);
    return *o;
}

void BM_OpenAndDraw(benchmark::State &state)
{
    Opener &o = opener(static_cast<int>(state.range(0)));
    QImage img(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        o.forget();
        state.ResumeTiming();
        o.files.OpenFileList(o.paths);
        o.chart.ScaleAdjust();
        QPainter p(&img);
        o.chart.Render(&p, 1920, 1080, 0, 0, 0);
    }
    if (o.chart.testcount() != kFiles)
        state.SkipWithError("not every file opened");
}
BENCHMARK(BM_OpenAndDraw)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State &state)
{
    Opener &o = opener(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        o.forget();
        state.ResumeTiming();
        o.files.OpenFileList(o.paths);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Open)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
