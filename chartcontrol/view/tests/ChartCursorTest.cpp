#include "chartcontrol/view/ChartCursor.h"

#include "ChartFixture.h"

#include <cmath>

using namespace kv::chart;
using namespace kv::chart::test;

namespace
{

class Host : public CursorHost
{
public:
    Host(CursorProperties &p, ChartScale &s, ChartTest &grd) : props(p), scale(s), grd(grd) {}
    void setZoom(float zoom) override { ApplyZoom(props, scale, zoom); }
    void setSelCh(std::int16_t index) override
    {
        const int n = grd.channelCount();
        grd.selectedChannel = index < 0 ? n - 1 : index >= n ? 0 : index;
    }
    void redraw() override { ++redraws; }
    ChartFont controlFont() const override { return ChartFont{QStringLiteral("Sans")}; }
    bool chooseTest(std::int16_t test) override
    {
        chosen << test;
        return routed;
    }

    CursorProperties &props;
    QList<int> chosen;
    bool routed = false; // the control's own rule takes the test
    ChartScale &scale;
    ChartTest &grd;
    int redraws = 0;
};

// Two loaded tests of 100 samples (value 2 x sample) with channels 48 and
// 65; the live test shows both channels' axes. Plot from x 100 (81 pixels
// per second).
class ChartCursorTest : public ChartTestBase
{
protected:
    ChartCursorTest() : host(props, scale, *sources.grd), cursor(scale, props, host)
    {
        addChannel(*sources.grd, 48, 0, {{chmax, 1000.0f}, {chscale_visible, 1}});
        addChannel(*sources.grd, 65, 0, {{chmax, 1000.0f}, {chscale_visible, 1}});
        for (int t = 0; t < 2; ++t) {
            ChartTest &test = sources.addLoaded();
            test.header.count0 = 100;
            test.header.testName = QStringLiteral("Run number %1").arg(2 - t);
            for (int key : {48, 65}) {
                const int i = addChannel(
                    test, key, 100,
                    {{chname, key == 48 ? QStringLiteral("Roller") : QStringLiteral("Temperature")},
                     {chunit, QStringLiteral("km/h")}});
                std::vector<float> v(100);
                for (int k = 0; k < 100; ++k)
                    v[k] = (t + 1) * 2.0f * static_cast<float>(k);
                fill(test, i, v);
            }
        }
        scale.ox = 100;
        scale.plotWidth = 900;
        props.ShowLabel = 1;
    }

    void move(QPoint p, int flags = 0)
    {
        canvas.clear();
        moved = cursor.OnMouseMove(&canvas, flags, p);
    }

    std::vector<QString> panelTexts() const
    {
        std::vector<QString> out;
        for (const CanvasOp &t : canvas.texts())
            out.push_back(t.text);
        return out;
    }

    CursorProperties props;
    Host host;
    ChartCursor cursor;
    bool moved = false;
};

} // namespace

TEST_F(ChartCursorTest, FirstMoveAfterAClickOnlyArms)
{
    cursor.OnLButtonDown();
    move({300, 100});
    EXPECT_FALSE(moved);
    EXPECT_TRUE(canvas.ops().empty());
    EXPECT_EQ(cursor.cursorX, 0);
    move({301, 100});
    EXPECT_TRUE(moved);
    EXPECT_EQ(cursor.cursorX, 301);
}

TEST_F(ChartCursorTest, TrackingAndRunningIgnoreMovesEntirely)
{
    cursor.armed = true;
    for (auto set : {&CursorProperties::running, &CursorProperties::BlockTracking}) {
        props.*set = 1;
        move({300, 100}, 1);
        EXPECT_FALSE(moved);
        EXPECT_TRUE(canvas.ops().empty());
        props.*set = 0;
    }
}

TEST_F(ChartCursorTest, CursorReadsTheSelectedChannelAndDrawsThePanel)
{
    cursor.armed = true;
    move({100 + 81, 200}); // one second: sample 50 of the cursor test (index 0)
    EXPECT_EQ(props.curPos, 50);
    EXPECT_FLOAT_EQ(props.curValueY, 200); // test 0 holds 4 x sample
    EXPECT_TRUE(cursor.onCurve1);
    EXPECT_EQ(cursor.cursorY, scale.YToPixel(200));

    const std::vector<QString> t = panelTexts();
    ASSERT_EQ(t.size(), 1u + 2 * 3); // header label, 3 rows of name and value
    EXPECT_EQ(t[0], QStringLiteral("(1) Run number 1")); // the whole name
    EXPECT_EQ(t[1], QStringLiteral("Roller    "));
    EXPECT_EQ(t[2], QStringLiteral("200.0 km/h"));
    EXPECT_EQ(t[3], QStringLiteral("Temperature")); // longer names stay whole
    EXPECT_EQ(t[5], QStringLiteral("X"));
    EXPECT_EQ(t[6], QStringLiteral("1.000 "));
    // Panel: below the cursor, 125 pixels left of it; first row light yellow.
    // The value column grows from its 95 pixels to hold the test's name.
    const std::vector<CanvasOp> fills = canvas.opsOf(CanvasOp::Fill);
    ASSERT_EQ(fills.size(), 3u);
    const int px = 181 - 125, py = scale.YToPixel(200) + 10;
    const int w = 125 + 16 * RecordingCanvas::kCharWidth + 10;
    EXPECT_EQ(fills[0].rect, cornerRect(px, py + 14, px + w, py + 30));
    EXPECT_EQ(fills[0].colour, kPanelFirstRow);
    EXPECT_EQ(fills[1].rect, cornerRect(px, py + 30, px + w, py + 14 * 3 + 18));
    EXPECT_EQ(fills[2].rect, cornerRect(px + 125, py, px + w, py + 14));
    EXPECT_EQ(cursor.panelRect(), cornerRect(px, py, px + w, py + 14 * 3 + 18));
}

TEST_F(ChartCursorTest, ThePanelIsLaidOutAgainOnlyWhenItsTextsChange)
{
    cursor.armed = true;
    move({181, 200});
    EXPECT_GT(canvas.widthQueries, 0);
    const std::vector<QString> texts = panelTexts();
    move({181, 260}); // the same sample: the same texts, drawn again
    EXPECT_EQ(canvas.widthQueries, 0);
    EXPECT_EQ(panelTexts(), texts);
    move({262, 200}); // another sample
    EXPECT_GT(canvas.widthQueries, 0);
    EXPECT_NE(panelTexts(), texts);
}

TEST_F(ChartCursorTest, ShowLabelOffErasesAndStillReads)
{
    cursor.armed = true;
    props.ShowLabel = 0;
    move({181, 200});
    EXPECT_EQ(props.curPos, 50);
    EXPECT_TRUE(canvas.opsOf(CanvasOp::Invert).empty());
    const std::vector<CanvasOp> restores = canvas.opsOf(CanvasOp::Restore);
    ASSERT_EQ(restores.size(), 3u);                                   // line, mark, panel
    EXPECT_EQ(restores[0].rect, cornerRect(-15, 0, 1, scale.height)); // widened by 15
}

TEST_F(ChartCursorTest, PanelRulesForDecimalsAndSamplesOutside)
{
    ch(*sources.loaded[0], 48).SetItem(chdecs, 12);
    cursor.armed = true;
    move({181, 200});
    EXPECT_TRUE(canvas.hasText(QStringLiteral("200.000000000 km/h"))); // 9 decimals
    EXPECT_EQ(itemI(ch(*sources.loaded[0], 48), chdecs), 9);

    move({990, 200}); // beyond the 100 samples
    EXPECT_TRUE(canvas.hasText(QStringLiteral("N/A")));
}

// Power ends where the smoothing reaches (its position): past it, and where
// it holds no value, the panel reads N/A for power.
TEST_F(ChartCursorTest, PowerPastItsPositionReadsNotAvailable)
{
    addChannel(*sources.grd, CH_POWER, 0, {{chmax, 1000.0f}, {chscale_visible, 1}});
    ChartTest &test = *sources.loaded[0];
    const int power = addChannel(
        test, CH_POWER, 100,
        {{chname, QStringLiteral("Power")}, {chunit, QStringLiteral("CV")}, {chdecs, 1}});
    std::vector<float> values(100, 5.0f);
    values[60] = NAN; // takes in a row written over noise
    fill(test, power, values);
    test.channelAt(power)->setPos(80);
    cursor.armed = true;
    const struct {
        int x, sample;
        bool power;
    } cases[] = {{214, 70, true}, {246, 90, false}, {198, 60, false}};
    for (const auto &c : cases) {
        move({c.x, 200});
        ASSERT_EQ(props.curPos, c.sample);
        EXPECT_EQ(canvas.hasText(QStringLiteral("5.0 CV")), c.power) << c.sample;
        EXPECT_EQ(canvas.hasText(QStringLiteral("N/A")), !c.power) << c.sample;
    }
}

TEST_F(ChartCursorTest, MissingKeyDrawsTheLineButNoTickOrLabel)
{
    sources.grd->selectedChannel = 1;
    addChannel(*sources.grd, 66, 0);
    sources.grd->selectedChannel = 2; // key 66 is in no loaded test
    cursor.armed = true;
    move({181, 200});
    EXPECT_FALSE(cursor.onCurve1);
    EXPECT_EQ(cursor.cursorY, 0);
    EXPECT_EQ(props.curPos, 50); // from the test's own selected channel
    const std::vector<CanvasOp> inv = canvas.opsOf(CanvasOp::Invert);
    ASSERT_FALSE(inv.empty());
    EXPECT_EQ(inv[0].rect, cornerRect(181, 0, 182, scale.height)); // the line, no tick first
}

TEST_F(ChartCursorTest, SecondTestAddsItsColumnAndTheDifference)
{
    props.SecondaryTest = 1;
    props.TestSelCUR2 = 1;
    cursor.armed = true;
    move({181, 200});
    EXPECT_EQ(cursor.panelWidth(), 350);
    EXPECT_TRUE(canvas.hasText(QStringLiteral("DIF")));
    EXPECT_TRUE(canvas.hasText(QStringLiteral("(2) Run number 2")));
    EXPECT_TRUE(canvas.hasText(QStringLiteral("100.0 km/h")));  // test 1: 2 x 50
    EXPECT_TRUE(canvas.hasText(QStringLiteral("-100.0 km/h"))); // 100 - 200

    sources.loaded[1]->header.visible = 0;
    EXPECT_FALSE(cursor.secondTestShown());
}

TEST_F(ChartCursorTest, PanelStaysInsideTheWindow)
{
    int x = 900, y = -5;
    cursor.LimitPanelPosition(x, y, 220, 102);
    EXPECT_EQ(x, 1000 - 220 - 10);
    EXPECT_EQ(y, 0);
    x = -3;
    y = 500;
    cursor.LimitPanelPosition(x, y, 220, 102);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 440 - 102); // the whole panel shows
}

TEST_F(ChartCursorTest, PanelLeavesTheXAxisLabelsFreeAndCutsNoText)
{
    // Curves near zero put the cursor on the X axis; the panel goes above.
    cursor.armed = true;
    move({100 + 2, 0}); // sample 1: value 4, just above the axis
    scale.xLabelTop = cursor.cursorY - 1;
    scale.xLabelBottom = cursor.cursorY + 30;
    move({100 + 2, 0});
    const QRect panel = cursor.panelRect();
    ASSERT_FALSE(panel.isEmpty());
    EXPECT_FALSE(panel.top() < scale.xLabelBottom && panel.bottom() >= scale.xLabelTop)
        << panel.top() << ".." << panel.bottom();
    EXPECT_LE(panel.bottom(), cursor.cursorY - 10);
    // Every text of the panel lies inside it, whole.
    for (const CanvasOp &t : canvas.texts()) {
        if (t.back != kPanelBody && t.back != kPanelFirstRow)
            continue;
        const QRect cell(t.at, QSize(canvas.textWidth(t.text), 12));
        EXPECT_TRUE(panel.contains(cell))
            << t.text.toStdString() << " at " << t.at.x() << "," << t.at.y() << " panel "
            << panel.left() << "," << panel.top() << " " << panel.width() << "x" << panel.height();
    }
    EXPECT_TRUE(canvas.hasText(QStringLiteral("(1) Run number 1")));

    // The next move restores exactly where the panel was.
    move({100 + 300, 100});
    const std::vector<CanvasOp> restores = canvas.opsOf(CanvasOp::Restore);
    ASSERT_EQ(restores.size(), 3u);
    EXPECT_EQ(restores[2].rect, panel.adjusted(-15, 0, 0, 0));
}

TEST_F(ChartCursorTest, PanningKeepsTheTimeAxisNearZero)
{
    scale.xRange = 10;
    cursor.armed = true;
    cursor.last = QPoint(500, 100);
    move({900, 100}, 1); // drag right by 400 pixels
    EXPECT_FLOAT_EQ(props.scroll, -0.1f);
    scale.mode = GM_MODE_RPM;
    move({950, 90}, 1);
    EXPECT_FLOAT_EQ(props.scroll, 0);
    EXPECT_FLOAT_EQ(props.ScrollY, 10.0f / 400);

    props.BlockScroll = 1;
    move({500, 300}, 1);
    EXPECT_FLOAT_EQ(props.ScrollY, 10.0f / 400);
    cursor.OnMouseWheel(120);
    EXPECT_FLOAT_EQ(props.zoom, 1);
}

TEST_F(ChartCursorTest, WheelZoomAndItsLimits)
{
    host.setZoom(3);
    EXPECT_FLOAT_EQ(scale.zoomY, 2);
    cursor.OnMouseWheel(-120);
    EXPECT_FLOAT_EQ(props.zoom, 3.6f);
    props.scroll = 0.5f;
    host.setZoom(0.5f);
    EXPECT_FLOAT_EQ(props.zoom, 1);
    EXPECT_FLOAT_EQ(props.scroll, 0);
    host.setZoom(40);
    EXPECT_FLOAT_EQ(props.zoom, 32);
    host.setZoom(NAN);
    EXPECT_FLOAT_EQ(props.zoom, 1);
}

TEST_F(ChartCursorTest, AxisClicksSelectAChannelAndFireNoMouseUp)
{
    sources.grd->selectedChannel = 1;
    scale.ox = 60;
    EXPECT_FALSE(cursor.OnLButtonUp({10, 100})); // key 48's axis
    EXPECT_EQ(sources.grd->selectedChannel, 0);
    EXPECT_EQ(host.redraws, 1);
    EXPECT_FALSE(cursor.OnLButtonUp({59, 100})); // the selected channel's own axis
    EXPECT_EQ(host.redraws, 1);
}

TEST_F(ChartCursorTest, CurveClickTakesTheNearestCurveAndItsTest)
{
    props.TestSelCUR = 0;
    sources.grd->selectedChannel = 0;
    scale.SelectChannelScale(65);
    // At one second test 1 shows 100 and test 0 shows 200 on both keys.
    const int y = scale.YToPixel(100);
    EXPECT_TRUE(cursor.OnLButtonUp({181, y}));
    EXPECT_EQ(props.TestSelCUR, 1);
    EXPECT_EQ(props.TestSelCUR2, 0);
    EXPECT_EQ(host.chosen, QList<int>{1});      // offered to the host once
    EXPECT_EQ(sources.grd->selectedChannel, 0); // the first of equal curves
    EXPECT_EQ(host.redraws, 1);

    // A drag (moved while pressed) does no click handling.
    cursor.armed = true;
    EXPECT_TRUE(cursor.OnLButtonUp({181, scale.YToPixel(200)}));
    EXPECT_EQ(props.TestSelCUR, 1);
    EXPECT_FALSE(cursor.armed);

    // A host that routes the choice makes the test current itself.
    host.routed = true;
    host.chosen.clear();
    EXPECT_TRUE(cursor.OnLButtonUp({181, scale.YToPixel(200)}));
    EXPECT_EQ(host.chosen, QList<int>{0});
    EXPECT_EQ(props.TestSelCUR, 1);
    EXPECT_EQ(props.TestSelCUR2, 0);
    // A curve of the cursor test is no choice of a test.
    EXPECT_TRUE(cursor.OnLButtonUp({181, y}));
    EXPECT_EQ(host.chosen, QList<int>{0});
}

TEST_F(ChartCursorTest, APanelDrawBringsAHiddenSecondTestBackToZero)
{
    props.TestSelCUR = 1;
    props.TestSelCUR2 = -1;
    cursor.armed = true;
    move({181, 200});
    EXPECT_EQ(props.TestSelCUR2, 0);
}
