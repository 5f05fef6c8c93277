// Stand-in for the chart model's test record until the model is merged.
#pragma once

#include "chartcontrol/ChannelRecord.h"
#include "chartcontrol/TestDataT.h"

#include <array>
#include <memory>
#include <vector>

namespace kv::chart
{

struct ProcessState {
    std::int32_t coastStart = 0;
};

class ChartTest
{
public:
    virtual ~ChartTest() = default;

    // Inserts before the first channel whose key is not below key, so channels stay sorted by key
    // and a duplicate goes before its equals: with keys 48 and 65, adding 49 lands at 1. The new
    // channel becomes current, takes header.freq0 as its frequency, and header.count0 follows
    // channel 0's count. The returned index is only valid until the next insertion, which shifts
    // later channels up by one.
    std::int16_t AddChannel(std::int16_t key, std::int32_t count)
    {
        std::size_t at = 0;
        while (at < channels_.size() && channels_[at]->GetItem(chkey).toInt() < key)
            ++at;
        channels_.insert(channels_.begin() + at, std::make_unique<ChannelRecord>(key, count));
        current_ = channels_[at].get();
        current_->SetItem(chfreq, header.freq0);
        header.channels = static_cast<std::int16_t>(channels_.size());
        header.count0 = channels_[0]->GetItem(chcount).toInt();
        return static_cast<std::int16_t>(at);
    }
    // Scans from the end, so among duplicate keys the highest index wins; -1 means not found,
    // which channelAt turns into nullptr.
    std::int16_t FindChannel(int key) const
    {
        for (int i = channelCount() - 1; i >= 0; --i)
            if (channels_[i]->GetItem(chkey).toInt() == key)
                return static_cast<std::int16_t>(i);
        return -1;
    }
    int channelCount() const { return static_cast<int>(channels_.size()); }
    ChannelRecord *channelAt(int i)
    {
        return i >= 0 && i < channelCount() ? channels_[i].get() : nullptr;
    }
    const ChannelRecord *channelAt(int i) const
    {
        return i >= 0 && i < channelCount() ? channels_[i].get() : nullptr;
    }
    ChannelRecord *channelByKey(int key) { return channelAt(FindChannel(key)); }
    ChannelRecord *roller() { return channelByKey(CH_ROLLER); }
    ChannelRecord *power() { return channelByKey(CH_POWER); }
    ChannelRecord *torque() { return channelByKey(CH_TORQUE); }
    ChannelRecord *currentChannel() const { return current_; }
    float ValueAt(int index, std::int32_t i) const
    {
        const ChannelRecord *c = channelAt(index);
        return c ? c->FilteredAt(i) : 0.0f;
    }
    // Returns -1 only without channels and 0 when count0 is below 11. It walks samples 0 to count0
    // - 11 (count0 15 gives 0..4), halving the running value s toward each filtered sample. Where
    // x minus the roller's raw value changes sign between i - 1 and i, it measures how far s is
    // from y and keeps the closest as i - 1. Without a roller channel the difference never changes
    // sign, so the result stays 0.
    std::int32_t CrossingIndex(int index, float x, float y) const
    {
        if (channels_.empty())
            return -1;
        if (header.count0 - 10 < 1)
            return 0;
        const ChannelRecord *r = channelAt(FindChannel(CH_ROLLER));
        float s = ValueAt(index, 0), best = 1e9f, prev = 0;
        std::int32_t result = 0;
        for (std::int32_t i = 0; i <= header.count0 - 11; ++i) {
            s = (ValueAt(index, i) + s) * 0.5f;
            const float d = x - (r ? r->RawAt(i) : 0.0f);
            if (i > 0 && ((d < 0) != (prev < 0))) {
                const float e = std::abs(s - y);
                if (e < best) {
                    best = e;
                    result = i - 1;
                }
            }
            prev = d;
        }
        return result;
    }

    TestDataT header;
    std::int16_t selectedChannel = 0;
    std::array<float, 5> scaleRanges{};
    float Xratio = 1.0f;
    ProcessState state;

private:
    std::vector<std::unique_ptr<ChannelRecord>> channels_;
    // Non-owning pointer to the last added channel; nullptr until AddChannel runs.
    ChannelRecord *current_ = nullptr;
};

} // namespace kv::chart
