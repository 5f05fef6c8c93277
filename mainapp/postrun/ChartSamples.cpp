#include "ChartSamples.h"

#include "chartcontrol/KVView38.h"

#include <algorithm>

namespace kv::postrun
{

std::vector<float> channelSamples(kv::chart::KVView38 &chart, int ch, int count)
{
    std::vector<float> out(size_t(std::max(count, 0)));
    const int own = std::min(count, chart.Info(std::int16_t(ch), kv::chart::chcount).toInt());
    for (int s = 0; s < own; ++s)
        out[size_t(s)] = chart.DataMatrix(s, std::int16_t(ch));
    return out;
}

void storeSamples(kv::chart::KVView38 &chart, int ch, const std::vector<float> &values)
{
    for (int i = 0; i < int(values.size()); ++i)
        chart.setDataMatrix(i, std::int16_t(ch), values[size_t(i)]);
}

} // namespace kv::postrun
