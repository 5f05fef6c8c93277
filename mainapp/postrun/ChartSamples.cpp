#include "ChartSamples.h"

#include "chartcontrol/KVView38.h"

#include <algorithm>

namespace kv::postrun
{

std::vector<float> ownSamples(kv::chart::KVView38 &chart, int ch, int count)
{
    const int own = std::clamp(chart.Info(std::int16_t(ch), kv::chart::chcount).toInt(), 0,
                               std::max(count, 0));
    std::vector<float> out(static_cast<std::size_t>(own));
    for (int s = 0; s < own; ++s)
        out[size_t(s)] = chart.DataMatrix(s, std::int16_t(ch));
    return out;
}

std::vector<float> channelSamples(kv::chart::KVView38 &chart, int ch, int count)
{
    std::vector<float> out = ownSamples(chart, ch, count);
    out.resize(size_t(std::max(count, 0)), 0.0f);
    return out;
}

void storeSamples(kv::chart::KVView38 &chart, int ch, const std::vector<float> &values)
{
    for (int i = 0; i < int(values.size()); ++i)
        chart.setDataMatrix(i, std::int16_t(ch), values[size_t(i)]);
}

} // namespace kv::postrun
