// The gauge panel's live refresh: UpdateGauges on a shown panel of 24
// instruments, with the repaint it causes, per iteration (offscreen).
// Goal: under 2 ms, so 40 updates a second leave the UI thread 90 % free.
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/devicelink/Relays.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/gauges/frmGauge.h"

#include "chartcontrol/KVView38.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace
{

using kv::gaugewin::BoxKind;

void updateGauges(benchmark::State &state)
{
    // Builds the same set of objects a real gauges window needs, with dialogs answered by default
    // replies, and then shows the panel.
    QTemporaryDir home;
    kv::common::App app(home.path());
    kv::chart::KVView38 chart;
    app.chart = &chart;
    kv::devicelink::DeviceLink link(app);
    kv::common::Dialogs dialogs;
    dialogs.setHandler(
        [](const kv::common::Dialogs::Request &) { return kv::common::Dialogs::Reply{}; });
    kv::devicelink::Relays relays{app, link};
    kv::gaugewin::GaugesWindows gw(app, dialogs, link, relays);
    gw.ShowGaugesWindow();
    kv::gaugewin::frmGauge &panel = *gw.panel();
    const BoxKind kinds[] = {BoxKind::gauge, BoxKind::termo, BoxKind::number, BoxKind::scroller};
    // Adds boxes until there are 24, cycling through the four kinds by k % 4; any boxes the panel
    // already has count toward the 24.
    for (int k = 0; panel.boxes().size() < 24; ++k)
        panel.AddBox(kinds[k % 4]);
    // The character codes of these keys are 48, 49, 50, 51, 65, 66, 73 and 74, the same codes the
    // loop below writes. Box n takes keys[n % 8], so every box reads a changing channel.
    const char keys[] = "0123ABIJ";
    int n = 0;
    for (kv::gauges::GaugeBase *box : panel.boxes()) {
        box->show();
        box->setKey(QString(QLatin1Char(keys[n++ % 8])));
    }
    // Lets showing and layout finish before timing starts.
    QCoreApplication::processEvents();
    auto &live = link.state.live;
    int i = 0;
    for (auto _ : state) {
        // The value changes on each iteration: i = 1 gives 37, and i = 136 gives 5032 % 5000 = 32,
        // so the boxes always have a new value to draw.
        const float v = float((i * 37) % 5000);
        live.roller_rpm = v;
        for (int code : {48, 49, 50, 51, 65, 66, 73, 74}) {
            live.ch_value[std::size_t(code)] = v;
            live.ch_raw[std::size_t(code)] = 1;
        }
        panel.UpdateGauges(true);
        // Runs the repaint the update scheduled, so drawing is counted in the iteration.
        QCoreApplication::processEvents();
        ++i;
    }
    state.counters["boxes"] = double(panel.boxes().size());
}

BENCHMARK(updateGauges)
    ->Name("frmGauge/UpdateGauges24")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

} // namespace
