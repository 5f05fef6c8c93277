// A file dialog's listing of a folder of 5,000 test files: the file system
// model the dialog shows, with the program's name-only icon provider and
// with Qt's own. Process CPU time: the model gathers in a thread of its own.
#include "mainapp/common/FileDialogStart.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>

#include <memory>

namespace
{

constexpr int kFiles = 5000;

const QTemporaryDir &folder()
{
    static const auto dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        for (int n = 1; n <= kFiles; ++n)
            QFile(d->filePath(QStringLiteral("TEST_%1.kv1").arg(n, 4, 10, QLatin1Char('0'))))
                .open(QIODevice::WriteOnly);
        return d;
    }();
    return *dir;
}

// Lists the folder as a dialog does, until every file has its icon and
// type; false when the listing is incomplete.
bool list(QAbstractFileIconProvider &icons)
{
    QFileSystemModel model;
    model.setIconProvider(&icons);
    QEventLoop loaded;
    QObject::connect(&model, &QFileSystemModel::directoryLoaded, &loaded, &QEventLoop::quit);
    const QModelIndex root = model.setRootPath(folder().path());
    loaded.exec();
    while (model.rowCount(root) < kFiles)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    bool typed = true;
    for (int row = 0; row < kFiles; ++row) {
        const QModelIndex file = model.index(row, 0, root);
        benchmark::DoNotOptimize(model.fileIcon(file));
        typed = typed && !model.type(file).isEmpty();
    }
    return typed;
}

template <typename Provider> void BM_ListFolder(benchmark::State &state)
{
    folder();
    for (auto _ : state) {
        Provider icons;
        if (!list(icons))
            state.SkipWithError("a file was listed without its type");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListFolder<kv::common::NameOnlyIconProvider>)
    ->Name("BM_ListFolder/NameOnlyIconProvider")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFolder<QFileIconProvider>)
    ->Name("BM_ListFolder/QFileIconProvider")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
