// Loading the sensor presets: every record is checked against the ids
// already held, so the cost should grow linearly with the records.
#include "chartcontrol/KVView38.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace
{

void BM_LoadPresets(benchmark::State &state)
{
    QTemporaryDir dir;
    QByteArray text;
    for (int i = 0; i < state.range(0); ++i)
        text += QByteArray::number(i) + "|Sensor " + QByteArray::number(i) + "|0|1|5|0|u|5|2|\r\n";
    QFile f(dir.filePath(QStringLiteral("ch_presets.ini")));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        state.SkipWithError("cannot write ch_presets.ini");
    f.close();
    kv::common::App app{dir.path()};
    kv::chart::KVView38 chart;
    app.chart = &chart;
    kv::channels::ChannelTable table{app};
    table.dataFolder = dir.path();
    for (auto _ : state) {
        table.LoadPresets();
        benchmark::DoNotOptimize(table.channel_presets.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadPresets)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();

} // namespace
