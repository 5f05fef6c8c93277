/*
 * Moves one channel of the selected test between the chart control and std::vector<float>.
 * ownSamples reads through DataMatrix up to the channel's own count. channelSamples pads that with
 * zeros, and storeSamples writes back from sample 0. rowSamples maps each row to the channel's own
 * sample clock when the channel is not sampled by rows.
 */
#include "ChartSamples.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartModel.h"
#include "chartcontrol/model/SampleClock.h"

#include <algorithm>

namespace kv::postrun
{

std::vector<float> ownSamples(kv::chart::KVView38 &chart, int ch, int count)
{
    // Example: count 100 with a channel holding 80 gives 80. A negative count, or a negative
    // channel count, gives 0.
    const int own = std::clamp(chart.Info(std::int16_t(ch), kv::chart::chcount).toInt(), 0,
                               std::max(count, 0));
    std::vector<float> out(static_cast<std::size_t>(own));
    for (int s = 0; s < own; ++s)
        out[size_t(s)] = chart.DataMatrix(s, std::int16_t(ch));
    return out;
}

std::vector<float> rowSamples(kv::chart::KVView38 &chart, int ch, int rows)
{
    kv::chart::ChartTest &test = chart.model().ResolveTest();
    const kv::chart::ChannelRecord *c = test.channelAt(ch);
    if (!c)
        return {};
    const kv::chart::SampleClock clock = kv::chart::clockOf(*c, test.header);
    // A channel sampled by rows holds one sample per row, so it is read directly.
    if (clock.byRows())
        return ownSamples(chart, ch, rows);
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(std::max(rows, 0)));
    for (int r = 0; r < rows; ++r) {
        const std::int32_t k = clock.sampleAtRow(r);
        // The result can be shorter than `rows` when the clock runs past the channel's samples.
        if (k >= c->count())
            break;
        out.push_back(c->RawAt(k));
    }
    return out;
}

std::vector<float> channelSamples(kv::chart::KVView38 &chart, int ch, int count)
{
    std::vector<float> out = ownSamples(chart, ch, count);
    // ownSamples never returns more than count, so this only pads. Example: count 100, own 80
    // leaves samples 80..99 at 0.
    out.resize(size_t(std::max(count, 0)), 0.0f);
    return out;
}

void storeSamples(kv::chart::KVView38 &chart, int ch, const std::vector<float> &values)
{
    for (int i = 0; i < int(values.size()); ++i)
        chart.setDataMatrix(i, std::int16_t(ch), values[size_t(i)]);
}

} // namespace kv::postrun
