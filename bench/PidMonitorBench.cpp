// The PID monitor at the controller's stream rate: one roller frame's
// UpdateChannels on a shown window (a trace column, every sixth frame the
// boxes, a scroll at the right edge) and the repaint it causes, per
// iteration (offscreen). Goal: under 10 % of one core at 50 frames a
// second, that is under 2 ms of CPU per frame: frames_per_cpu_second above
// 500 (the share of a core at 50 Hz is 50 / frames_per_cpu_second).
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/devicelink/PidParamTabs.h"
#include "mainapp/devicelink/frmPIDMonitor.h"

#include "chartcontrol/KVView38.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cmath>

namespace
{

void pidMonitorFrame(benchmark::State &state)
{
    QTemporaryDir home;
    kv::common::App app(home.path());
    kv::chart::KVView38 chart;
    app.chart = &chart;
    std::int16_t row = 0;
    for (const int key : {48, 49, 50, 51, 53, 60, 61, 73})
        chart.setGch(row++, kv::chart::chkey, key);
    app.channels.ch_count = row;
    app.cfg.rpm_ratio = 2.5f;
    kv::devicelink::DeviceLink link(app);
    kv::common::Dialogs dialogs;
    kv::devicelink::StepTestSettings stepTest;
    kv::devicelink::frmPIDMonitor w(app, dialogs, link, stepTest, {});
    w.show();
    w.Form_Load();
    QCoreApplication::processEvents();
    auto &live = link.state.live;
    int i = 0;
    for (auto _ : state) {
        const double t = i * 0.02;
        live.ch_value[48] = float(2000 + 1500 * std::sin(t));
        live.ch_value[49] = float(5000 + 4000 * std::sin(t * 1.3));
        live.ch_value[60] = float(6000 + 1000 * std::sin(t * 0.2));
        live.ch_value[61] = float(50 + 40 * std::sin(t * 2.1));
        for (int code : {48, 49, 50, 51, 53, 60, 61, 73})
            live.ch_raw[std::size_t(code)] = 1;
        w.UpdateChannels(false);
        QCoreApplication::processEvents();
        ++i;
    }
    state.counters["frames_per_cpu_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(pidMonitorFrame)->Unit(benchmark::kMicrosecond);
