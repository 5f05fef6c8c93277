// The curves of one test against time, roller speed or engine speed.
#include "ChartScale.h"

#include "ChartThreads.h"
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

// Samples below which curves are traced on this thread alone.
constexpr std::int64_t kSharedSamples = 20000;

// One curve of a test: its pen, its axes as they were when it was placed,
// and its points once traced.
struct Curve {
    Colour colour;
    int penWidth;
    AxisTransform axisX;
    AxisTransform axisY;
    bool placed = false; // has samples to trace
    CurveTrace trace;
    TracePoints points;
};

} // namespace

// A test's curves, placed and traced before any is drawn.
struct PlacedTest {
    ChartTest *test = nullptr; // null: the test draws nothing
    std::vector<Curve> curves;
    int penWidth = 0;    // as the last channel left it
    AxisTransform axisX; // as the last curve left them
    AxisTransform axisY;
};

namespace
{

// Traces every curve of the tests, side by side where they are many.
void traceTests(std::vector<PlacedTest> &tests)
{
    std::vector<Curve *> curves;
    std::int64_t samples = 0;
    for (PlacedTest &t : tests)
        for (Curve &c : t.curves) {
            if (!c.placed)
                continue;
            c.trace.axisX = &c.axisX;
            c.trace.axisY = &c.axisY;
            samples += std::max(c.trace.end - c.trace.begin, 0);
            curves.push_back(&c);
        }
    const auto trace = [&curves](int i) { traceCurve(curves[i]->trace, curves[i]->points); };
    const int count = static_cast<int>(curves.size());
    if (samples < kSharedSamples || count < 2) {
        for (int i = 0; i < count; ++i)
            trace(i);
    } else {
        RunOnChartThreads(count, trace);
    }
}

} // namespace

void ChartScale::DrawTest(ChartCanvas &canvas, ChartTest &test, std::int32_t pos, bool selected)
{
    DrawTests(canvas, {{&test, selected}}, pos);
}

void ChartScale::DrawTests(ChartCanvas &canvas, const std::vector<TestToDraw> &tests,
                           std::int32_t pos)
{
    std::vector<PlacedTest> placed(tests.size());
    for (std::size_t i = 0; i < tests.size(); ++i)
        placeTest(*tests[i].test, pos, tests[i].selected, placed[i]);
    traceTests(placed);
    for (PlacedTest &t : placed)
        drawPlacedTest(canvas, t, pos);
}

void ChartScale::placeTest(ChartTest &test, std::int32_t pos, bool selected, PlacedTest &placed)
{
    if (sources_.grdTest().channelCount() == 0 || test.header.count0 == 0 ||
        test.channelCount() == 0)
        return;
    placed.test = &test;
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
        Curve &c = placed.curves.emplace_back(Curve{colour, penWidth, axisX, axisY, false, {}, {}});
        c.placed = placeCurve(test, index, pos, c.trace);
    }
    placed.penWidth = penWidth;
    placed.axisX = axisX;
    placed.axisY = axisY;
}

void ChartScale::drawPlacedTest(ChartCanvas &canvas, PlacedTest &placed, std::int32_t pos)
{
    if (!placed.test)
        return;
    for (const Curve &c : placed.curves) {
        penWidth = c.penWidth;
        if (!SelectPen(canvas, c.colour, PenStyle::Solid))
            return;
        drawPoints(canvas, c.points, curveClip());
    }
    // The averages see the scale as the test's last curve left it.
    penWidth = placed.penWidth;
    axisX = placed.axisX;
    axisY = placed.axisY;
    DrawRpmAverage(canvas, *placed.test, pos);
    DrawTimeAverage(canvas, *placed.test, pos);
    penWidth = 1;
    SelectPen(canvas, kReleasePen, PenStyle::Solid);
}

QRect ChartScale::curveClip() const
{
    // The margin above the frame takes a curve's peak; below the frame
    // stand the axis labels.
    constexpr int kAbove = 1 << 20;
    return QRect(ox, oy - kAbove, plotWidth, kAbove + plotHeight);
}

bool ChartScale::placeCurve(ChartTest &test, int index, std::int32_t pos, CurveTrace &t) const
{
    const ChannelRecord &channel = *test.channelAt(index);
    const ChannelItems c(channel);
    // A channel without a rate cannot be placed in time.
    if (mode == GM_MODE_TIME && c.freq <= 0)
        return false;
    // Positions and the deceleration count rows; the channel's own samples
    // may come at another rate.
    const SampleClock clock = clockOf(channel, test.header);

    std::int32_t k = pos > 0 ? clock.sampleAtRow(std::max(pos - 10, 0)) : 0;
    if (c.key == CH_POWER || c.key == CH_TORQUE)
        k = std::max(k, 3);
    if (mode != GM_MODE_TIME)
        k = std::max(k, clock.precount);
    ChartTest &grd = sources_.grdTest();
    const ChannelRecord *grdChannel = grd.channelAt(grd.FindChannel(c.key));
    std::int32_t end = std::min(c.count - 1, c.pos);
    const std::int32_t d = decelerationStart(test);
    if (HideNegative && d >= 1)
        end = std::min(end, clock.sampleAtRow(std::int64_t{d} + 2));

    t.channel = &channel;
    t.xSource = test.channelAt(0);
    t.timeMode = mode == GM_MODE_TIME;
    t.filteredX = sources_.drawSettings().filterSpeed != 0;
    t.glitchFilter = sources_.drawSettings().GlitchFilter != 0;
    t.begin = k;
    t.end = end;
    t.count = c.count;
    // The channel's time offset is set in rows.
    const int shiftRows = grdChannel ? itemI(*grdChannel, chtimeoffset) : 0;
    t.shift = clock.byRows() ? shiftRows
                             : static_cast<int>(std::int64_t{shiftRows} * clock.freq / clock.rowFreq);
    t.clock = clock;
    t.timeOffset = test.header.timeOffset;
    t.xRatio = test.Xratio;
    t.offset = c.offset;
    t.factor = c.factor;
    t.lowb = c.lowb;
    t.minStep = pos > 0 ? 0 : 2;
    t.left = ox;
    t.right = ox + plotWidth;
    t.endAtRight = zoomX <= 1;
    return true;
}

} // namespace kv::chart
