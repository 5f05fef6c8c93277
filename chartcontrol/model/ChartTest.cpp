/*
 * Owns a test's channel records, kept sorted by key, and answers lookups on them by list index or
 * by key. Adding, removing or rekeying a channel runs rebuildIndex. That refreshes the
 * key-to-index table, the header's by-key pointer table and the cached roller, engine, power,
 * torque and load-cell pointers, and it bumps the layout revision. Index lookups go through
 * channelAt, which gives null for any index outside the list, so callers then give 0, -1 or empty.
 * Duration, CrossingIndex and Interpolate work from the header and these channels.
 */
#include "chartcontrol/model/ChartTest.h"

#include "chartcontrol/model/SampleClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::chart
{
namespace
{
// Marks a key with no channel; FindChannel's cast to int16 turns 0xFFFF into -1, which channelAt
// answers with null.
constexpr std::uint16_t kNoChannel = 0xFFFF;
constexpr int kFirstTableKey = 48;
} // namespace

ChartTest::ChartTest(const std::array<float, kConstantCount> *constants, std::int16_t HFfilter,
                     std::int16_t lowPass2, bool live)
    : constants_(constants), live_(live)
{
    header.HFfilter = std::clamp<std::int16_t>(HFfilter, 0, kMaxHFfilter);
    header.lowPass2 = lowPass2;
    keyIndex_.fill(kNoChannel);
}

ChartTest::~ChartTest() = default;

std::int16_t ChartTest::AddChannel(std::int16_t key, std::int32_t count)
{
    if (key < 0 || key >= kKeyCount || channelCount() >= kMaxChannels)
        return -1;
    auto record = std::make_unique<ChannelRecord>(key, count, header, constants_);
    record->setFreq(header.freq0);
    // Inserting before the first channel whose key is equal or larger keeps the list in key order:
    // with keys 48 and 50, adding 49 lands at index 1, and a duplicate key goes ahead of the
    // existing one.
    const auto at = std::find_if(channels_.begin(), channels_.end(),
                                 [key](const auto &ch) { return ch->key() >= key; });
    const auto index = static_cast<std::int16_t>(at - channels_.begin());
    current_ = record.get();
    channels_.insert(at, std::move(record));
    header.channels = static_cast<std::int16_t>(channels_.size());
    rebuildIndex();
    return index;
}

void ChartTest::RemoveChannel(int index)
{
    if (index < 0 || index >= channelCount())
        return;
    // Clearing current_ keeps it from pointing at the freed record; the other records stay where
    // they are, so current_ still holds for them.
    if (current_ == channels_[static_cast<std::size_t>(index)].get())
        current_ = nullptr;
    channels_.erase(channels_.begin() + index);
    header.channels = static_cast<std::int16_t>(channels_.size());
    rebuildIndex();
    // Removing the last channel leaves selectedChannel at -1.
    if (selectedChannel >= header.channels)
        selectedChannel = static_cast<std::int16_t>(header.channels - 1);
}

void ChartTest::rebuildIndex()
{
    ++layoutRevision_;
    keyIndex_.fill(kNoChannel);
    header.pChannels.fill(nullptr);
    // With two channels of the same key, the later list position wins in both tables. Keys below
    // kFirstTableKey get no entry in header.pChannels, so formulas read 0 for them.
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const int key = channels_[i]->key();
        if (key < 0 || key >= kKeyCount)
            continue;
        keyIndex_[static_cast<std::size_t>(key)] = static_cast<std::uint16_t>(i);
        if (key >= kFirstTableKey)
            header.pChannels[static_cast<std::size_t>(key)] = channels_[i].get();
    }
    roller_ = channelByKey(CH_ROLLER);
    engine_ = channelByKey(CH_ENGINE);
    power_ = channelByKey(CH_POWER);
    torque_ = channelByKey(CH_TORQUE);
    lcell_ = channelByKey(CH_LCELL);
}

std::int16_t ChartTest::FindChannel(int key) const
{
    if (key < 0 || key >= kKeyCount)
        return -1;
    return static_cast<std::int16_t>(keyIndex_[static_cast<std::size_t>(key)]);
}

ChannelRecord *ChartTest::channelAt(int index)
{
    return index >= 0 && index < channelCount() ? channels_[static_cast<std::size_t>(index)].get()
                                                : nullptr;
}

const ChannelRecord *ChartTest::channelAt(int index) const
{
    return const_cast<ChartTest *>(this)->channelAt(index);
}

ChannelRecord *ChartTest::channelByKey(int key)
{
    return channelAt(FindChannel(key));
}

std::vector<float> ChartTest::rawSeries(int index) const
{
    const ChannelRecord *ch = channelAt(index);
    if (ch == nullptr)
        return {};
    return std::vector<float>(ch->RawArray(), ch->RawArray() + ch->held());
}

void ChartTest::SetChannelItem(int index, int item, const QVariant &value)
{
    ChannelRecord *ch = channelAt(index);
    if (ch == nullptr)
        return;
    ch->SetItem(item, value);
    // A non-null channel means the list is not empty, so front() is valid. The header's count
    // follows the first channel in key order after any item change, and its rate does too unless
    // that rate is 0 or below.
    header.count0 = channels_.front()->count();
    if (channels_.front()->freq() > 0)
        header.freq0 = channels_.front()->freq(); // the rate divides every time and count
    if (item == chkey)
        rebuildIndex();
}

QVariant ChartTest::GetChannelItem(int index, int item) const
{
    const ChannelRecord *ch = channelAt(index);
    return ch != nullptr ? ch->GetItem(item) : QVariant();
}

float ChartTest::ValueAt(int index, std::int32_t i) const
{
    const ChannelRecord *ch = channelAt(index);
    return ch != nullptr ? ch->FilteredAt(i) : 0.0f;
}

double ChartTest::Duration() const
{
    if (header.freq0 == 0)
        return 0.0;
    // Seconds after the pre-count, counted to the first channel's position: pos 1100, precount 100
    // and freq0 50 give 20. A position still inside the pre-count gives 0.
    const std::int32_t last = channels_.empty() ? header.count0 : channels_.front()->pos();
    const double d = (static_cast<double>(last) - header.precount) / header.freq0;
    return d < 0.0 ? 0.0 : d;
}

std::int32_t ChartTest::CrossingIndex(int index, float x, float y) const
{
    if (channels_.empty() || roller_ == nullptr)
        return -1;
    // Only samples present are searched, whatever the header announces.
    const std::int32_t n = std::min(header.count0, roller_->held());
    // The last ten samples are never searched, and fewer than eleven samples give 0.
    if (n - 10 < 1)
        return 0;
    // Row i reads the channel's sample of its time. Rows without a value
    // (written over noise, bins of an average no test reached) leave the
    // smoothed value as it was; a crossing before any value is taken only
    // where no crossing has one.
    const ChannelRecord *ch = channelAt(index);
    const SampleClock clock = ch != nullptr ? clockOf(*ch, header) : SampleClock{};
    constexpr float kNoValue = 1e8f;
    float s = std::numeric_limits<float>::quiet_NaN();
    float best = 1e9f;
    std::int32_t result = 0;
    float previous = 0.0f;
    // Each row averages its value into the running s. A crossing is where x minus the roller's raw
    // sample changes sign between rows i-1 and i. The crossing whose s lies nearest y wins, the
    // earlier one on a tie, and its earlier row is returned: roller 10 then 20 with x 15 gives d 5
    // then -5, so row 0.
    for (std::int32_t i = 0; i <= n - 11; ++i) {
        const float v = ValueAt(index, clock.sampleAtRow(i));
        if (!std::isnan(v))
            s = std::isnan(s) ? v : (v + s) * 0.5f;
        const float d = x - roller_->RawAt(i);
        if (i > 0 && (d < 0.0f) != (previous < 0.0f)) {
            const float e = std::isnan(s) ? kNoValue : std::fabs(s - y);
            if (e < best) {
                best = e;
                result = i - 1;
            }
        }
        previous = d;
    }
    return result;
}

float ChartTest::Interpolate(float x0, float x1, float y0, float y1, float x)
{
    // Straight-line interpolation: x0 10, x1 20, y0 100, y1 200 and x 15 give 150. Equal x0 and x1
    // use a span of 0.00001 instead of dividing by 0.
    float span = x1 - x0;
    if (span == 0.0f)
        span = 0.00001f;
    return y0 + (y1 - y0) * (x - x0) / span;
}

} // namespace kv::chart
