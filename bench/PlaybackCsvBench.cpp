// Loading a playback file of 100,000 rows (goal: under 100 ms in Release),
// with the simulation test filled from it.
#include "mainapp/automation/CsvPlayback.h"
#include "mainapp/automation/PlaybackRun.h"

#include "chartcontrol/KVView38.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace
{

// Builds a header and then rows with ";" separators, decimal commas and CRLF endings; row 3 is
// "0,015;2003;3" and row 4000 is "20,000;2000;61".
QByteArray playbackFile(int rows)
{
    QByteArray text = "time;rpm;throttle\r\n";
    for (int i = 0; i < rows; ++i)
        text += QByteArray::number(i * 0.005, 'f', 3).replace('.', ',') + ';' +
                QByteArray::number(2000 + i % 4000) + ';' + QByteArray::number(i % 101) + "\r\n";
    return text;
}

void BM_LoadPlaybackFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QFile f(path);
    const QByteArray text = playbackFile(int(state.range(0)));
    // On a failed write the benchmark is marked skipped, and its loop then runs no iterations.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        state.SkipWithError("cannot write the playback file");
    f.close();
    // The chart is built once and filled again on every iteration, while the playback is created
    // inside the loop, so every iteration parses the file from scratch.
    kv::chart::KVView38 chart;
    for (auto _ : state) {
        kv::automation::CsvPlayback playback;
        QString error;
        if (!playback.SeqLoadCSV(path, QStringLiteral(";"), error))
            state.SkipWithError(qPrintable(error));
        kv::automation::FillSimulationTest(chart, playback);
        benchmark::DoNotOptimize(playback.OriginalFreq);
    }
    state.SetComplexityN(state.range(0));
}
// With no argument, Complexity lets the library pick the best-fitting curve over the two row
// counts.
BENCHMARK(BM_LoadPlaybackFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
