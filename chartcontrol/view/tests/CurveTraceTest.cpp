// The curve drawn by column must be the curve drawn by visiting every
// sample, point for point.
#include "chartcontrol/view/CurveTrace.h"

#include "ChartFixture.h"

#include <cmath>
#include <limits>
#include <random>

using namespace kv::chart;
using namespace kv::chart::test;

namespace
{

// NaN marks a missing sample; the infinities are put only into Mixed curves.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Which disturbances samples() mixes into its sine.
enum class Shape { Smooth, Gaps, Glitches, Mixed };

// Each value starts on a slow sine between 10 and 90, then one draw r in 0..99 may replace it: r <
// 3 gives NaN for Gaps and Mixed, r < 8 gives 0 for Glitches and Mixed (only 3..7 in Mixed), and r
// == 8 gives plus or minus infinity in Mixed through a second draw that also advances rng.
std::vector<float> samples(int n, Shape shape, std::mt19937 &rng)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    std::uniform_int_distribution<int> pick(0, 99);
    for (int k = 0; k < n; ++k) {
        v[k] = 50.0f + 40.0f * std::sin(static_cast<float>(k) * 0.013f);
        const int r = pick(rng);
        if ((shape == Shape::Gaps || shape == Shape::Mixed) && r < 3)
            v[k] = kNaN;
        else if ((shape == Shape::Glitches || shape == Shape::Mixed) && r < 8)
            v[k] = 0.0f;
        else if (shape == Shape::Mixed && r == 8)
            v[k] = pick(rng) < 50 ? kInf : -kInf;
    }
    // For n = 5000, samples 1666 through 1685 become NaN; curves of 40 samples or fewer get no
    // long gap.
    if (shape == Shape::Gaps && n > 40) // a long gap
        std::fill(v.begin() + n / 3, v.begin() + n / 3 + 20, kNaN);
    return v;
}

// One instance of the suite; the test runs 40 rounds of settings on each.
struct Case {
    int samples;
    Shape shape;
    float zoom;   // 1: the whole test across the plot
    float scroll; // the left edge as a share of the test's duration
};

// A plot frame no traced point leaves.
const QRect kEverywhere(-100000, -100000, 200000, 200000);

class CurveTraceTest : public ::testing::TestWithParam<Case>
{
protected:
    // Both tracers feed the same drawPoints and recording canvas, so the test compares what
    // reaches the canvas rather than the traced points, and kEverywhere keeps clipping from
    // cutting either run.
    std::vector<CanvasOp> draw(const CurveTrace &t, bool everySample)
    {
        TracePoints points;
        if (everySample)
            traceEverySample(t, points);
        else
            traceCurve(t, points);
        RecordingCanvas canvas;
        drawPoints(canvas, points, kEverywhere);
        return canvas.ops();
    }
};

// Only kind and position are compared, in order; a different count fails before any op is looked
// at.
bool sameOps(const std::vector<CanvasOp> &a, const std::vector<CanvasOp> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].at != b[i].at)
            return false;
    return true;
}

TEST_P(CurveTraceTest, DrawsTheSamePointsAsVisitingEverySample)
{
    const Case c = GetParam();
    // The seed depends only on the case, so a failing round repeats; for 300 Mixed samples it is
    // 300 * 31 + 3 = 9303.
    std::mt19937 rng(static_cast<unsigned>(c.samples) * 31u + static_cast<unsigned>(c.shape));
    std::unique_ptr<ChartTest> test = makeTest();
    // x holds the sample index k as its value and y the generated curve, each with c.samples
    // samples.
    ChannelRecord &x = *test->channelAt(addChannel(*test, 48, c.samples));
    ChannelRecord &y = *test->channelAt(addChannel(*test, 49, c.samples));
    const std::vector<float> values = samples(c.samples, c.shape, rng);
    for (int k = 0; k < c.samples; ++k) {
        x.SetSample(k, static_cast<float>(k));
        y.SetSample(k, values[k]);
    }
    std::uniform_int_distribution<int> small(-5, 5);
    // Each setting cycles with its own period, so the 40 rounds cover many combinations; round 0,
    // for example, has freq 800, a precount, the glitch filter, begin 3, a trimmed end, a random
    // shift, the time offset and an offset of 2.5, with factor 1.
    for (int round = 0; round < 40; ++round) {
        const int freq = round % 3 == 0 ? 800 : round % 3 == 1 ? 50 : 1;
        const std::int32_t precount = round % 4 == 0 ? c.samples / 10 : 0;
        // samples / freq, for example 5000 / 800 = 6.25.
        const float duration = static_cast<float>(c.samples) / freq;
        AxisTransform ax, ay;
        // The axis start moves left by the precount's time, precount / freq, and scroll moves it
        // by that share of the duration.
        ax.Setup(duration * c.scroll - static_cast<float>(precount) / freq, duration / 0.9f, 100,
                 900, c.zoom);
        ay.Setup(0, 100, 0, -400, 1);
        CurveTrace t;
        t.channel = &y;
        t.xSource = &x;
        t.axisX = &ax;
        t.axisY = &ay;
        t.timeMode = true;
        t.glitchFilter = round % 2 == 0;
        t.begin = round % 5 == 0 ? 3 : 0;
        // Every seventh round a quarter of the samples is cut from the end; with 1 sample end
        // stays 0.
        t.end = std::max(c.samples - 1 - (round % 7 == 0 ? c.samples / 4 : 0), 0);
        t.count = c.samples;
        t.shift = round % 6 == 0 ? small(rng) : 0;
        t.clock = {freq, precount, freq, precount};
        t.timeOffset = round % 8 == 0 ? -0.37f : 0.0f;
        t.offset = round % 3 == 0 ? 2.5f : 0.0f;
        t.factor = round % 4 == 1 ? 0.75f : 1.0f;
        t.lowb = 1;
        t.left = 100;
        t.right = 1000;
        t.endAtRight = c.zoom <= 1;
        // The every-sample trace is the reference; a failure reports the round and how many ops
        // that reference holds.
        const std::vector<CanvasOp> expected = draw(t, true);
        EXPECT_TRUE(sameOps(draw(t, false), expected))
            << "round " << round << ", " << expected.size() << " points expected";
    }
}

// Cases run from 1 and 2 samples up to 80000; the last four zoom and scroll, including a negative
// scroll and a zoom below 1.
INSTANTIATE_TEST_SUITE_P(
    TimeCurves, CurveTraceTest,
    ::testing::Values(Case{1, Shape::Smooth, 1, 0}, Case{2, Shape::Gaps, 1, 0},
                      Case{7, Shape::Glitches, 1, 0}, Case{300, Shape::Mixed, 1, 0},
                      Case{5000, Shape::Smooth, 1, 0}, Case{5000, Shape::Gaps, 1, 0},
                      Case{5000, Shape::Glitches, 1, 0}, Case{5000, Shape::Mixed, 1, 0},
                      Case{80000, Shape::Mixed, 1, 0}, Case{20000, Shape::Gaps, 4, 0.5f},
                      Case{20000, Shape::Mixed, 3, 0.8f}, Case{20000, Shape::Glitches, 2, -0.2f},
                      Case{5000, Shape::Smooth, 0.5f, 0.1f}));

// With the glitch filter on, the zero at 20 beside the NaN at 21 goes with that gap: the curve
// breaks into two runs, the second starting at sample 22's pixel, and the line count is given as
// 19 for the run before plus 16 for the run after.
TEST(CurveTrace, AZeroBesideAGapJoinsTheGapWithTheGlitchFilter)
{
    std::unique_ptr<ChartTest> test = makeTest();
    ChannelRecord &y = *test->channelAt(addChannel(*test, 49, 40));
    for (int k = 0; k < 40; ++k)
        y.SetSample(k, 10.0f);
    y.SetSample(20, 0.0f);
    y.SetSample(21, kNaN);
    AxisTransform ax, ay;
    ax.Setup(0, 40 / 0.9f, 100, 900, 1); // one sample every 20 pixels
    ay.Setup(0, 100, 0, -400, 1);
    CurveTrace t;
    t.channel = &y;
    t.axisX = &ax;
    t.axisY = &ay;
    t.glitchFilter = true;
    t.end = 39;
    t.count = 40;
    t.left = 100;
    t.right = 1000;
    TracePoints points;
    traceCurve(t, points);
    RecordingCanvas canvas;
    drawPoints(canvas, points, kEverywhere);
    const std::vector<CanvasOp> moves = canvas.opsOf(CanvasOp::MoveTo);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].at.x(), ax.ToPixel(22)); // the mean of 10 and NaN is no value
    EXPECT_EQ(canvas.opsOf(CanvasOp::LineTo).size(), 19u + 16u);
}

// A curve leaving the plot is cut at its frame and taken up again where it
// comes back; nothing is drawn outside.
TEST(DrawPoints, ACurveIsClippedToThePlot)
{
    // The third field starts a new run. From (20,10) to (30,50) y reaches 40 at x = 27.5, drawn at
    // 28; from (40,60) to (50,20) it comes back at x = 45; towards (60,-20) it leaves the top at x
    // = 55; the run from (70,30) is cut at the right edge, x = 100.
    const QRect plot(0, 0, 100, 40); // edges 0..100 and 0..40 included
    const TracePoints points = {{10, 10, true},  {20, 10, false}, {30, 50, false},
                                {40, 60, false}, {50, 20, false}, {60, -20, false},
                                {70, 30, true},  {120, 30, false}};
    RecordingCanvas canvas;
    drawPoints(canvas, points, plot);
    std::vector<std::pair<CanvasOp::Kind, QPoint>> ops;
    for (const CanvasOp &op : canvas.ops())
        ops.emplace_back(op.kind, op.at);
    using K = CanvasOp::Kind;
    const std::vector<std::pair<CanvasOp::Kind, QPoint>> expected = {
        {K::MoveTo, {10, 10}}, {K::LineTo, {20, 10}}, {K::LineTo, {28, 40}},
        {K::MoveTo, {45, 40}}, {K::LineTo, {50, 20}}, {K::LineTo, {55, 0}},
        {K::MoveTo, {70, 30}}, {K::LineTo, {100, 30}},
    };
    EXPECT_EQ(ops, expected);
}

} // namespace
