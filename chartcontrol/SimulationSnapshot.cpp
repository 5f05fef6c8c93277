/*
 * Copies every channel's filtered samples out of the ChartTest once, when built, so later
 * SimulationSource reads touch only this copy; SampleCount takes the first channel's length, and
 * FilteredAt answers 0 for any channel or position outside the copy.
 */
#include "SimulationSnapshot.h"

#include "chartcontrol/view/ModelAccess.h"

namespace kv::chart
{

SimulationSnapshot::SimulationSnapshot(const ChartTest &test)
{
    for (int i = 0; i < test.channelCount(); ++i) {
        const ChannelRecord &c = *test.channelAt(i);
        // A negative count gives an empty channel instead of a huge size.
        std::vector<float> samples(static_cast<std::size_t>(std::max(itemI(c, chcount), 0)));
        for (std::size_t k = 0; k < samples.size(); ++k)
            samples[k] = c.FilteredAt(static_cast<std::int32_t>(k));
        channels_.push_back(std::move(samples));
    }
}

int SimulationSnapshot::SampleCount() const
{
    return channels_.empty() ? 0 : static_cast<int>(channels_.front().size());
}

float SimulationSnapshot::FilteredAt(int channel, int pos) const
{
    if (channel < 0 || channel >= ChannelCount() || pos < 0 ||
        pos >= static_cast<int>(channels_[channel].size()))
        return 0;
    return channels_[channel][pos];
}

} // namespace kv::chart
