// Fits the X range and the channels' full scales to the data, or keeps the
// ranges the host set by hand.
#include "ChartScale.h"

#include "ModelAccess.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kv::chart
{

namespace
{

// Values of a channel's chcalculated item that mark calculated power and torque channels, each
// kind sharing one full scale in ClassMaxima.
constexpr int kCalcPower = 'p';
constexpr int kCalcTorque = 't';

// Seconds a test lasts for the X range.
float testDuration(ChartTest &t, bool hideNegative)
{
    // A rate of zero or below gives no duration, so there is never a division by zero.
    const float freq = t.header.freq0;
    if (freq <= 0)
        return 0;
    // The duration ends where deceleration starts, e.g. 500 at a freq0 of 100 gives 5 s.
    if (hideNegative)
        return static_cast<float>(decelerationStart(t)) / freq;
    return static_cast<float>(t.Duration());
}

// Only widens the ranges: the time range grows to the longest test, and the X speed range spans
// every test's first channel scaled by Xratio. Speed mode uses the rpm1 pair, other modes the rpm2
// pair.
void fitRanges(ChartTest &grd, ChartTest &t, bool speedMode, bool hideNegative)
{
    float &time = scaleRange(grd, item_time);
    time = std::max(time, testDuration(t, hideNegative));
    const ChannelRecord &first = *t.channelAt(0);
    const float lo = itemF(first, chmin) * t.Xratio;
    const float hi = itemF(first, chmax) * t.Xratio;
    float &min = scaleRange(grd, speedMode ? item_minrpm1 : item_minrpm2);
    float &max = scaleRange(grd, speedMode ? item_maxrpm1 : item_maxrpm2);
    // A minimum of 0 counts as not yet set, so the first test always sets it; AdjustScale zeroes
    // all four bounds before its loop.
    if (min == 0 || lo < min)
        min = lo;
    if (hi > max)
        max = hi;
}

// Class maxima: calculated power and torque channels and groups 1..9 share
// one full scale each.
struct ClassMaxima {
    // group is indexed by group number 1..9; index 0 stays unused.
    float p = 0, t = 0;
    std::array<float, 10> group{};

    // A channel can be both calculated and grouped, and then feeds both maxima.
    void take(const ChannelRecord &g)
    {
        const float max = itemF(g, chmax);
        const int calc = itemI(g, chcalculated);
        const int grp = itemI(g, chgroup);
        if (calc == kCalcPower)
            p = std::max(p, max);
        else if (calc == kCalcTorque)
            t = std::max(t, max);
        if (grp >= 1 && grp <= 9)
            group[grp] = std::max(group[grp], max);
    }
    // The group test comes after the calculated one, so a channel in a group takes the group's
    // maximum even when it is also power or torque.
    void apply(ChannelRecord &g) const
    {
        const int calc = itemI(g, chcalculated);
        const int grp = itemI(g, chgroup);
        if (calc == kCalcPower)
            setItem(g, chmax, p);
        else if (calc == kCalcTorque)
            setItem(g, chmax, t);
        if (grp >= 1 && grp <= 9)
            setItem(g, chmax, group[grp]);
    }
};

// Copies the test channel with the same key both ways. If it is visible, its range times chfactor
// widens the grid channel's range. A chmin of 0 counts as unset. The bounds and the filter go back
// to the test channel whether it is visible or not.
void fitFullScale(ChannelRecord &g, ChartTest &t)
{
    ChannelRecord *c = t.channelAt(t.FindChannel(itemI(g, chkey)));
    if (!c)
        return;
    if (itemI(*c, chvisible)) {
        setItem(g, chvisible, 1);
        const float factor = itemF(*c, chfactor);
        const float hi = itemF(*c, chmax) * factor;
        const float lo = itemF(*c, chmin) * factor;
        if (hi > itemF(g, chmax))
            setItem(g, chmax, hi);
        if (itemF(g, chmin) == 0 || itemF(g, chmin) > lo)
            setItem(g, chmin, lo);
    }
    setItem(*c, chuppb, itemF(g, chuppb));
    // The lower bound is cleared without an upper one before it is copied, so the test channel
    // gets 0 too.
    if (itemF(g, chuppb) == 0)
        setItem(g, chlowb, 0.0f);
    setItem(*c, chlowb, itemF(g, chlowb));
    setItem(*c, chfilter, itemI(g, chfilter));
}

} // namespace

// A time range of 0 or below falls back to 5 s even when there are no grid channels.
void ChartScale::AdjustScale()
{
    ChartTest &grd = sources_.grdTest();
    float &time = scaleRange(grd, item_time);
    if (time <= 0)
        time = 5;
    if (grd.channelCount() == 0)
        return;
    if (sources_.simulating()) {
        ChartTest &sim = sources_.simulationTest();
        if (sim.channelCount() == 0 || sim.header.freq0 <= 0) {
            time = 5;
        } else {
            ChannelRecord &first = *sim.channelAt(0);
            const std::int32_t count = itemI(first, chcount);
            // While simulating, the X range is the simulated samples' span, e.g. 1000 samples at
            // 200 gives 5 s.
            time = static_cast<float>(count) / sim.header.freq0;
            // max starts at 0, so samples that are all negative leave a full scale of 0.
            float max = 0;
            for (std::int32_t k = 0; k < count; ++k)
                max = std::max(max, first.RawAt(k));
            setItem(first, chmax, max);
            setItem(*grd.channelAt(0), chmax, max);
        }
        xRange = time;
        // Returns before the mode switch and the lower limit of 1.
        return;
    }
    if (sources_.drawSettings().AutoScale) {
        time = 5;
        for (ITEMTYPE item : {item_minrpm1, item_maxrpm1, item_minrpm2, item_maxrpm2})
            scaleRange(grd, item) = 0;
        std::vector<ChartTest *> visible;
        for (int i = 0; i < sources_.testCount(); ++i)
            if (ChartTest *t = sources_.loadedTest(i); t && t->header.visible)
                visible.push_back(t);
        for (ChartTest *t : visible)
            if (t->channelCount() > 0)
                fitRanges(grd, *t, mode == GM_MODE_SPEED, HideNegative != 0);
        // The grid channels' ranges are rebuilt from zero out of the visible tests. The class
        // maxima are applied in a second pass, because a later channel can raise a class's
        // maximum.
        ClassMaxima maxima;
        for (int i = 0; i < grd.channelCount(); ++i) {
            ChannelRecord &g = *grd.channelAt(i);
            setItem(g, chmax, 0.0f);
            setItem(g, chmin, 0.0f);
            setItem(g, chmaxAT, 0);
            setItem(g, chvisible, 0);
            for (ChartTest *t : visible) {
                fitFullScale(g, *t);
                maxima.take(g);
            }
        }
        for (int i = 0; i < grd.channelCount(); ++i)
            maxima.apply(*grd.channelAt(i));
    }
    switch (mode) {
    case GM_MODE_TIME:
        xRange = time;
        break;
    case GM_MODE_SPEED:
        // Adds a 5% margin, e.g. rpm 800..3000 gives 2200 * 1.05 = 2310.
        xRange = (scaleRange(grd, item_maxrpm1) - scaleRange(grd, item_minrpm1)) * 1.05f;
        break;
    case GM_MODE_RPM:
        xRange = (scaleRange(grd, item_maxrpm2) - scaleRange(grd, item_minrpm2)) * 1.05f;
        break;
    default:
        xRange = 0;
    }
    // The negated test also catches NaN, so the range is at least 1.
    if (!(xRange >= 1))
        xRange = 1;
}

} // namespace kv::chart
