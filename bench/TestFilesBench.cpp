// Opening and drawing test files: 20 files of 30 channels at several test
// lengths, opened through the program's open command and drawn on a
// 1920 x 1080 chart; the opening alone, whose cost should grow linearly
// with the samples; and one long test of 20 channels closed and opened
// again and again in the same process, as the operator reopens it.
#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/analysis/TestFile.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/analysis/TestRecalc.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/testfiles/TestFiles.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

using namespace kv::chart;

namespace
{

constexpr int kFiles = 20;
constexpr int kChannels = 30;
constexpr int kLongChannels = 20;

// A program's test file side over a chart control, with `fileCount` files
// of `channelCount` channels of `samples` samples written into a folder of
// its own.
struct Opener {
    explicit Opener(int samples, int fileCount = kFiles, int channelCount = kChannels)
    {
        app.chart = &chart;
        app.units.speed_label = QStringLiteral("KMH");
        chart.resize(1920, 1080);
        for (int c = 0; c < channelCount; ++c) {
            const auto row = static_cast<std::int16_t>(c);
            chart.setGch(row, chkey, 48 + c);
            chart.setGch(row, chvisible, 1);
            chart.setGch(row, chmax, 6000.0f);
        }
        files.hooks.AddTest = [this](const QString &f) { kv::analysis::AddTest(context, f); };
        files.hooks.ActCoeficientesEnsayo = [this] {
            kv::analysis::ActCoeficientesEnsayo(context);
        };
        files.SetTestFolder(dir.path());
        for (int t = 0; t < fileCount; ++t) {
            chart.AddTest(samples);
            for (int c = 0; c < channelCount; ++c) {
                const std::int16_t ch = chart.AddCh(static_cast<std::int16_t>(48 + c), samples);
                const float step = 5000.0f / static_cast<float>(samples);
                for (int k = 0; k < samples; ++k)
                    chart.setDataMatrix(k, ch, 1000.0f + 100.0f * c +
                                                   500.0f * std::sin(k * step * 0.001f + t));
            }
            chart.setTest(TD_Version, 3.8f);
            kv::analysis::TestRow row = kv::analysis::emptyTestRow();
            row[25] = QStringLiteral("0");
            row[31] = QString::number(samples);
            const QString path = QDir(dir.path()).filePath(QStringLiteral("T%1.kv1").arg(t));
            kv::analysis::WriteTestFile(app, table, row, 0, path, nullptr);
            paths << path;
            chart.RemoveTest(0);
        }
    }
    void forget()
    {
        while (chart.testcount() > 0)
            chart.RemoveTest(0);
        grid.clearTests();
    }

    QTemporaryDir dir;
    kv::common::App app{dir.path()};
    kv::common::Dialogs dialogs;
    KVView38 chart;
    kv::channels::ChannelTable table{app};
    kv::analysis::TestGrid grid;
    kv::testfiles::TestFiles files{app, dialogs, table, grid};
    std::int32_t sample_pos = 0;
    QString fw;
    int service_mode = 0;
    kv::analysis::TestContext context{app, table, grid, sample_pos, fw, service_mode};
    QStringList paths;
};

Opener &opener(int samples, int files = kFiles, int channels = kChannels)
{
    static std::map<std::tuple<int, int, int>, std::unique_ptr<Opener>> openers;
    std::unique_ptr<Opener> &o = openers[{samples, files, channels}];
    if (!o)
        o = std::make_unique<Opener>(samples, files, channels);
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

// One test of 20 channels, closed and opened again in the same process:
// the second and later openings should cost what the first does, the
// memory a closed test gives back being taken again without new pages.
void BM_Reopen(benchmark::State &state)
{
    Opener &o = opener(static_cast<int>(state.range(0)), 1, kLongChannels);
    for (auto _ : state) {
        state.PauseTiming();
        o.forget();
        state.ResumeTiming();
        o.files.OpenFileList(o.paths);
    }
    if (o.chart.testcount() != 1)
        state.SkipWithError("the test did not open");
}
BENCHMARK(BM_Reopen)->Arg(80000)->Arg(320000)->MinTime(2.0)->Unit(benchmark::kMillisecond);

} // namespace
