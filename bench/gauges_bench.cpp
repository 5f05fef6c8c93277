// The live path of the gauge controls: one value set and the repaint it
// causes, per iteration, on a shown control (offscreen platform).
#include "gaugecontrols/gauge.h"
#include "gaugecontrols/number.h"
#include "gaugecontrols/scroller.h"
#include "gaugecontrols/termo.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace
{

constexpr int kValues = 10000;

template <typename C> void setValues(benchmark::State &state)
{
    C control;
    control.setMax(5000);
    control.setMin(0);
    control.show();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        control.setValue(static_cast<float>((i * 37) % 5000));
        QCoreApplication::processEvents();
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(setValues<kv::gauges::gauge>)->Name("gauge/value")->Iterations(kValues);
BENCHMARK(setValues<kv::gauges::termo>)->Name("termo/value")->Iterations(kValues);
BENCHMARK(setValues<kv::gauges::number>)->Name("number/value")->Iterations(kValues);
BENCHMARK(setValues<kv::gauges::scroller>)->Name("scroller/value")->Iterations(kValues);

} // namespace
