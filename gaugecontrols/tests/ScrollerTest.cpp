/*
 * Tests of the scroller strip chart drive it through its setters and read its rendered picture
 * back pixel by pixel. Each test builds a Strip, which sets the trace colour and a scale from 9 to
 * 19, so the grid has eleven rows one unit apart. Helpers find the newest column, which is the
 * picture's rightmost, and list the rows painted in the trace colour. Tests use them to check
 * where values land, how the history scrolls, and how speed, grid lines, the disabled state and
 * property sets change it. The last tests check the labels left of the plot against the picture's
 * left edge and the frame below.
 */
#include "GaugeTestUtil.h"

#include "gaugecontrols/scroller.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLabel>

using namespace kv::gauges;
using kv::gauges::test::bgrAt;

namespace
{

constexpr std::uint32_t kTrace = 0x00A000;
// The colour a plot pixel has when neither the trace nor the grid covers it, in the same 24-bit
// form bgrAt returns.
constexpr std::uint32_t kBack = 0xFFFFE0;

struct Strip {
    scroller s;
    Strip()
    {
        s.setForeColor(kTrace);
        // Max is set before Min. With 9 and 19 the scale spans ten units, and every test below
        // derives its rows from that span.
        s.setMax(19);
        s.setMin(9);
    }
    // The rightmost picture column is where each new value is painted.
    int newest() const { return s.picture().width() - 1; }
    std::uint32_t at(int x, int y) const { return bgrAt(s.picture(), x, y); }
    // Rows of the newest column in the trace colour.
    QList<int> traceRows(int x) const
    {
        QList<int> rows;
        for (int y = 0; y < s.picture().height(); ++y)
            if (at(x, y) == kTrace)
                rows << y;
        return rows;
    }
    // The value label is found by its object name, so a renamed child makes this return null.
    QLabel *valueLabel() { return s.findChild<QLabel *>(QStringLiteral("lblValue")); }
};

} // namespace

// The plot keeps 5 pixels above and below: bottom = height - 5 and pixelsPerUnit = (height - 10) /
// 10. With a height of 65, for example, the bottom row is 60, each unit is 5.5 pixels, and 19 (i =
// 10) sits at 60 - 55 = 5.
TEST(Scroller, GridRowsFromMinToMax)
{
    Strip t;
    EXPECT_EQ(t.s.gridStep(), 1);
    ASSERT_EQ(t.s.gridValues().size(), 11);
    EXPECT_EQ(t.s.gridValues().front(), 9);
    EXPECT_EQ(t.s.gridValues().back(), 19);
    const int sh = t.s.picture().height();
    EXPECT_EQ(t.s.plotBottom(), sh - 5);
    EXPECT_FLOAT_EQ(t.s.pixelsPerUnit(), (sh - 10) / 10.0f);
    // Fixing the colour scheme makes schemeLight a known grid colour for the checks below.
    SetColorScheme(0);
    const int x = t.s.plotLeft() + 20;
    for (int i = 0; i <= 10; ++i) {
        // Grid row i lies i units above the bottom, rounded to the nearest pixel, exactly as the
        // control rounds it.
        const int y = t.s.plotBottom() - static_cast<int>(std::nearbyint(i * t.s.pixelsPerUnit()));
        EXPECT_EQ(t.at(x, y), schemeColors().schemeLight) << i;
    }
    // Three pixels above the bottom falls between the 9 and 10 rows, so it must read as
    // background.
    EXPECT_EQ(t.at(x, t.s.plotBottom() - 3), kBack);
    // The axis left of the plot.
    EXPECT_EQ(t.at(t.s.plotLeft() - 1, 10), schemeColors().schemeLight);
}

// A control of 3000 by 1500 twips gives a picture of 2930 / 15, rounded to 195 pixels, by 975 / 15
// = 65 pixels. The height stays as it was set.
TEST(Scroller, PlotSizeFollowsTheControl)
{
    Strip t;
    t.s.setSizeTwips(3000, 1500);
    EXPECT_EQ(t.s.picture().size(),
              QSize(std::lround(2930 / 15.0), std::lround((1500 - 525) / 15.0)));
    EXPECT_EQ(t.s.heightTwips(), 1500);
}

TEST(Scroller, NewestColumnAndScrolling)
{
    Strip t;
    const int x = t.newest();
    // 14 is five units above Min, so it is painted at the row that the grid computation gives for
    // i = 5.
    t.s.setValue(14);
    const int y14 = t.s.plotBottom() - static_cast<int>(std::nearbyint(5 * t.s.pixelsPerUnit()));
    EXPECT_TRUE(t.traceRows(x).contains(y14));
    // A second value scrolls the history, so the first 14 now sits one column left of the newest.
    t.s.setValue(14);
    EXPECT_TRUE(t.traceRows(x - 1).contains(y14));
    // Two equal values in a row still paint one pixel.
    EXPECT_EQ(t.traceRows(x), QList<int>{y14});
    EXPECT_EQ(t.s.value(), 14);
}

// value() keeps 100 unclamped, but the trace is clamped: above Max it draws at row 5, the top of
// the plot. Below Min, and for NaN, it draws at plotBottom.
TEST(Scroller, ValuesBeyondTheScale)
{
    Strip t;
    t.s.setValue(100);
    EXPECT_EQ(t.s.value(), 100);
    EXPECT_TRUE(t.traceRows(t.newest()).contains(5)); // the height of Max
    t.s.setValue(-100);
    EXPECT_TRUE(t.traceRows(t.newest()).contains(t.s.plotBottom()));
    t.s.setValue(NAN);
    EXPECT_TRUE(t.traceRows(t.newest()).contains(t.s.plotBottom()));
}

// At speed 3 only every third value scrolls a column and updates the label, counting from the
// first value. Values 10 to 12 therefore show "10" in one column, 13 to 15 show "13" in two
// columns, and 16 opens a third column.
TEST(Scroller, SpeedThreeScrollsEveryThirdValue)
{
    Strip t;
    t.s.setSpeed(3);
    const QStringList expected = {"10", "10", "10", "13", "13", "13", "16"};
    const QList<int> columns = {1, 1, 1, 2, 2, 2, 3};
    for (int i = 0; i < expected.size(); ++i) {
        t.s.setValue(10 + i);
        EXPECT_EQ(t.valueLabel()->text(), expected[i]) << i;
        EXPECT_EQ(t.s.columnCount(), columns[i]) << i;
    }
}

// Speeds of 0 and below act like speed 1: each of five values scrolls a column, and the label
// shows the last value, 14.
TEST(Scroller, SpeedBelowOneStepsEveryValue)
{
    for (std::int16_t speed : {0, -3}) {
        Strip t;
        t.s.setSpeed(speed);
        for (int i = 0; i < 5; ++i)
            t.s.setValue(10 + i);
        EXPECT_EQ(t.s.columnCount(), 5) << speed;
        EXPECT_EQ(t.valueLabel()->text(), "14") << speed;
    }
}

// Row 3 lies above the plot's top row (5), so only a vertical grid line can colour it there. The
// 50th value resets columnCount to 0 and draws that line. The next value moves the line one column
// left.
TEST(Scroller, EveryFiftiethColumnIsAGridLine)
{
    Strip t;
    SetColorScheme(0);
    const std::uint32_t light = schemeColors().schemeLight;
    for (int i = 0; i < 49; ++i)
        t.s.setValue(10);
    EXPECT_EQ(t.at(t.newest(), 3), kBack);
    t.s.setValue(10);
    EXPECT_EQ(t.s.columnCount(), 0);
    EXPECT_EQ(t.at(t.newest(), 3), light);
    t.s.setValue(10);
    EXPECT_EQ(t.at(t.newest(), 3), kBack);
    EXPECT_EQ(t.at(t.newest() - 1, 3), light);
}

// Disabling turns the grid grey (0xD0D0D0), down to the bottom row. Values paint no trace, and the
// label shows "- " in grey.
TEST(Scroller, DisabledPlotsNothingAndGreysTheGrid)
{
    Strip t;
    t.s.setEnabled(false);
    EXPECT_EQ(t.s.gridColor(), 0xD0D0D0u);
    t.s.setValue(14);
    EXPECT_TRUE(t.traceRows(t.newest()).isEmpty());
    EXPECT_EQ(t.valueLabel()->text(), "- ");
    EXPECT_EQ(t.valueLabel()->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(t.at(t.s.plotLeft() + 5, t.s.plotBottom()), 0xD0D0D0u);
}

// Each of these setters empties the newest column, even the three that repeat the values the Strip
// already set.
TEST(Scroller, PropertySetsClearTheHistory)
{
    const std::function<void(scroller &)> sets[] = {
        [](scroller &s) { s.setForeColor(kTrace); }, [](scroller &s) { s.setCaption("x"); },
        [](scroller &s) { s.setMax(19); },           [](scroller &s) { s.setMin(9); },
        [](scroller &s) { s.setStyle(1); },
    };
    for (const auto &set : sets) {
        Strip t;
        t.s.setValue(14);
        ASSERT_FALSE(t.traceRows(t.newest()).isEmpty());
        set(t.s);
        EXPECT_TRUE(t.traceRows(t.newest()).isEmpty());
    }
}

// Both scales would give far more than 1000 rows at their step. The near-1e12 case would even
// repeat one row value forever. Either way the count stops at 1000, and a value still plots as one
// column.
TEST(Scroller, GridRowsAreCappedWhateverTheScale)
{
    // Far from zero a float step of 5000 no longer moves the row value.
    const struct {
        float min;
        float max;
    } cases[] = {{1e12f, 1.0000001e12f}, {0, 1e9f}};
    for (const auto &c : cases) {
        scroller s;
        s.setMax(c.max);
        s.setMin(c.min);
        EXPECT_EQ(s.gridValues().size(), 1000) << c.max;
        s.setValue(c.max);
        EXPECT_EQ(s.columnCount(), 1);
    }
}

// The caption is grabbed as an image, and the pixels in its enabled text colour are counted.
// Disabling must remove all of them, and enabling must bring them back.
TEST(Scroller, DisabledCaptionShowsGreyed)
{
    Strip t;
    t.s.setCaption(QStringLiteral("MMMM"));
    QLabel *caption = t.s.findChild<QLabel *>(QStringLiteral("lblCaption"));
    const QRgb normal = caption->palette().color(QPalette::WindowText).rgb();
    // Pixels of the caption's text in its normal colour.
    const auto normalPixels = [&] {
        const QImage image = caption->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == normal ? 1 : 0;
        return count;
    };
    EXPECT_GT(normalPixels(), 0);
    t.s.setEnabled(false);
    EXPECT_EQ(normalPixels(), 0);
    t.s.setEnabled(true);
    EXPECT_GT(normalPixels(), 0);
}

namespace
{

// Rows and columns of the picture left of the plot that hold label ink:
// neither the background nor the grid colour.
QList<QPoint> labelInk(const Strip &t)
{
    // The scan stops before plotLeft - 1, which is the axis column, so the axis is never counted
    // as label ink.
    QList<QPoint> ink;
    for (int x = 0; x < t.s.plotLeft() - 1; ++x)
        for (int y = 0; y < t.s.picture().height(); ++y)
            if (t.at(x, y) != kBack && t.at(x, y) != schemeColors().schemeLight)
                ink << QPoint(x, y);
    return ink;
}

} // namespace

// With a 0 to 0.5 scale, labels become decimals of different widths. Each label's right edge sits
// at plotLeft - 5, so its start must stay at pixel 0 or to the right of it.
TEST(Scroller, LabelsBelowOneAreNotCutAtTheLeft)
{
    Strip t;
    t.s.setMax(0.5f);
    t.s.setMin(0);
    auto *pic = t.s.findChild<QWidget *>(QStringLiteral("pic"));
    ASSERT_NE(pic, nullptr);
    const QImage &image = t.s.picture();
    // The metrics measure pic's font on the picture itself, so widths use the resolution the
    // labels are drawn at.
    const QFontMetricsF metrics(pic->font(), &image);
    ASSERT_GT(t.s.gridValues().size(), 2);
    // "0.05" is wider than the top label "0.5"; none starts a pixel left of the picture.
    for (float v : t.s.gridValues())
        EXPECT_GT(t.s.plotLeft() - 5 - metrics.horizontalAdvance(generalNumberText(v)), -1) << v;
}

// visible is the number of picture rows above the frame's top edge. The lowest label ink must lie
// inside that band, and within 20 rows of plotBottom, so it belongs to the Min label.
TEST(Scroller, TheMinLabelStaysAboveTheFrame)
{
    Strip t;
    SetColorScheme(0);
    auto *frame = t.s.findChild<QWidget *>(QStringLiteral("Frame1"));
    auto *pic = t.s.findChild<QWidget *>(QStringLiteral("pic"));
    ASSERT_TRUE(frame && pic);
    const int visible = frame->y() - pic->y(); // picture rows above the frame
    int lowest = -1;
    for (const QPoint &p : labelInk(t))
        lowest = std::max(lowest, p.y());
    ASSERT_GE(lowest, 0);
    EXPECT_LT(lowest, visible); // the "9" of Min shows whole
    EXPECT_GT(lowest, t.s.plotBottom() - 20);
}
