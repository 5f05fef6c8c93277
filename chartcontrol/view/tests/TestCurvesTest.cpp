#include "ChartFixture.h"

#include "chartcontrol/view/ChartCursor.h"

#include <algorithm>
#include <cmath>

using namespace kv::chart;
using namespace kv::chart::test;

namespace
{

// A loaded test with a roller channel and the given channels, on a scale
// whose X axis maps 0..10 onto pixels 100..910 (81 per unit) and whose
// vertical scale maps 1 unit to 2.52 pixels above the zero line at 266.
class TestCurvesTest : public ChartTestBase
{
protected:
    TestCurvesTest()
    {
        addChannel(*sources.grd, 48, 0, {{chmax, 100.0f}});
        addChannel(*sources.grd, 50, 0, {{chmax, 100.0f}});
        addChannel(*sources.grd, 51, 0, {{chmax, 100.0f}});
        scale.ox = 100;
        scale.plotWidth = 900;
    }

    ChartTest &loaded(int count)
    {
        ChartTest &t = sources.addLoaded();
        t.header.count0 = count;
        return t;
    }

    std::vector<QPoint> points() const
    {
        std::vector<QPoint> out;
        for (const CanvasOp &op : canvas.ops())
            if (op.kind == CanvasOp::MoveTo || op.kind == CanvasOp::LineTo)
                out.push_back(op.at);
        return out;
    }
};

} // namespace

TEST_F(TestCurvesTest, SelectedChannelIsDrawnLastAndThickerOnScreenOnly)
{
    ChartTest &t = loaded(100);
    addChannel(t, 48, 100, {{chcolor, 0x000001}});
    addChannel(t, 49, 100, {{chcolor, 0x000002}, {chlinethickness, 2}});
    addChannel(t, 65, 100, {{chcolor, 0x000003}});
    for (int i = 0; i < 3; ++i)
        fill(t, i, std::vector<float>(100, 1.0f));
    t.selectedChannel = 1;
    scale.DrawTest(canvas, t, 0, true);
    std::vector<CanvasOp> pens = canvas.opsOf(CanvasOp::Pen);
    ASSERT_EQ(pens.size(), 3u);
    EXPECT_EQ(pens[0].colour, 1u);
    EXPECT_EQ(pens[1].colour, 3u);
    EXPECT_EQ(pens[2].colour, 2u);
    EXPECT_EQ(pens[2].width, 3);
    EXPECT_EQ(pens[0].width, 1);

    canvas.clear();
    scale.printing = 1;
    scale.DrawTest(canvas, t, 0, true);
    EXPECT_EQ(canvas.opsOf(CanvasOp::Pen)[2].width, 2);
}

TEST_F(TestCurvesTest, TimeCurvePointsSkipCloserThanTwoPixels)
{
    ChartTest &t = loaded(60);
    addChannel(t, 48, 60);
    std::vector<float> v(60);
    for (int i = 0; i < 60; ++i)
        v[i] = static_cast<float>(i);
    fill(t, 0, v);
    scale.DrawTest(canvas, t, 0, false);
    const std::vector<QPoint> p = points();
    ASSERT_FALSE(p.empty());
    // 50 samples per second: 1.62 pixels apart, so every other sample.
    EXPECT_EQ(p[0], QPoint(100, 266));
    EXPECT_EQ(p[1], QPoint(103, scale.YToPixel(2)));
    EXPECT_EQ(canvas.ops()[1].kind, CanvasOp::MoveTo);
    // The last sample drawn is below chcount - 1 and chpos.
    EXPECT_LE(p.back().x(), scale.XToPixel(58 / 50.0f));
    EXPECT_GE(p.back().x(), scale.XToPixel(56 / 50.0f));
}

TEST_F(TestCurvesTest, PowerAndTorqueStartAtSampleThree)
{
    ChartTest &t = loaded(50);
    addChannel(t, 48, 50);
    addChannel(t, 50, 50);
    fill(t, 0, std::vector<float>(50, 0));
    fill(t, 1, std::vector<float>(50, 0));
    t.selectedChannel = 0;
    scale.DrawTest(canvas, t, 0, false);
    const std::vector<CanvasOp> moves = canvas.opsOf(CanvasOp::MoveTo);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].at.x(), scale.XToPixel(3 / 50.0f)); // power, drawn before the selected
    EXPECT_EQ(moves[1].at.x(), 100);
}

TEST_F(TestCurvesTest, SpeedCurveEndsRightOfThePlotUnlessZoomed)
{
    ChartTest &t = loaded(6);
    addChannel(t, 48, 6);
    addChannel(t, 65, 6);
    fill(t, 0, {1, 5, 12, 6, 2, 2}); // X leaves the plot at sample 2 and comes back
    fill(t, 1, {1, 1, 1, 1, 1, 1});
    t.selectedChannel = 1;
    scale.mode = GM_MODE_SPEED;
    scale.DrawTest(canvas, t, 0, false);
    EXPECT_EQ(canvas.opsOf(CanvasOp::MoveTo).size(), 2u); // one segment per channel
    EXPECT_EQ(canvas.opsOf(CanvasOp::LineTo).size(), 2u);

    canvas.clear();
    scale.zoomX = 2;
    scale.DrawTest(canvas, t, 0, false);
    // Zoomed: the curve goes on and re-enters with a new segment.
    EXPECT_EQ(canvas.opsOf(CanvasOp::MoveTo).size(), 4u);
}

TEST_F(TestCurvesTest, GlitchFilterBridgesIsolatedZeros)
{
    ChartTest &t = loaded(10);
    addChannel(t, 48, 10);
    fill(t, 0, {100, 0, 102, 103, 104, 105, 106, 107, 108, 109});
    sources.settings.GlitchFilter = 1;
    scale.DrawTest(canvas, t, 1, false); // incremental: every point
    std::vector<QPoint> p = points();
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[1].y(), scale.YToPixel(101));

    canvas.clear();
    sources.settings.GlitchFilter = 0;
    scale.DrawTest(canvas, t, 1, false);
    p = points();
    EXPECT_EQ(p[1].y(), scale.YToPixel(0));
}

TEST_F(TestCurvesTest, NaNPointsAreSkippedAndEndTheSegment)
{
    ChartTest &t = loaded(8);
    addChannel(t, 48, 8);
    fill(t, 0, {1, 1, NAN, 1, 1, 1, 1, 1});
    scale.DrawTest(canvas, t, 1, false);
    EXPECT_EQ(canvas.opsOf(CanvasOp::MoveTo).size(), 2u);
    EXPECT_EQ(points().size(), 6u);
}

TEST_F(TestCurvesTest, HideNegativeEndsTheCurveAfterTheDecelerationStart)
{
    ChartTest &t = loaded(50);
    addChannel(t, 48, 50);
    fill(t, 0, std::vector<float>(50, 1));
    t.state.coastStart = 5;
    scale.HideNegative = 1;
    scale.DrawTest(canvas, t, 1, false);
    EXPECT_EQ(points().back().x(), scale.XToPixel(6 / 50.0f));
}

namespace
{

// Roller 1000..1900 rpm over ten samples, power 50 except where noted.
ChartTest &powerRun(TestCurvesTest &, ChartTest &t, const std::vector<float> &power)
{
    std::vector<float> roller(power.size());
    for (std::size_t i = 0; i < roller.size(); ++i)
        roller[i] = 1000.0f + 100.0f * static_cast<float>(i);
    addChannel(t, 48, static_cast<int>(power.size()));
    addChannel(t, 50, static_cast<int>(power.size()));
    addChannel(t, 51, static_cast<int>(power.size()));
    fill(t, 0, roller);
    fill(t, 1, power);
    std::vector<float> torque(power.size(), 20.0f);
    fill(t, 2, torque);
    return t;
}

} // namespace

TEST_F(TestCurvesTest, RpmAverageWeighsBySpeedStep)
{
    ChartTest &t = loaded(10);
    powerRun(*this, t, {50, 50, 50, 70, 70, 70, 50, 50, 50, 50});
    scale.EnableAverageHP = 1;
    scale.avRPMini = 1250;
    scale.avRPMend = 1650; // samples 3..6
    scale.DrawTest(canvas, t, 0, false);
    EXPECT_FLOAT_EQ(t.header.AverageHP, (70 * 3 + 50) / 4.0f);
    EXPECT_FLOAT_EQ(t.header.AverageTQ, 20);
    EXPECT_FLOAT_EQ(t.header.AvTimeHP, 3 / 50.0f);
    EXPECT_TRUE(canvas.hasText(QStringLiteral("rpm start")));
    EXPECT_TRUE(canvas.hasText(QStringLiteral("rpm end")));
}

TEST_F(TestCurvesTest, RpmAverageWithoutPositivePowerIsZeroAndAnEmptyRangeWidens)
{
    ChartTest &t = loaded(10);
    powerRun(*this, t, std::vector<float>(10, -5));
    // The roller passes the widened window: 2600..3500 rpm.
    std::vector<float> roller(10);
    for (std::size_t i = 0; i < roller.size(); ++i)
        roller[i] = 2600.0f + 100.0f * static_cast<float>(i);
    fill(t, 0, roller);
    scale.EnableAverageHP = 1;
    scale.avRPMini = 3000;
    scale.avRPMend = 3000;
    scale.DrawTest(canvas, t, 0, false);
    EXPECT_FLOAT_EQ(t.header.AverageHP, 0);
    EXPECT_FLOAT_EQ(scale.avRPMend, 3100);
}

TEST_F(TestCurvesTest, TimeAverageIsTheMeanOfItsRowsAndAnInvertedWindowHasNone)
{
    ChartTest &t = loaded(10);
    powerRun(*this, t, {0, 50, 50, 50, 50, 50, 50, 50, 50, 50});
    scale.EnableAverageHP = 2;
    scale.avTimeIni = 0.05f;
    scale.avTimeEnd = 0.1f; // samples 3..5 at 50 per second
    scale.DrawTest(canvas, t, 0, false);
    EXPECT_FLOAT_EQ(t.header.AverageHP, 50.0f);
    EXPECT_TRUE(canvas.hasText(QStringLiteral("Time Start")));
    const auto averageLines = [this] {
        const auto lines = canvas.lines();
        return std::count_if(lines.begin(), lines.end(), [](const CanvasLine &l) {
            return l.style == PenStyle::Dot && l.from.y() == l.to.y() && l.from.x() != l.to.x();
        });
    };
    EXPECT_EQ(averageLines(), 1);

    scale.avTimeIni = 0.1f;
    scale.avTimeEnd = 0.05f;
    canvas.clear();
    scale.DrawTest(canvas, t, 0, false);
    EXPECT_TRUE(std::isnan(t.header.AverageHP));
    EXPECT_TRUE(std::isnan(t.header.AverageTQ));
    // The markers, but no average line.
    EXPECT_TRUE(canvas.hasText(QStringLiteral("Time Start")));
    EXPECT_EQ(averageLines(), 0);
}

// The averaging window's seconds are the time axis's: counted from the
// start, after the pre-trigger samples.
TEST_F(TestCurvesTest, TheTimeWindowCountsFromTheStartAsTheAxisDoes)
{
    ChartTest &t = loaded(10);
    powerRun(*this, t, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    t.header.precount = 2;
    scale.EnableAverageHP = 2;
    scale.avTimeIni = 0.02f;
    scale.avTimeEnd = 0.04f; // samples 3 and 4: 1 and 2 after the start
    scale.DrawTest(canvas, t, 0, false);
    EXPECT_FLOAT_EQ(t.header.AverageHP, (40.0f + 50.0f) / 2);
}

TEST_F(TestCurvesTest, CursorLookupInterpolatesInTime)
{
    ChartTest &t = loaded(100);
    addChannel(t, 48, 100);
    std::vector<float> v(100);
    for (int i = 0; i < 100; ++i)
        v[i] = 2.0f * static_cast<float>(i);
    fill(t, 0, v);
    int y = 0;
    std::int32_t sample = 0;
    float xv = 0, yv = 0;
    // Pixel 100 + 81 x 0.5 is 0.5 s: sample 25.
    scale.CursorLookup(100 + 81 / 2 + 1, y, sample, xv, yv, -1, &t);
    EXPECT_EQ(sample, 25);
    EXPECT_NEAR(xv, 41.0f / 81.0f, 1e-5);
    EXPECT_NEAR(yv, 2.0f * (xv * 50.0f), 1e-3);
    EXPECT_EQ(y, scale.YToPixel(yv));

    // Beyond the samples: no value.
    scale.CursorLookup(990, y, sample, xv, yv, 0, &t);
    EXPECT_GE(sample, 100);
    EXPECT_FLOAT_EQ(yv, 0);
}

TEST_F(TestCurvesTest, CursorLookupWithoutLoadedTestsOrVisibleChannel)
{
    int y = 5;
    std::int32_t sample = 9;
    float xv = 1, yv = 1;
    scale.CursorLookup(300, y, sample, xv, yv, 0, nullptr);
    EXPECT_EQ(y, 280); // 400 x 0.7
    EXPECT_EQ(sample, 0);

    ChartTest &t = loaded(10);
    addChannel(t, 48, 10, {{chvisible, 0}, {chlowb, -10.0f}});
    scale.SelectChannelScale(48);
    scale.CursorLookup(300, y, sample, xv, yv, 0, &t);
    EXPECT_EQ(y, scale.YToPixel(10));
    // The hidden channel still gives the cursor's sample: 10 / 81 s.
    scale.CursorLookup(110, y, sample, xv, yv, -1, &t);
    EXPECT_EQ(sample, 6);
    EXPECT_NEAR(xv, 10.0f / 81.0f, 1e-5);
    EXPECT_EQ(y, scale.YToPixel(10));
}

TEST_F(TestCurvesTest, CursorLookupInSpeedModeNeedsARollerChannel)
{
    ChartTest &t = loaded(10);
    addChannel(t, 65, 10);
    fill(t, 0, std::vector<float>(10, 3));
    scale.mode = GM_MODE_SPEED;
    int y = 0;
    std::int32_t sample = 0;
    float xv = 0, yv = 0;
    scale.CursorLookup(300, y, sample, xv, yv, 0, &t);
    EXPECT_EQ(sample, -1);
    EXPECT_FLOAT_EQ(yv, 0);
}

TEST_F(TestCurvesTest, AChannelWithoutARateIsNeitherPlacedNorAveraged)
{
    ChartTest &t = loaded(10);
    powerRun(*this, t, std::vector<float>(10, 50));
    ch(t, 50).SetItem(chfreq, 0);
    scale.EnableAverageHP = 2;
    scale.avTimeIni = 0;
    scale.avTimeEnd = 1;
    t.selectedChannel = 0;
    scale.DrawTest(canvas, t, 0, false);
    EXPECT_EQ(canvas.opsOf(CanvasOp::MoveTo).size(), 2u); // roller and torque only
    EXPECT_FLOAT_EQ(t.header.AverageHP, 0);
    EXPECT_TRUE(std::isfinite(t.header.AverageTQ));
}

TEST_F(TestCurvesTest, APositionPastTheSamplesIsNeitherAveragedNorRemembered)
{
    ChartTest &t = loaded(10);
    powerRun(*this, t, {50, 50, 50, 70, 70, 70, 50, 50, 50, 50});
    scale.EnableAverageHP = 1;
    scale.avRPMini = 1250;
    scale.avRPMend = 1650;
    scale.DrawTest(canvas, t, 1'000'000, false);
    EXPECT_FLOAT_EQ(t.header.AverageHP, (70 * 3 + 50) / 4.0f);
    EXPECT_EQ(ch(t, 48).pos(), 10);
}

namespace
{

// A test of 300 rows at 50 per second, 50 of them before the start, with a
// roller turning from 1 to 7 over its six seconds and a channel recorded at
// 10 per second: 60 samples, 10 before the start. The channel reads
// 40 + 10 x its time, so its every point lies on one line in time as in
// speed (the roller's X is 2 + the time).
ChartTest &ownRateRun(FakeSources &sources)
{
    addChannel(*sources.grd, 74, 0, {{chmax, 100.0f}});
    ChartTest &t = sources.addLoaded();
    t.header.count0 = 300;
    t.header.precount = 50;
    std::vector<float> roller(300);
    for (int r = 0; r < 300; ++r)
        roller[r] = 2.0f + static_cast<float>(r - 50) / 50.0f;
    addChannel(t, 48, 300, {{chvisible, 0}});
    fill(t, 0, roller);
    const int own = addChannel(t, 74, 60, {{chfreq, 10}});
    std::vector<float> v(60);
    for (int k = 0; k < 60; ++k)
        v[k] = 40.0f + static_cast<float>(k - 10);
    fill(t, own, v);
    t.selectedChannel = static_cast<std::int16_t>(own);
    return t;
}

} // namespace

// Sample k of a 10 per second channel lies (k - 10) / 10 s from the start,
// in time and, through the roller's speed then, in speed.
TEST_F(TestCurvesTest, AChannelOfItsOwnRateIsDrawnAtItsOwnTimes)
{
    ChartTest &t = ownRateRun(sources);
    for (const int mode : {GM_MODE_TIME, GM_MODE_SPEED}) {
        SCOPED_TRACE(mode);
        scale.mode = mode;
        canvas.clear();
        scale.DrawTest(canvas, t, 0, false);
        const std::vector<QPoint> p = points();
        ASSERT_GE(p.size(), 30u);
        for (const QPoint &at : p) {
            const float x = scale.axisX.ToValue(at.x());
            const float seconds = mode == GM_MODE_TIME ? x : x - 2.0f;
            EXPECT_NEAR(at.y(), scale.YToPixel(40.0f + 10.0f * seconds), 1.0) << at.x();
        }
    }
}

// The cursor's sample is a row; the channel reads there the sample it held
// at that row's time, in time as in speed.
TEST_F(TestCurvesTest, TheCursorReadsAChannelOfItsOwnRateAtItsOwnTime)
{
    ChartTest &t = ownRateRun(sources);
    const ChannelRecord &own = *t.channelAt(t.selectedChannel);
    int y = 0;
    std::int32_t row = 0;
    float xv = 0, yv = 0;
    scale.CursorLookup(scale.XToPixel(0.0f), y, row, xv, yv, -1, &t);
    EXPECT_EQ(row, 50);
    EXPECT_NEAR(yv, 40.0f, 0.2f);
    EXPECT_EQ(CursorRowValue(t, own, row), 40.0f);
    EXPECT_EQ(CursorRowValue(t, own, 54), 40.0f); // 0.08 s: the sample of 0 s
    EXPECT_EQ(CursorRowValue(t, own, 55), 41.0f);
    EXPECT_EQ(CursorRowValue(t, own, 59), 41.0f);
    EXPECT_EQ(CursorRowValue(t, own, 299), 89.0f);

    scale.mode = GM_MODE_SPEED;
    scale.CursorLookup(scale.XToPixel(4.0f), y, row, xv, yv, -1, &t); // 2 s after the start
    EXPECT_NEAR(row, 150, 1);
    EXPECT_NEAR(yv, 60.0f, 1.0f);
    EXPECT_NEAR(*CursorRowValue(t, own, row), 60.0f, 1.0f);
}
