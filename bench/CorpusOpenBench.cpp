// Opening the file reader's fuzz corpus as the fuzz target reads it: the
// file of 206 calculated channels, which its header's counts already refuse,
// and the input grown from it whose 160 calculated channels fit and are
// computed over all 5200 rows, with samples that are not numbers among
// them. Opening costs in proportion to the rows and channels computed.
#include "TestOpener.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <array>
#include <string>

using bench::Opener;

namespace
{

constexpr std::array kFiles = {"many_calculated", "many_calculated_noise"};

void BM_OpenCorpusFile(benchmark::State &state)
{
    Opener o(0, 0, 0);
    const char *name = kFiles[std::size_t(state.range(0))];
    const QString path =
        QDir(QStringLiteral(KV_TEST_FILE_CORPUS)).filePath(QString::fromLatin1(name));
    bool opened = false;
    for (auto _ : state) {
        kv::analysis::TestRow row = kv::analysis::emptyTestRow();
        opened = kv::analysis::ReadTestFile(o.app, o.table, path, row).ok;
        state.PauseTiming();
        o.forget();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(name) + (opened ? " (opened)" : " (refused)"));
}
BENCHMARK(BM_OpenCorpusFile)->DenseRange(0, int(kFiles.size()) - 1)->Unit(benchmark::kMillisecond);

} // namespace
