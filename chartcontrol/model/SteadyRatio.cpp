/*
 * Finds the engine-to-roller ratio over the kRingLength samples ending at `last` when both
 * channels hold steady; each sample's ratio is rounded to hundredths and the most frequent value
 * wins.
 */
#include "chartcontrol/model/SteadyRatio.h"

#include "chartcontrol/model/ChannelRecord.h"
#include "chartcontrol/model/ChartTypes.h"
#include "chartcontrol/model/RatioFloor.h"

#include <algorithm>
#include <array>

namespace kv::chart
{
namespace
{

constexpr float kSteadySpread = 0.01f;

bool steady(const ChannelRecord &ch, std::int32_t first, std::int32_t last, float floor)
{
    float lo = ch.RawAt(first);
    float hi = lo;
    for (std::int32_t i = first + 1; i <= last; ++i) {
        lo = std::min(lo, ch.RawAt(i));
        hi = std::max(hi, ch.RawAt(i));
    }
    // Steady means a spread of at most 1 % of the highest reading: 1500 to 1510 rpm passes, since
    // 10 is within 15.1.
    return lo > floor && hi - lo <= hi * kSteadySpread;
}

} // namespace

bool SteadyPairs(const ChannelRecord &roller, const ChannelRecord &engine, std::int32_t first,
                 std::int32_t last)
{
    return first >= 0 && steady(roller, first, last, kRatioFloorRpm) &&
           steady(engine, first, last, 0.0f);
}

float SteadyRatio(const ChannelRecord &roller, const ChannelRecord &engine, std::int32_t last)
{
    // Fewer than kRingLength samples give a negative first, which SteadyPairs rejects.
    const std::int32_t first = last - (kRingLength - 1);
    if (!SteadyPairs(roller, engine, first, last))
        return 0.0f;
    std::array<int, kRingLength> bins{};
    for (std::int32_t i = first; i <= last; ++i) {
        // Engine 3000 over roller 1500 gives 200.5, bin 200, returned as 2.00.
        const double ratio = engine.RawAt(i) / roller.RawAt(i) * 100 + 0.5;
        bins[static_cast<std::size_t>(i - first)] =
            ratio < kHistogramBins ? static_cast<int>(ratio) : 0;
    }
    std::sort(bins.begin(), bins.end());
    int best = 0;
    std::size_t bestRun = 0;
    for (std::size_t i = 0; i < bins.size();) {
        std::size_t j = i;
        while (j < bins.size() && bins[j] == bins[i])
            ++j;
        // Only a strictly longer run replaces the best, so among runs of equal length the smallest
        // bin wins.
        if (j - i > bestRun) {
            bestRun = j - i;
            best = bins[i];
        }
        i = j;
    }
    return static_cast<float>(best) * 0.01f;
}

} // namespace kv::chart
