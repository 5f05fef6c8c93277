/*
 * Converts a sample index of the selected test into seconds, using the chart's stored frequency,
 * pre-count and time offset, and gives the index where the run proper begins; both give 0 when no
 * chart exists.
 */
#include "TestTime.h"

#include "App.h"

#include "chartcontrol/KVView38.h"

#include <algorithm>

namespace kv::common
{

double TestSeconds(App &app, std::int32_t sample)
{
    if (!app.chart)
        return 0;
    kv::chart::KVView38 &chart = *app.chart;
    double freq = chart.Test(kv::chart::TD_Freq0).toDouble();
    // A missing, zero, negative or NaN frequency falls back to the configured sample rate, then to
    // 50. Example: pre-count 100, frequency 50, offset 0: sample 150 gives 1 s and sample 0 gives
    // -2 s.
    if (!(freq > 0))
        freq = app.cfg.sample_rate > 0 ? app.cfg.sample_rate : 50;
    return double(sample - chart.Test(kv::chart::TD_PreCount).toInt()) / freq +
           chart.Test(kv::chart::TD_TimeOffset).toDouble();
}

std::int32_t FirstRunSample(App &app)
{
    // A negative pre-count is clamped to 0.
    return app.chart ? std::max(app.chart->Test(kv::chart::TD_PreCount).toInt(), 0) : 0;
}

} // namespace kv::common
