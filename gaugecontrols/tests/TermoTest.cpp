/*
 * Tests of the thermometer gauge check its eleven scale labels, the bar's geometry in twips, the
 * colours it renders and its size rule. They also check what the disabled state hides. Geometry is
 * read through barRight, bottomMargin, barLength and bar(). shot renders the widget, and pixelRect
 * maps the bar to pixels so that bgrAt can read its colours.
 */
#include "GaugeTestUtil.h"

#include "gaugecontrols/termo.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <cmath>

using namespace kv::gauges;
using kv::gauges::test::bgrAt;
using kv::gauges::test::captionLabel;
using kv::gauges::test::lineNeeds;
using kv::gauges::test::shot;
using kv::gauges::test::valueLabel;

namespace
{

QLabel *scaleLabel(termo &t, int i)
{
    // Scale label i is the child named lblTermo followed by i, where i = 0 is the bottom label.
    // The result is null when no such child exists.
    return t.findChild<QLabel *>(QStringLiteral("lblTermo%1").arg(i));
}

} // namespace

// With Max 1000 the labels step by 100, and label 0 lies lower (larger y) than label 10. The tube
// runs 4800 - 660 - 400 = 3740 twips. Label 0 starts at (480 + 130) / 15 = 40.67, rounded to 41
// pixels.
TEST(Termo, ElevenLabelsFromTheBottomUp)
{
    termo t;
    t.setMax(1000);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(scaleLabel(t, i)->text(), QString::number(i * 100)) << i;
    EXPECT_GT(scaleLabel(t, 0)->y(), scaleLabel(t, 10)->y());
    // Width 1200, height 4800: tube from 300 down to the scale's zero line.
    EXPECT_EQ(t.barRight(), 480);
    EXPECT_EQ(t.bottomMargin(), 660);
    EXPECT_EQ(t.barLength(), 4800 - 660 - 400);
    EXPECT_EQ(scaleLabel(t, 0)->x(), std::lround((480 + 130) / 15.0));
}

// On a scale from -50 to 50 the bar fills from the bottom up to the zero line at mid-scale, 3740 /
// 2 = 1870 twips, rather than down to -20. The bar starts at x = 165, is barRight - 160 = 320
// twips wide, and ends at the scale's zero line.
TEST(Termo, BarOfANegativeMinimumStartsAtZero)
{
    termo t;
    t.setMax(50);
    t.setMin(-50);
    t.setValue(-20);
    EXPECT_FLOAT_EQ(t.bar().height(), t.barLength() / 2.0f);
    EXPECT_EQ(t.bar().left(), 165);
    EXPECT_EQ(t.bar().width(), t.barRight() - 160);
    EXPECT_EQ(t.bar().bottom(), t.heightTwips() - t.bottomMargin());
    EXPECT_EQ(valueLabel(t)->text(), "-20");
}

// 1500 is above Max, so the bar is clamped to the full tube length. The label still shows the
// value, with one decimal.
TEST(Termo, ValueAboveMaxFillsTheTube)
{
    termo t;
    t.setMax(1000);
    t.setDecs(1);
    t.setValue(1500);
    EXPECT_FLOAT_EQ(t.bar().height(), t.barLength());
    EXPECT_EQ(valueLabel(t)->text(), "1500.0");
}

// The bar's top pixel row is checked against one fixed colour, and the row two pixels above it
// against the tube's face colour.
TEST(Termo, BarTopRowIsRed)
{
    termo t;
    t.setMax(1000);
    t.setValue(500);
    const QImage image = shot(t);
    const QRect bar = pixelRect(t.bar());
    const int x = bar.center().x();
    EXPECT_EQ(bgrAt(image, x, bar.top()), 0x0000FFu);
    EXPECT_EQ(bgrAt(image, x, bar.top() - 2), 0xFFFFE0u); // the tube's face
}

// With Max -10 the scale runs downwards, so no bar is shown. Column 200 twips must then hold no
// bar colour from just below the tube's top (300 twips plus 2 pixels) down to the zero line.
TEST(Termo, ScaleRunningDownwardsDrawsNoBar)
{
    termo t;
    t.setMax(-10);
    t.setValue(-5);
    EXPECT_FALSE(t.barVisible());
    const QImage image = shot(t);
    for (int y = 300 / 15 + 2; y < (t.heightTwips() - t.bottomMargin()) / 15; ++y)
        ASSERT_NE(bgrAt(image, 200 / 15, y), 0x0000FFu) << y;
}

// The height argument is ignored: the height is four times the width, and the width is at least
// 1000. For example, 800 becomes 1000 by 4000. Fonts are 8 points up to 1200 wide and 10 points at
// 2400, and the value label always fits inside.
TEST(Termo, SizeRule)
{
    termo t;
    const struct {
        int width;
        int w;
        int h;
        double fontSize;
    } cases[] = {{800, 1000, 4000, 8}, {1200, 1200, 4800, 8}, {2400, 2400, 9600, 10}};
    for (const auto &c : cases) {
        t.setSizeTwips(c.width, 100);
        EXPECT_EQ(t.widthTwips(), c.w);
        EXPECT_EQ(t.heightTwips(), c.h);
        EXPECT_EQ(scaleLabel(t, 3)->font().pointSizeF(), c.fontSize);
        EXPECT_EQ(t.font().pointSizeF(), c.fontSize);
        EXPECT_TRUE(t.rect().contains(valueLabel(t)->geometry())) << c.width;
    }
}

// In a narrow box, each caption must fit its label's width and still have the height of one text
// line.
TEST(Termo, CaptionShrunkToItsWidthKeepsItsHeight)
{
    termo t;
    t.setSizeTwips(800, 100);
    for (const QString text : {"Temperature 1", "Throttle position", "Water"}) {
        t.setCaption(text);
        const QLabel *caption = captionLabel(t);
        EXPECT_LE(caption->fontMetrics().horizontalAdvance(text), caption->width())
            << text.toStdString();
        EXPECT_LE(lineNeeds(*caption), caption->height()) << text.toStdString();
    }
}

// While disabled, setValue is ignored: value() stays 400, the bar is hidden, and the label shows a
// grey "- ". Enabling brings the bar back.
TEST(Termo, DisabledHidesTheBar)
{
    termo t;
    t.setMax(1000);
    t.setValue(400);
    t.setEnabled(false);
    t.setValue(800);
    EXPECT_FALSE(t.barVisible());
    EXPECT_EQ(valueLabel(t)->text(), "- ");
    EXPECT_EQ(t.value(), 400);
    EXPECT_EQ(valueLabel(t)->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    EXPECT_FALSE(t.findChild<QLabel *>(QStringLiteral("lblCaption"))->isEnabled());
    const QRect bar = pixelRect(t.bar());
    EXPECT_NE(bgrAt(shot(t), bar.center().x(), bar.center().y()), 0x0000FFu);
    t.setEnabled(true);
    EXPECT_TRUE(t.barVisible());
}
