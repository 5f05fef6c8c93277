// A copy of the simulation test's samples for the playback thread, which
// must not read the live model while the window's thread changes it.
#pragma once

#include "chartcontrol/link/SimulationPlayback.h"
#include "chartcontrol/model/ChartTest.h"

#include <vector>

namespace kv::chart
{

class SimulationSnapshot : public SimulationSource
{
public:
    explicit SimulationSnapshot(const ChartTest &test);

    int ChannelCount() const override { return static_cast<int>(channels_.size()); }
    int SampleCount() const override;
    float FilteredAt(int channel, int pos) const override;

private:
    std::vector<std::vector<float>> channels_;
};

} // namespace kv::chart
