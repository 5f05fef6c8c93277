// The curves of one test against time, roller speed or engine speed.
#include "ChartScale.h"

#include "CurveTrace.h"
#include "ModelAccess.h"

#include <algorithm>

namespace kv::chart
{

namespace
{

// Channel drawn at loop step i so that the selected channel s comes last.
int drawingOrder(int i, int s, int channels)
{
    if (i == channels - 1)
        return s;
    return i < s ? i : i + 1;
}

} // namespace

void ChartScale::DrawTest(ChartCanvas &canvas, ChartTest &test, std::int32_t pos, bool selected)
{
    if (sources_.grdTest().channelCount() == 0 || test.header.count0 == 0 ||
        test.channelCount() == 0)
        return;
    SelectChannelScale(CH_ROLLER);
    test.header.AverageHP = 0;
    test.header.AverageTQ = 0;
    ChannelRecord &first = *test.channelAt(0);
    // The drawing position is remembered only as far as samples go.
    const std::int32_t stored = std::min(pos, itemI(first, chcount));
    if (stored > itemI(first, chpos))
        setItem(first, chpos, static_cast<int>(stored));

    const int channels = test.channelCount();
    const int s = std::clamp<int>(test.selectedChannel, 0, channels - 1);
    for (int i = 0; i < channels; ++i) {
        penWidth = 0;
        if (!test.header.visible)
            continue;
        const int index = drawingOrder(i, s, channels);
        if (i == channels - 1 && selected && !printing)
            penWidth = 1;
        ChannelRecord &channel = *test.channelAt(index);
        penWidth += itemI(channel, chlinethickness);
        if (!itemI(channel, chvisible))
            continue;
        SelectChannelScale(itemI(channel, chkey));
        Colour colour = static_cast<Colour>(itemI(channel, chcolor));
        if (sources_.drawSettings().GroupChannelColors)
            if (const ChannelRecord *g = sources_.grdTest().channelAt(index))
                colour = static_cast<Colour>(itemI(*g, chcolor));
        if (dark)
            colour = Darken(colour);
        if (!SelectPen(canvas, colour, PenStyle::Solid))
            return;
        drawCurve(canvas, test, index, pos);
    }
    DrawRpmAverage(canvas, test, pos);
    DrawTimeAverage(canvas, test, pos);
    penWidth = 1;
    SelectPen(canvas, kReleasePen, PenStyle::Solid);
}

void ChartScale::drawCurve(ChartCanvas &canvas, ChartTest &test, int index, std::int32_t pos)
{
    const ChannelRecord &channel = *test.channelAt(index);
    const ChannelItems c(channel);
    const std::int32_t precount = test.header.precount;
    // A channel without a rate cannot be placed in time.
    if (mode == GM_MODE_TIME && c.freq <= 0)
        return;

    std::int32_t k = pos > 0 ? std::max(pos - 10, 0) : 0;
    if (c.key == CH_POWER || c.key == CH_TORQUE)
        k = std::max(k, 3);
    if (mode != GM_MODE_TIME)
        k = std::max(k, precount);
    ChartTest &grd = sources_.grdTest();
    const ChannelRecord *grdChannel = grd.channelAt(grd.FindChannel(c.key));
    std::int32_t end = std::min(c.count - 1, c.pos);
    const std::int32_t d = decelerationStart(test);
    if (HideNegative && d >= 1)
        end = std::min(end, d + 2);

    CurveTrace t;
    t.channel = &channel;
    t.xSource = test.channelAt(0);
    t.axisX = &axisX;
    t.axisY = &axisY;
    t.timeMode = mode == GM_MODE_TIME;
    t.filteredX = sources_.drawSettings().filterSpeed != 0;
    t.glitchFilter = sources_.drawSettings().GlitchFilter != 0;
    t.begin = k;
    t.end = end;
    t.count = c.count;
    t.shift = grdChannel ? itemI(*grdChannel, chtimeoffset) : 0;
    t.freq = c.freq;
    t.precount = precount;
    t.timeOffset = test.header.timeOffset;
    t.xRatio = test.Xratio;
    t.offset = c.offset;
    t.factor = c.factor;
    t.lowb = c.lowb;
    t.minStep = pos > 0 ? 0 : 2;
    t.left = ox;
    t.right = ox + plotWidth;
    t.endAtRight = zoomX <= 1;
    drawTrace(canvas, t);
}

} // namespace kv::chart
