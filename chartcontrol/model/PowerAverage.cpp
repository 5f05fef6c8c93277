#include "PowerAverage.h"

#include "ChartTest.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::chart
{

namespace
{

// The channels an average needs; unusable when the test lacks one or a rate.
struct AverageChannels {
    explicit AverageChannels(const ChartTest &t)
        : first(t.channelAt(0)), power(t.channelAt(t.FindChannel(CH_POWER))),
          torque(t.channelAt(t.FindChannel(CH_TORQUE))),
          ratio(t.header.ratio == 0 ? 1.0f : t.header.ratio), timeOffset(t.header.timeOffset),
          precount(t.header.precount)
    {
        if (power && torque) {
            powerFreq = static_cast<float>(power->freq());
            torqueFreq = static_cast<float>(torque->freq());
        }
    }
    bool usable() const { return first && power && torque && powerFreq > 0 && torqueFreq > 0; }
    // Seconds of sample k from the start, as the time axis counts them.
    float seconds(std::int32_t k, float freq) const
    {
        return static_cast<float>(k - precount) / freq + timeOffset;
    }
    std::int32_t samples(std::int32_t end) const
    {
        return std::min({end > 0 ? end : std::numeric_limits<std::int32_t>::max(), first->count(),
                         power->count(), torque->count()});
    }

    const ChannelRecord *first, *power, *torque;
    // The engine speed is the first channel times the ratio.
    float ratio, timeOffset;
    std::int32_t precount;
    float powerFreq = 0, torqueFreq = 0;
};

PowerAverage speedWindow(const AverageChannels &a, const AverageWindow &w, std::int32_t n)
{
    PowerAverage out;
    double hp = 0, weight = 0, tq = 0, tqWeight = 0;
    // Rows with power above 0, for a window whose speed never moves.
    double hpRows = 0, tqRows = 0;
    std::int32_t measured = 0, powered = 0, torqued = 0;
    for (std::int32_t k = 1; k < n; ++k) {
        const float x = a.first->RawAt(k) * a.ratio;
        const float p = a.power->RawAt(k);
        // A row without a value (written over noise) takes no part.
        if (!(w.rpmIni <= x && x <= w.rpmEnd) || !std::isfinite(p))
            continue;
        ++measured;
        if (!(p > 0))
            continue;
        out.tEnd = a.seconds(k, a.powerFreq);
        out.qEnd = a.seconds(k, a.torqueFreq);
        if (powered++ == 0) {
            out.tStart = out.tEnd;
            out.qStart = out.qEnd;
        }
        // Each row weighs by the size of its speed step, so a speed that
        // fell back never takes weight away.
        const float step = x - a.first->RawAt(k - 1) * a.ratio;
        const double dx = std::isfinite(step) ? std::abs(step) : 0.0;
        hp += dx * p;
        weight += dx;
        hpRows += p;
        const float q = a.torque->RawAt(k);
        if (std::isfinite(q)) {
            tq += dx * q;
            tqWeight += dx;
            tqRows += q;
            ++torqued;
        }
    }
    // No measured row (a window beside the test's speeds included): no
    // value; measured rows none of them above 0: 0.
    if (measured == 0) {
        out.hp = out.tq = kNoAverage;
        return out;
    }
    if (powered == 0)
        return out;
    out.hp = static_cast<float>(weight > 0 ? hp / weight : hpRows / powered);
    out.tq = torqued == 0     ? kNoAverage
             : tqWeight > 0 ? static_cast<float>(tq / tqWeight)
                            : static_cast<float>(tqRows / torqued);
    return out;
}

PowerAverage timeWindow(const AverageChannels &a, const AverageWindow &w, std::int32_t n)
{
    PowerAverage out;
    double hp = 0, tq = 0;
    std::int32_t rows = 0;
    bool found = false;
    for (std::int32_t k = 1; k < n; ++k) {
        const float t = a.seconds(k, a.powerFreq);
        if (!(w.timeIni <= t && t <= w.timeEnd))
            continue;
        const float p = a.power->RawAt(k);
        const float q = a.torque->RawAt(k);
        // A row without a value (written over noise) is neither summed nor counted.
        if (!std::isfinite(p) || !std::isfinite(q))
            continue;
        ++rows;
        if (p > 0) {
            out.xLast = a.first->RawAt(k) * a.ratio;
            if (!found) {
                out.xStart = out.xLast;
                found = true;
            }
            hp += p;
            tq += q;
        }
    }
    // The mean of the window's rows, power at or below 0 counted as 0; a
    // window holding none has no value.
    out.hp = rows > 0 ? static_cast<float>(hp / rows) : kNoAverage;
    out.tq = rows > 0 ? static_cast<float>(tq / rows) : kNoAverage;
    return out;
}

} // namespace

PowerAverage AveragePower(const ChartTest &test, const AverageWindow &window, std::int32_t end)
{
    const AverageChannels a(test);
    if (!a.usable() || (window.mode != 1 && window.mode != 2))
        return {};
    const std::int32_t n = a.samples(end);
    const PowerAverageCache::Inputs inputs{window,        n,
                                           a.ratio,       a.timeOffset,
                                           a.powerFreq,   a.torqueFreq,
                                           a.precount,    test.layoutRevision(),
                                           a.first->revision(), a.power->revision(),
                                           a.torque->revision()};
    PowerAverageCache &cache = test.averageCache;
    if (cache.inputs == inputs)
        return cache.value;
    PowerAverage out = window.mode == 1 ? speedWindow(a, window, n) : timeWindow(a, window, n);
    out.computed = true;
    cache.inputs = inputs;
    cache.value = out;
    return out;
}

} // namespace kv::chart
