#include "ChartFixture.h"

#include <algorithm>
#include <cmath>

using namespace kv::chart;
using namespace kv::chart::test;

namespace
{

class ChartScaleTest : public ChartTestBase
{
};

} // namespace

TEST_F(ChartScaleTest, ChannelScalePlacesZeroAndFullScale)
{
    addChannel(*sources.grd, 48, 0, {{chmax, 100.0f}});
    scale.ox = 90;
    scale.plotWidth = 900;
    scale.SelectChannelScale(48);
    EXPECT_EQ(scale.YToPixel(0), 266);         // 0.7 x (400 - 20)
    EXPECT_EQ(scale.YToPixel(100), 266 - 252); // 0.63 x 400 above the zero line
    EXPECT_EQ(scale.XToPixel(0), 90);
    EXPECT_EQ(scale.XToPixel(10), 90 + 810); // 90 % of the plot width
}

TEST_F(ChartScaleTest, ChannelScaleMendsItsChannelAndKeepsSetupForMissingKeys)
{
    addChannel(*sources.grd, 48, 0, {{chmax, 0.05f}, {chminzv, 0.5f}, {chlowb, 3.0f}});
    scale.SelectChannelScale(48);
    ChannelRecord &c = ch(*sources.grd, 48);
    EXPECT_FLOAT_EQ(itemF(c, chmax), 0.5f); // raised to the least full scale
    EXPECT_FLOAT_EQ(itemF(c, chlowb), 0);   // lower bound not below the upper
    EXPECT_FLOAT_EQ(scale.axisY.range, 1);  // a span below 1 counts as 1

    const float factor = scale.axisY.factor;
    scale.plotHeight = 100;
    scale.SelectChannelScale(77);
    EXPECT_FLOAT_EQ(scale.axisY.factor, factor);

    scale.zoomX = 0.5f;
    scale.xRange = 1.5f;
    scale.SelectChannelScale(48);
    EXPECT_FLOAT_EQ(scale.xRange, 1); // zoomed X range below 1
}

TEST_F(ChartScaleTest, AxesStandLeftOfThePlotWithTheSelectedChannelLast)
{
    // Nameless: the labels leave each axis its narrowest width.
    addChannel(*sources.grd, 48, 0, {{chscale_visible, 1}, {chcolor, 0x0000FF}, {chname, QString()}});
    addChannel(*sources.grd, 49, 0, {{chscale_visible, 1}, {chcolor, 0x00FF00}, {chname, QString()}});
    addChannel(*sources.grd, 65, 0, {{chscale_visible, 1}, {chcolor, 0xFFFFFF}, {chname, QString()}});
    sources.grd->selectedChannel = 0;
    scale.DrawAxesAndGrid(canvas);
    EXPECT_EQ(scale.ox, 90);
    EXPECT_EQ(scale.plotWidth, 910);

    std::vector<int> axisColours;
    for (const CanvasLine &l : canvas.lines())
        if (l.from.y() == 20 && l.to.y() == 420 && l.from.x() == l.to.x() &&
            l.style == PenStyle::Solid)
            axisColours.push_back(static_cast<int>(l.colour));
    ASSERT_EQ(axisColours.size(), 3u);
    const auto text = [](Colour c) { return static_cast<int>(AxisTextColour(c, false, kBlack)); };
    EXPECT_EQ(axisColours[0], text(0x00FF00)); // key 49 at x 29
    EXPECT_EQ(axisColours[1], text(0xFFFFFF)); // key 65 at x 59
    EXPECT_EQ(axisColours[2], text(0x0000FF)); // selected at x 89
}

TEST_F(ChartScaleTest, EveryAxisTextReadsOnTheChartsBackground)
{
    // Dark purple, blue, dark red and a mid grey: channel colours that are
    // hard to read on black, on white or on a grey page.
    addChannel(*sources.grd, 48, 0, {{chscale_visible, 1}, {chcolor, 0x800080}});
    addChannel(*sources.grd, 49, 0, {{chscale_visible, 1}, {chcolor, 0xFF0000}});
    addChannel(*sources.grd, 65, 0, {{chscale_visible, 1}, {chcolor, 0x000080}});
    addChannel(*sources.grd, 66, 0, {{chscale_visible, 1}, {chcolor, 0x808080}});
    for (const Colour back : {kBlack, kWhite, Colour{0x808080}, Colour{0x400000}}) {
        for (const std::int16_t dark : {0, 1}) {
            for (int selected = 0; selected < 4; ++selected) {
                canvas.clear();
                scale.BackColor = back;
                scale.dark = dark;
                scale.width = 1000;
                sources.grd->selectedChannel = selected;
                scale.DrawAxesAndGrid(canvas);
                const std::vector<CanvasOp> texts = canvas.texts();
                ASSERT_FALSE(texts.empty());
                // 7:1, or the most the ground allows.
                const double best = std::min(
                    kTextContrast, std::max(ContrastRatio(kWhite, back), ContrastRatio(kBlack, back)));
                for (const CanvasOp &t : texts)
                    EXPECT_GE(ContrastRatio(t.colour, t.back), best - 1e-9)
                        << t.text.toStdString() << " colour " << std::hex << t.colour
                        << " on " << t.back << " dark " << dark;
            }
        }
    }
}

TEST_F(ChartScaleTest, TimeGridLinesFallOnOddSecondsAndLongTicksOnEvenOnes)
{
    addChannel(*sources.grd, 48, 0, {{chcolor, 0xFFFFFF}});
    scale.xRange = 20; // grid step 2
    scale.caption = QStringLiteral("T  ");
    scale.DrawAxesAndGrid(canvas);
    EXPECT_FLOAT_EQ(scale.stepX, 2);
    const int y0 = scale.YToPixel(0);

    std::vector<int> grid, longTicks;
    for (const CanvasLine &l : canvas.lines()) {
        if (l.from.y() == 20 && l.to.y() == 420 && l.style == PenStyle::Dot)
            grid.push_back(l.from.x());
        if (l.from.y() == y0 + 1 && l.to.y() == y0 + 6)
            longTicks.push_back(l.from.x());
    }
    ASSERT_GE(grid.size(), 3u);
    EXPECT_EQ(grid[0], scale.XToPixel(1));
    EXPECT_EQ(grid[1], scale.XToPixel(3));
    ASSERT_GE(longTicks.size(), 2u);
    EXPECT_EQ(longTicks[0], scale.XToPixel(2)); // 0 is on the axis edge, not right of it
    EXPECT_EQ(longTicks[1], scale.XToPixel(4));
    EXPECT_TRUE(canvas.hasText(QStringLiteral("1.00")));
    EXPECT_TRUE(canvas.hasText(QStringLiteral("3.00")));
    EXPECT_TRUE(canvas.hasText(QStringLiteral("T  ")));
    // The last line stands within the axis: none past its end, where its
    // label would be cut.
    const int next = 1 + 2 * int(grid.size());
    EXPECT_LE(grid.back(), scale.ox + scale.plotWidth);
    EXPECT_GT(scale.XToPixel(float(next)), scale.ox + scale.plotWidth);
    EXPECT_FALSE(canvas.hasText(QString::number(next) + QStringLiteral(".00")));
}

TEST_F(ChartScaleTest, CaptionShowsThreeCharactersAndYLabelsTheirDivisor)
{
    addChannel(*sources.grd, 48, 0,
               {{chmax, 5000.0f}, {chname, QStringLiteral("Roller")}, {chunit, QStringLiteral("rpm")}});
    scale.caption = QStringLiteral("Speed");
    scale.mode = GM_MODE_RPM;
    scale.DrawAxesAndGrid(canvas);
    EXPECT_TRUE(canvas.hasText(QStringLiteral("Spe")));
    EXPECT_FALSE(canvas.hasText(QStringLiteral("Speed")));
    EXPECT_TRUE(canvas.hasText(QStringLiteral("x100")));
    EXPECT_TRUE(canvas.hasText(QStringLiteral(" 10"))); // 1000 / 100
    EXPECT_TRUE(canvas.hasText(QStringLiteral("Roller (rpm)"))); // the title carries the unit
    for (const CanvasOp &t : canvas.texts()) {
        if (t.text == QStringLiteral("Roller (rpm)")) {
            EXPECT_TRUE(t.font.rotated);
        }
    }
}

TEST_F(ChartScaleTest, AnEmptyLiveTestDrawsNoAxes)
{
    scale.DrawAxesAndGrid(canvas);
    EXPECT_TRUE(canvas.lines().empty());
    EXPECT_TRUE(canvas.texts().empty());
}

TEST_F(ChartScaleTest, AFailedPenGivesTheAxisNoRoom)
{
    addChannel(*sources.grd, 48, 0);
    canvas.failPensFrom(0);
    scale.DrawAxesAndGrid(canvas);
    EXPECT_EQ(scale.ox, 0);
}

TEST_F(ChartScaleTest, NoInputMakesAGridLoopEndless)
{
    addChannel(*sources.grd, 48, 0, {{chmax, 1e30f}});
    const struct {
        float xMin, xRange, zoom;
        GraphMode mode;
    } cases[] = {{1e9f, 1, 1, GM_MODE_RPM},
                 {NAN, 10, 1, GM_MODE_TIME},
                 {0, 1e30f, 1, GM_MODE_TIME},
                 {-1e12f, 5, 32, GM_MODE_SPEED}};
    for (const auto &c : cases) {
        RecordingCanvas rec;
        scale.xMin = c.xMin;
        scale.xRange = c.xRange;
        scale.zoomX = c.zoom;
        scale.mode = c.mode;
        scale.DrawAxesAndGrid(rec);
        EXPECT_LT(rec.lines().size(), 4u * kMaxGridLines);
    }
}

TEST_F(ChartScaleTest, AutoScaleFitsTheRpmRangeOfVisibleTests)
{
    addChannel(*sources.grd, 48, 0);
    ChartTest &t = sources.addLoaded();
    t.header.count0 = 100;
    addChannel(t, 48, 100, {{chmin, 1000.0f}, {chmax, 6000.0f}});
    sources.settings.AutoScale = 1;
    scale.mode = GM_MODE_RPM;
    scale.AdjustScale();
    EXPECT_FLOAT_EQ(scaleRange(*sources.grd, item_minrpm2), 1000);
    EXPECT_FLOAT_EQ(scaleRange(*sources.grd, item_maxrpm2), 6000);
    EXPECT_FLOAT_EQ(scale.xRange, 5250);
    EXPECT_EQ(itemI(ch(*sources.grd, 48), chvisible), 1);
}

TEST_F(ChartScaleTest, AutoScaleWithoutVisibleTestsHidesEveryChannel)
{
    addChannel(*sources.grd, 48, 0, {{chmax, 50.0f}});
    ChartTest &t = sources.addLoaded();
    addChannel(t, 48, 100, {{chmax, 6000.0f}});
    t.header.visible = 0;
    sources.settings.AutoScale = 1;
    scale.mode = GM_MODE_SPEED;
    scale.AdjustScale();
    EXPECT_FLOAT_EQ(scaleRange(*sources.grd, item_time), 5);
    EXPECT_FLOAT_EQ(scaleRange(*sources.grd, item_maxrpm1), 0);
    EXPECT_FLOAT_EQ(scale.xRange, 1);
    EXPECT_EQ(itemI(ch(*sources.grd, 48), chvisible), 0);
    EXPECT_FLOAT_EQ(itemF(ch(*sources.grd, 48), chmax), 0);
}

TEST_F(ChartScaleTest, CalculatedPowerChannelsShareOneFullScale)
{
    addChannel(*sources.grd, 116, 0, {{chcalculated, int('p')}});
    addChannel(*sources.grd, 117, 0, {{chcalculated, int('p')}});
    addChannel(*sources.grd, 118, 0, {{chgroup, 3}, {chuppb, 50.0f}, {chlowb, 10.0f}});
    ChartTest &t = sources.addLoaded();
    addChannel(t, 116, 100, {{chmax, 80.0f}});
    addChannel(t, 117, 100, {{chmax, 120.0f}});
    addChannel(t, 118, 100, {{chmax, 7.0f}});
    sources.settings.AutoScale = 1;
    scale.AdjustScale();
    EXPECT_FLOAT_EQ(itemF(ch(*sources.grd, 116), chmax), 120);
    EXPECT_FLOAT_EQ(itemF(ch(*sources.grd, 117), chmax), 120);
    EXPECT_FLOAT_EQ(itemF(ch(*sources.grd, 118), chmax), 7);
    // The loaded test takes the live channel's bounds.
    EXPECT_FLOAT_EQ(itemF(ch(t, 118), chuppb), 50);
    EXPECT_FLOAT_EQ(itemF(ch(t, 118), chlowb), 10);
}

TEST_F(ChartScaleTest, ManualRangesAndTheSimulationRange)
{
    scale.AdjustScale();
    EXPECT_FLOAT_EQ(scaleRange(*sources.grd, item_time), 5);
    EXPECT_FLOAT_EQ(scale.xRange, 10); // empty live test: range unchanged

    addChannel(*sources.grd, 48, 0);
    scaleRange(*sources.grd, item_minrpm1) = 20;
    scaleRange(*sources.grd, item_maxrpm1) = 220;
    scale.mode = GM_MODE_SPEED;
    scale.AdjustScale();
    EXPECT_FLOAT_EQ(scale.xRange, 210);

    sources.sel = TEST_SIMULATION;
    scale.AdjustScale();
    EXPECT_FLOAT_EQ(scale.xRange, 5); // simulation test without channels
    addChannel(*sources.sim, 48, 500);
    fill(*sources.sim, 0, {1, 7, 3});
    scale.AdjustScale();
    EXPECT_FLOAT_EQ(scale.xRange, 10); // 500 samples at 50 per second
    EXPECT_FLOAT_EQ(itemF(ch(*sources.grd, 48), chmax), 7);
}

TEST_F(ChartScaleTest, ChannelNamesAreDrawnAsTheyAre)
{
    // A name is text, never a format: "%s%n" must reach the canvas intact.
    addChannel(*sources.grd, 48, 0,
               {{chname, QStringLiteral("%s%n%d %%")}, {chunit, QStringLiteral("%d")}});
    scale.DrawAxesAndGrid(canvas);
    EXPECT_TRUE(canvas.hasText(QStringLiteral("%s%n%d %% (%d)")));
}

namespace
{

// The cell a recorded text fills with the recording canvas's metrics.
QRect cellOf(const CanvasOp &t)
{
    const int w = RecordingCanvas::kCharWidth * static_cast<int>(t.text.size());
    if (t.font.rotated) // hangs right of x, runs down from y
        return QRect(t.at.x(), t.at.y(), t.font.height, w);
    const int left = t.align == TextAlign::Right    ? t.at.x() - w
                     : t.align == TextAlign::Center ? t.at.x() - w / 2
                                                    : t.at.x();
    return QRect(left, t.at.y(), w, t.font.height);
}

} // namespace

TEST_F(ChartScaleTest, AChannelNameNeverCoversALabel)
{
    addChannel(*sources.grd, 48, 0, {{chmax, 5000.0f}, {chname, QStringLiteral("Roller speed")}});
    scale.mode = GM_MODE_RPM;
    scale.DrawAxesAndGrid(canvas);
    std::vector<QRect> rotated, labels;
    for (const CanvasOp &t : canvas.texts())
        (t.font.rotated ? rotated : labels).push_back(cellOf(t));
    ASSERT_EQ(rotated.size(), 2u); // the name and "x100"
    for (const QRect &r : rotated)
        for (const QRect &l : labels)
            EXPECT_FALSE(r.intersects(l)) << l.y();
    EXPECT_TRUE(canvas.hasText(QStringLiteral(" 10"))); // labels clear of the name stay
    // The top label too: the axis widens beside the name instead.
    int top = 0;
    while (scale.YToPixel(static_cast<float>(top + 1) * scale.stepY) > scale.oy)
        ++top;
    ASSERT_GT(top, 0);
    EXPECT_TRUE(canvas.hasText(
        FormatYLabel(static_cast<float>(top) * scale.stepY, scale.stepY, YLabelDivisor(5000))));
    EXPECT_GT(scale.ox, kAxisWidth);
}

TEST_F(ChartScaleTest, AFullScaleBelowOneKeepsLabelsApart)
{
    addChannel(*sources.grd, 48, 0, {{chmax, 0.1f}, {chminzv, 0.05f}});
    scale.DrawAxesAndGrid(canvas);
    std::vector<int> ys;
    for (const CanvasOp &t : canvas.texts())
        if (t.align == TextAlign::Right && !t.font.rotated)
            ys.push_back(t.at.y());
    ASSERT_GE(ys.size(), 5u);
    for (std::size_t i = 1; i < ys.size(); ++i)
        EXPECT_GE(ys[i - 1] - ys[i], 12) << i;
}

// An axis is titled as a recorded test names its channel (as its file
// does): the cursor test's, else the first test's that holds it, whichever
// test is the cursor test; a channel no test holds keeps the live table's
// title.
TEST_F(ChartScaleTest, AxisTitlesComeFromTheRecordedChannel)
{
    for (int key : {0x90, 0x91, 0x92})
        addChannel(*sources.grd, key, 0,
                   {{chscale_visible, 1},
                    {chname, QStringLiteral("OBD Ch %1").arg(key - 0x8F)},
                    {chunit, QStringLiteral("u")}});
    ChartTest &opened = sources.addLoaded(); // test 2 once the next two are added
    addChannel(opened, 0x90, 10, {{chname, QStringLiteral("OBD Engine RPM")}, {chunit, "RPM"}});
    addChannel(opened, 0x92, 10, {{chname, QStringLiteral("OBD Speed")}, {chunit, "km/h"}});
    ChartTest &other = sources.addLoaded(); // test 1
    addChannel(other, 0x92, 10, {{chname, QStringLiteral("OBD Road")}, {chunit, "mph"}});
    sources.addLoaded();
    for (const int cursor : {2, 1, 0}) {
        SCOPED_TRACE(cursor);
        sources.settings.TestSelCUR = std::int16_t(cursor);
        canvas = RecordingCanvas();
        scale.DrawAxesAndGrid(canvas);
        EXPECT_TRUE(canvas.hasText(QStringLiteral("OBD Engine RPM (RPM)")));
        EXPECT_FALSE(canvas.hasText(QStringLiteral("OBD Ch 1 (u)")));
        EXPECT_TRUE(canvas.hasText(QStringLiteral("OBD Ch 2 (u)")));
        EXPECT_EQ(canvas.hasText(QStringLiteral("OBD Speed (km/h)")), cursor == 2);
        EXPECT_EQ(canvas.hasText(QStringLiteral("OBD Road (mph)")), cursor != 2);
    }
}

// The axis over a drawn test's curve is titled as that test names the
// channel, also when a hidden test (the cursor test among them) names it
// otherwise; with no drawn test holding it, a hidden one still titles it.
TEST_F(ChartScaleTest, AnAxisIsTitledByADrawnTest)
{
    addChannel(*sources.grd, 0x91, 0,
               {{chscale_visible, 1}, {chname, QStringLiteral("OBD Ch 2")}, {chunit, "u"}});
    ChartTest &drawn = sources.addLoaded(); // test 1 once the next is added
    addChannel(drawn, 0x91, 10, {{chname, QStringLiteral("OBD Engine RPM")}, {chunit, "RPM"}});
    ChartTest &hidden = sources.addLoaded(); // test 0
    addChannel(hidden, 0x91, 10, {{chname, QStringLiteral("OBD Engine RPM")}, {chunit, "u"}});
    const struct {
        std::int16_t cursor, hiddenVisible, drawnVisible;
        const char *title;
    } cases[] = {
        {0, 0, 1, "OBD Engine RPM (RPM)"}, {1, 0, 1, "OBD Engine RPM (RPM)"},
        {0, 1, 1, "OBD Engine RPM (u)"},   {1, 1, 1, "OBD Engine RPM (RPM)"},
        {0, 0, 0, "OBD Engine RPM (u)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "cursor " << c.cursor << " hidden test drawn " << c.hiddenVisible);
        sources.settings.TestSelCUR = c.cursor;
        hidden.header.visible = c.hiddenVisible;
        drawn.header.visible = c.drawnVisible;
        canvas = RecordingCanvas();
        scale.DrawAxesAndGrid(canvas);
        EXPECT_TRUE(canvas.hasText(QString::fromLatin1(c.title)));
    }
}

// Time labels wider than the room between grid lines: every line is drawn,
// but only every so many is labelled, evenly, with room between labels.
TEST_F(ChartScaleTest, CrowdedTimeLabelsAreThinnedNeverOverprinted)
{
    addChannel(*sources.grd, 48, 0, {{chcolor, 0xFFFFFF}});
    for (int width : {1000, 330, 160}) {
        SCOPED_TRACE(width);
        canvas.clear();
        scale.width = width;
        scale.plotWidth = width;
        scale.ox = 0;
        scale.xRange = 20; // grid step 2: lines at 1, 3, 5, ...
        scale.DrawAxesAndGrid(canvas);
        const int y0 = scale.YToPixel(0);
        int lines = 0;
        for (const CanvasLine &l : canvas.lines())
            lines += l.from.y() == scale.oy && l.style == PenStyle::Dot && l.from.x() > scale.ox;
        std::vector<CanvasOp> labels;
        for (const CanvasOp &t : canvas.texts())
            if (t.at.y() == y0 + 5)
                labels.push_back(t);
        ASSERT_GE(labels.size(), 2u);
        const auto second = [](const CanvasOp &t) { return std::lround(t.text.toFloat()); };
        const long stride = (second(labels[1]) - second(labels[0])) / 2;
        EXPECT_GE(lines, 9);
        EXPECT_EQ(width == 1000, stride == 1) << "labels on every line only where they fit";
        const int space = RecordingCanvas::kCharWidth;
        for (std::size_t i = 1; i < labels.size(); ++i) {
            EXPECT_EQ(second(labels[i]) - second(labels[i - 1]), 2 * stride) << i;
            EXPECT_LE(cellOf(labels[i - 1]).right() + space, cellOf(labels[i]).left())
                << labels[i - 1].text.toStdString() << " runs into "
                << labels[i].text.toStdString();
        }
    }
}
