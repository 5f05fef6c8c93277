// Which sample and which value of a curve lie under a cursor pixel.
#include "ChartScale.h"

#include "ModelAccess.h"

#include "chartcontrol/model/SampleClock.h"

#include <algorithm>
#include <cmath>

namespace kv::chart
{

namespace
{

// Whole part of a float, truncated toward zero, within the 32-bit range.
std::int32_t truncated(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<std::int32_t>(std::fmax(std::fmin(v, 2e9), -2e9));
}

} // namespace

void ChartScale::CursorLookup(int cursorX, int &cursorY, std::int32_t &sample, float &xValue,
                              float &yValue, int channel, ChartTest *test)
{
    sample = 0;
    xValue = 0;
    yValue = 0;
    if (sources_.testCount() == 0) {
        cursorY = truncated(static_cast<float>(plotHeight) * offsetY);
        return;
    }
    if (!test || test->channelCount() == 0)
        return;
    const int index = channel < 0 ? test->selectedChannel : channel;
    const ChannelRecord *ch = test->channelAt(index);
    if (!ch)
        return;
    // A hidden channel has no curve to sit on, but the cursor's sample is
    // found all the same: every other channel reads its value there.
    const bool visible = itemI(*ch, chvisible) != 0;
    if (visible)
        SelectChannelScale(itemI(*ch, chkey));
    const ChannelItems c(*ch);
    xValue = axisX.ToValue(cursorX);

    // The cursor's sample is a row of the test; the channel's own samples
    // may come at another rate.
    const SampleClock clock = clockOf(*ch, test->header);
    // Interpolation runs from (x0, y0) at the channel's sample `from` to
    // (x1, y1) at `next`.
    float x0 = 0, x1 = 1, at = 0;
    std::int32_t from = 0;
    std::int32_t next = 1;
    if (mode == GM_MODE_TIME) {
        const float seconds = xValue - test->header.timeOffset;
        const float p = seconds * static_cast<float>(c.freq);
        const std::int32_t whole = truncated(p);
        from = std::max(whole + clock.precount, 0);
        next = from + 1;
        at = p - static_cast<float>(whole);
        // The row under the cursor is the one nearest its time.
        const float rows = clock.byRows() ? p : seconds * static_cast<float>(clock.rowFreq);
        sample = std::max(truncated(std::floor(rows + 0.5f)) + test->header.precount, 0);
    } else {
        const float target = axisY.ToValue(cursorY) / c.factor;
        const float xq = xValue / test->Xratio;
        // The crossing search needs the roller channel.
        sample = test->FindChannel(CH_ROLLER) >= 0 ? test->CrossingIndex(index, xq, target) : -1;
        const ChannelRecord &first = *test->channelAt(0);
        if (sample >= 0 && sample < itemI(first, chcount)) {
            x0 = first.FilteredAt(sample);
            x1 = sample + 1 < itemI(first, chcount) ? first.FilteredAt(sample + 1) : x0;
            at = sample + 1 < itemI(first, chcount) ? xq : x0;
        }
        from = sample < 0 ? sample : clock.sampleAtRow(sample);
        next = sample < 0 ? sample + 1 : clock.sampleAtRow(std::int64_t{sample} + 1);
    }
    if (from >= 0 && from < c.count) {
        const float y0 = ch->FilteredAt(from) * c.factor;
        if (next < c.count) {
            const float y1 = ch->FilteredAt(next) * c.factor;
            const float dx = x1 - x0 == 0 ? 0.00001f : x1 - x0;
            yValue = y0 + (y1 - y0) * (at - x0) / dx;
        } else {
            yValue = y0;
        }
    }
    cursorY = YToPixel(visible ? yValue - c.lowb : -c.lowb);
}

} // namespace kv::chart
