// Opening the gauges window from a stored layout of N roller dials, and the
// alarm editor's OK over N alarm lines left from a longer list: both grow
// linearly with N (the Complexity line reports the fit).
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/devicelink/Relays.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/gauges/frmAlarms.h"
#include "mainapp/gauges/frmGauge.h"

#include "chartcontrol/KVView38.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>

namespace
{

// Members are built in declaration order, so the temporary home exists before the app takes its
// path, and the link, dialogs and relays exist before the gauges windows, which take them by
// reference; the constructor body runs only after all of them are built.
struct Rig {
    Rig()
    {
        // Points the app at the chart and defines one channel, key 48, named Roller with maximum
        // 300; ch_count of 1 makes that the only row counted.
        app.chart = &chart;
        chart.setGch(0, kv::chart::chkey, 48);
        chart.setGch(0, kv::chart::chname, QStringLiteral("Roller"));
        chart.setGch(0, kv::chart::chmaxv, 300.0f);
        app.channels.ch_count = 1;
        // Every dialog request gets a default Reply, so no dialog can wait for input during a run.
        dialogs.setHandler(
            [](const kv::common::Dialogs::Request &) { return kv::common::Dialogs::Reply{}; });
    }
    QTemporaryDir home;
    kv::common::App app{home.path()};
    kv::chart::KVView38 chart;
    kv::devicelink::DeviceLink link{app};
    kv::common::Dialogs dialogs;
    kv::devicelink::Relays relays{app, link};
    kv::gaugewin::GaugesWindows gw{app, dialogs, link, relays};
};

// Stores a window line and n gauge lines once, then each iteration opens the gauges window from
// them and closes it again.
void openRollerDials(benchmark::State &state)
{
    Rig rig;
    const int n = int(state.range(0));
    const QString section = QStringLiteral("gauges");
    rig.app.store.write(kv::common::kAppSettings, QStringLiteral("frmGauge_gauges"),
                        QStringLiteral("window"), QStringLiteral("0,0,14115,5010,0"));
    // The lines differ only in their first field, i * 300: for i = 2 the line is
    // "600,0,1200,1200,255,0,0, 300, 0".
    for (int i = 0; i < n; ++i)
        rig.app.store.write(kv::common::kAppSettings, section, QStringLiteral("gauge%1").arg(i),
                            QStringLiteral("%1,0,1200,1200,255,0,0, 300, 0").arg(i * 300));
    for (auto _ : state) {
        // The layout is read as stored; closing writes it back unchanged.
        rig.gw.ShowGaugesWindow();
        // Reading the gauge count through DoNotOptimize keeps the opened panel in use, so the open
        // cannot be dropped from the timing.
        benchmark::DoNotOptimize(rig.gw.panel()->gauge.size());
        rig.gw.CloseGaugesWindow();
        // Runs pending deferred deletions now; with no event loop running here they would
        // otherwise stay queued from one iteration to the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The dial count becomes the N of the linear fit, so the fit is over 8, 16, 32 and 64 dials.
    state.SetComplexityN(n);
}
BENCHMARK(openRollerDials)
    ->Name("MDIgauge/OpenRollerDials")
    ->RangeMultiplier(2)
    ->Range(8, 64)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void alarmOkOverStaleLines(benchmark::State &state)
{
    Rig rig;
    const int n = int(state.range(0));
    for (auto _ : state) {
        // The alarm lines are written again with timing paused, so every iteration starts from the
        // same n stored lines, whatever the previous click left.
        state.PauseTiming();
        {
            // The batch lives only inside this block, so it has ended before the editor is
            // created.
            kv::common::SettingsStore::Batch batch(rig.app.store);
            for (int i = 1; i <= n; ++i)
                rig.app.store.write(kv::common::kAppSettings, QStringLiteral("alarms"),
                                    QStringLiteral("alarm%1").arg(i),
                                    QStringLiteral("0,Roller,Higher,1,0-Message Only,,,,,"));
        }
        // Creating and later deleting the editor happen while timing is paused, so only the click
        // is measured.
        auto *editor = new kv::gaugewin::frmAlarms(rig.gw.env);
        state.ResumeTiming();
        // Clicking OK is the only step timed.
        editor->cmdAceptar->click();
        state.PauseTiming();
        delete editor;
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(alarmOkOverStaleLines)
    ->Name("frmAlarms/OkOverStaleLines")
    ->RangeMultiplier(4)
    ->Range(1000, 64000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
