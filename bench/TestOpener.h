// The program's test file side over a chart control, with test files of
// its own written into a temporary folder, for the file benchmarks.
#pragma once

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/analysis/TestFile.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/analysis/TestRecalc.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/testfiles/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>

namespace bench
{

// `fileCount` files of `channelCount` channels of `samples` samples each.
struct Opener {
    // For each file, one test of `samples` rows gets `channelCount` channels of offset sine waves.
    // It is written to T<n>.kv1 in the temporary folder and then removed, so the chart ends with
    // no test open.
    Opener(int samples, int fileCount, int channelCount)
    {
        using namespace kv::chart;
        app.chart = &chart;
        app.units.speed_label = QStringLiteral("KMH");
        chart.resize(1920, 1080);
        for (int c = 0; c < channelCount; ++c) {
            const auto row = static_cast<std::int16_t>(c);
            // Chart channel rows 0 to channelCount - 1 take keys from 48 up, shown, with a top of
            // 6000.
            chart.setGch(row, chkey, 48 + c);
            chart.setGch(row, chvisible, 1);
            chart.setGch(row, chmax, 6000.0f);
        }
        // Opening a file runs the analysis routines over this opener's context.
        files.hooks.AddTest = [this](const QString &f) { kv::analysis::AddTest(context, f); };
        files.hooks.ActCoeficientesEnsayo = [this] {
            kv::analysis::ActCoeficientesEnsayo(context);
        };
        files.SetTestFolder(dir.path());
        for (int t = 0; t < fileCount; ++t) {
            chart.AddTest(samples);
            for (int c = 0; c < channelCount; ++c) {
                const std::int16_t ch = chart.AddCh(static_cast<std::int16_t>(48 + c), samples);
                // Spreads 5000 over the samples: with 5000 samples the step is 1, so the phase
                // moves 0.001 per row plus t per file. Channel c centres on 1000 + 100c.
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
            // Removed once written, so test 0 is always the one being built.
            chart.RemoveTest(0);
        }
    }
    // Closes every open test.
    void forget()
    {
        // Removes test 0 until none is left, then empties the grid, so each timed open starts from
        // nothing.
        while (chart.testcount() > 0)
            chart.RemoveTest(0);
        grid.clearTests();
    }

    // Declared first, so the folder exists when app is built from its path and is destroyed after
    // every member below.
    QTemporaryDir dir;
    kv::common::App app{dir.path()};
    kv::common::Dialogs dialogs;
    kv::chart::KVView38 chart;
    kv::channels::ChannelTable table{app};
    kv::analysis::TestGrid grid;
    kv::testfiles::TestFiles files{app, dialogs, table, grid};
    // These three are bound by reference into context, so they must be declared before it.
    std::int32_t sample_pos = 0;
    QString fw;
    int service_mode = 0;
    kv::analysis::TestContext context{app, table, grid, sample_pos, fw, service_mode};
    QStringList paths;
};

} // namespace bench
