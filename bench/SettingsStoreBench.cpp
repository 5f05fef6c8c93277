// Loading a settings file: one section of many keys, each line checked
// against the names already read.
#include "mainapp/common/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace
{

// Writes one `[main]` section of range(0) lines `keyN=N`, then times a fresh store per iteration
// reading key0 from it.
void BM_LoadSection(benchmark::State &state)
{
    QTemporaryDir dir;
    QByteArray text = "[main]\n";
    for (int i = 0; i < state.range(0); ++i)
        text += "key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    // The file name without `.ini` is the name passed to read below.
    QFile f(dir.filePath(QStringLiteral("kv1_38.ini")));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        state.SkipWithError("cannot write the settings file");
    f.close();
    for (auto _ : state) {
        kv::common::SettingsStore store(dir.path());
        benchmark::DoNotOptimize(
            store.read(QStringLiteral("kv1_38"), QStringLiteral("main"), QStringLiteral("key0")));
    }
    // Fitted over 1,000, 8,000 and 64,000 keys to show how the load grows.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadSection)->Arg(1000)->Arg(8000)->Arg(64000)->Complexity();

} // namespace

BENCHMARK_MAIN();
