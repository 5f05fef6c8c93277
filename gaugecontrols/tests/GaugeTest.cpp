/*
 * Checks the dial control, gauge, through its public accessors and through pixels grabbed with
 * shot and read as 0xBBGGRR by bgrAt. The Dial fixture sets the scale first. Each test then reads
 * what gauge derives from it: label step, divisor, unit suffix, label positions, needle lines, and
 * the value label and option combo that are found by object name. Geometry is in twips, and the
 * expectations divide by 15 to get pixels. Colour tests call SetColorScheme after drawing, so that
 * schemeColors reports the scheme of the style just drawn.
 */
#include "GaugeTestUtil.h"

#include "gaugecontrols/gauge.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QSignalSpy>

#include <cmath>

using namespace kv::gauges;
using kv::gauges::test::bgrAt;
using kv::gauges::test::shot;

namespace
{

// Sets Min before Max, so the scale guards see Max last; Dial(0, 0) therefore ends with Max forced
// to 1.
struct Dial {
    gauge g;
    Dial(float min, float max)
    {
        g.setMin(min);
        g.setMax(max);
    }
    // Children are found by object name, so renaming lblValor or cmbOptions in the control makes
    // these return null and the tests dereference it.
    QLabel *valor() { return g.findChild<QLabel *>(QStringLiteral("lblValor")); }
    QComboBox *options() { return g.findChild<QComboBox *>(QStringLiteral("cmbOptions")); }
};

// Keeps the order of scaleLabels, which runs clockwise from the bottom.
QStringList labelTexts(const gauge &g)
{
    QStringList texts;
    for (const auto &label : g.scaleLabels())
        texts << label.text;
    return texts;
}

} // namespace

// A span of 5000 gives step 500 and divisor 100, so each label shows value/100: 500 shows as 5 and
// 5000 as 50. Both ends are counted, which makes eleven labels, and the unit gains " x100".
TEST(Dial, ScaleOfFiveThousand)
{
    Dial d(0, 5000);
    EXPECT_EQ(d.g.labelStep(), 500);
    EXPECT_EQ(d.g.divisor(), 100);
    EXPECT_EQ(d.g.labelCount(), 11);
    EXPECT_EQ(labelTexts(d.g), QString("0 5 10 15 20 25 30 35 40 45 50").split(' '));
    EXPECT_EQ(d.g.unitText(), "Rpm x100");
}

// With divisor 1 the labels show raw values and the unit has no multiplier; 300/50 is six steps,
// so there are seven labels.
TEST(Dial, ScaleOfThreeHundredHasNoSuffix)
{
    Dial d(0, 300);
    EXPECT_EQ(d.g.labelStep(), 50);
    EXPECT_EQ(d.g.divisor(), 1);
    EXPECT_EQ(labelTexts(d.g), QString("0 50 100 150 200 250 300").split(' '));
    EXPECT_EQ(d.g.unitText(), "Rpm");
}

// 20000 falls under divisor 1000, which is written out in full; 200000 gets divisor 10000 and 3e7
// gets 1000000, which are written as x10e4 and x10e6.
TEST(Dial, UnitSuffixForLargeDivisors)
{
    const struct {
        float max;
        const char *text;
    } cases[] = {{20000, "Rpm x1000"}, {200000, "Rpm x10e4"}, {3e7f, "Rpm x10e6"}};
    for (const auto &c : cases) {
        Dial d(0, c.max);
        EXPECT_EQ(d.g.unitText(), QLatin1String(c.text)) << c.max;
    }
}

// The default side is 3000 twips, so the centre is at 1500 and the radius is 90% of the half side,
// 1350. Each label's top-left is recomputed at angle i·2π/11, 0.8 of the way out along 95% of the
// radius. The sin is negated and cos used so that angle 0 points down and angles grow clockwise on
// screen. Text size is converted from pixels to twips (×15) and halved to centre the text on its
// point.
TEST(Dial, LabelsSitRoundTheCentreClockwiseFromTheBottom)
{
    Dial d(0, 5000);
    const gauge &g = d.g;
    EXPECT_EQ(g.centerX(), 1500);
    EXPECT_EQ(g.centerY(), 1500);
    EXPECT_EQ(g.radius(), 1350);
    QFontMetricsF metrics(d.g.Font(), &g.surface());
    const double w = std::nearbyint(g.radius() * 0.95);
    for (int i = 0; i < g.labelCount(); ++i) {
        const auto &label = g.scaleLabels()[i];
        const float p = static_cast<float>(i) * 6.2831852f / 11.0f;
        const double tw = metrics.horizontalAdvance(label.text) * 15;
        const double th = metrics.height() * 15;
        EXPECT_EQ(label.at.x(), g.centerX() + std::nearbyint(-std::sin(p) * w * 0.8 - tw / 2)) << i;
        EXPECT_EQ(label.at.y(), g.centerY() + std::nearbyint(std::cos(p) * w * 0.8 - th / 2)) << i;
    }
    // Label 0 below the centre, the one a quarter on to its left.
    EXPECT_GT(g.scaleLabels()[0].at.y(), g.centerY());
    // For label 3, p ≈ 1.71 rad and sin p ≈ 0.99, so x ≈ 1500 − 0.99·1282·0.8 ≈ 485 before the
    // half text width is subtracted, well left of 1000.
    EXPECT_LT(g.scaleLabels()[3].at.x(), g.centerX() - 500);
}

// A zero span is widened by setting Max to 1. A Min equal to Max is replaced by 0 rather than
// rejected.
TEST(Dial, GuardsOfTheScale)
{
    Dial d(0, 0);
    EXPECT_EQ(d.g.Max(), 1);
    d.g.setMax(5);
    d.g.setMin(5);
    EXPECT_EQ(d.g.Min(), 0);
}

TEST(Dial, ScaleWithoutLabelsDrawsTheFaceOnly)
{
    // Negative or overwhelming spans leave no usable scale; nothing loops.
    for (float max : {-10.0f, 1e30f, INFINITY, NAN}) {
        Dial d(0, max);
        EXPECT_EQ(d.g.labelCount(), 0) << max;
        EXPECT_EQ(d.g.tickCount(), 0) << max;
        EXPECT_TRUE(d.g.scaleLabels().isEmpty()) << max;
        d.g.setValue(123);
        d.g.setValue2(45);
        // With no scale the needle rests straight down from the centre: both ends share x and the
        // far end lies below the centre.
        EXPECT_EQ(d.g.needle().p1().x(), d.g.needle().p2().x()) << max;
        EXPECT_GT(d.g.needle().p2().y(), d.g.centerY()) << max;
        // The second needle must stay finite even when max is infinite or NaN.
        EXPECT_TRUE(std::isfinite(d.g.line2().p2().x()));
    }
}

// The width rounds to whole thousands with halves to even (2500 to 2000, 3500 to 4000), with a
// floor of 1000. The height argument is ignored and the control stays square, so 1000 twips
// becomes 67 px.
TEST(Dial, SizeSnapsToWholeThousands)
{
    gauge g;
    const struct {
        int width;
        int side;
    } cases[] = {{2500, 2000}, {3500, 4000}, {3499, 3000}, {400, 1000}, {0, 1000}, {1600, 2000}};
    for (const auto &c : cases) {
        g.setSizeTwips(c.width, 123);
        EXPECT_EQ(g.widthTwips(), c.side) << c.width;
        EXPECT_EQ(g.heightTwips(), c.side) << c.width;
        EXPECT_EQ(g.width(), std::lround(c.side / 15.0)) << c.width;
    }
    g.show();
    // A pixel resize goes through the same rule: 40 px is 600 twips, which rises to the 1000
    // minimum, giving 67×67 px and a radius of 0.9·500 = 450.
    g.resize(40, 300); // 600 twips wide
    EXPECT_EQ(g.widthTwips(), 1000);
    EXPECT_EQ(g.size(), QSize(67, 67));
    EXPECT_EQ(g.radius(), 450);
}

TEST(Dial, NeedleFollowsTheValue)
{
    Dial d(0, 5000);
    d.g.setValue(0);
    // At value 0 the needle runs from 0.13 of the radius above the centre to 0.97 below it.
    EXPECT_EQ(d.g.needle(), QLineF(1500, 1500 - 0.13 * 1350, 1500, 1500 + 0.97 * 1350));
    // One label step per eleventh of a turn, clockwise on the screen.
    d.g.setValue(1250);
    // 1250/500 is 2.5 label steps of 2π/11 each. The angle is negative, so its sin is negative and
    // the tip sits left of the centre.
    const double a = -2.5 * 3.1415926 * 2 / 11;
    EXPECT_NEAR(d.g.needle().p2().x(), 1500 + 0.97 * 1350 * std::sin(a), 0.1);
    EXPECT_NEAR(d.g.needle().p2().y(), 1500 + 0.97 * 1350 * std::cos(a), 0.1);
    EXPECT_LT(d.g.needle().p2().x(), 1500);
    EXPECT_EQ(d.valor()->text(), "1250");
    // With two decimals the label rounds 12.345 to 12.35.
    d.g.setDecs(2);
    d.g.setValue(12.345f);
    EXPECT_EQ(d.valor()->text(), "12.35");
}

TEST(Dial, NeedleColourBesideTheHub)
{
    Dial d(0, 5000);
    d.g.setValue(0);
    const int x = 100; // centre, pixels
    // (1500 + 0.15·1350)/15 = 113.5 rounds to 114 px, a point on the needle just below the hub.
    const int y = std::lround((1500 + 0.15 * 1350) / 15.0);
    const int hubY = 100;
    EXPECT_EQ(bgrAt(shot(d.g), x, y), 0x0000FFu);
    EXPECT_EQ(bgrAt(shot(d.g), x + 4, hubY), 85u);
    d.g.setForeColor(0x00C000);
    EXPECT_EQ(bgrAt(shot(d.g), x, y), 0x00C000u);
    // A redraw turns the needle red again, whatever the fore colour.
    d.g.setMax(300);
    EXPECT_EQ(bgrAt(shot(d.g), x, y), 0x0000FFu);
    d.g.setEnabled(false);
    EXPECT_EQ(bgrAt(shot(d.g), x, y), 0x808080u);
}

// While disabled, setValue is ignored: value stays 2000, the label shows a grey "- " and the
// needle rests vertical. setForeColor takes 0xBBGGRR, so 0x0000FF shows as red.
TEST(Dial, DisabledShowsADashAndRestsTheNeedle)
{
    Dial d(0, 5000);
    d.g.setValue(2000);
    d.g.setEnabled(false);
    d.g.setValue(3000);
    EXPECT_EQ(d.valor()->text(), "- ");
    EXPECT_EQ(d.g.value(), 2000);
    EXPECT_EQ(d.valor()->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(d.g.needle().p1().x(), d.g.needle().p2().x());
    d.g.setEnabled(true);
    d.g.setForeColor(0x0000FF);
    EXPECT_EQ(d.valor()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST(Dial, SecondNeedleAppearsWhenSet)
{
    Dial d(0, 5000);
    EXPECT_FALSE(d.g.line2Visible());
    d.g.setValue2(2500);
    EXPECT_TRUE(d.g.line2Visible());
    EXPECT_EQ(d.g.line2().p1(), QPointF(1500, 1500));
    EXPECT_NEAR(d.g.line2().p2().y(), 1500 + 0.9 * 1350 * std::cos(-5 * 3.1415926 * 2 / 11), 0.1);
    EXPECT_EQ(d.g.value2(), 2500);
}

// Key "1" fills five entries but selects nothing. setOpcion(3) shows the combo and emits
// OptionChanged once. Repeating the same key keeps the selection. Indices outside −1..count−1 are
// ignored without a signal. −1 clears the selection and emits. Keys "0" and "A" each give two
// entries, and a user activation emits the chosen index.
TEST(Dial, OptionListByKey)
{
    Dial d(0, 5000);
    QSignalSpy options(&d.g, &gauge::OptionChanged);
    EXPECT_FALSE(d.options()->isVisibleTo(&d.g));
    d.g.setKey("1");
    EXPECT_EQ(d.options()->count(), 5);
    EXPECT_EQ(d.g.opcion(), -1);
    d.g.setOpcion(3);
    EXPECT_TRUE(d.options()->isVisibleTo(&d.g));
    EXPECT_EQ(d.options()->currentText(), "x1");
    ASSERT_EQ(options.count(), 1);
    EXPECT_EQ(options.takeFirst().at(0).toInt(), 3);
    d.g.setKey("1");
    EXPECT_EQ(d.g.opcion(), 3);
    // Five entries make 7 out of range, so neither call changes the selection.
    d.g.setOpcion(7);
    d.g.setOpcion(-2);
    EXPECT_EQ(d.g.opcion(), 3);
    EXPECT_EQ(options.count(), 0);
    d.g.setOpcion(-1);
    EXPECT_EQ(d.g.opcion(), -1);
    EXPECT_EQ(d.options()->currentText(), "");
    ASSERT_EQ(options.count(), 1);
    EXPECT_EQ(options.takeFirst().at(0).toInt(), -1);
    d.g.setKey("0");
    EXPECT_EQ(d.options()->count(), 2);
    EXPECT_EQ(d.options()->itemText(1), "Speed");
    EXPECT_EQ(d.g.opcion(), -1);
    d.g.setKey("A");
    EXPECT_EQ(d.options()->count(), 2);
    // A click on an entry.
    emit d.options()->activated(1);
    ASSERT_EQ(options.count(), 1);
    EXPECT_EQ(options.takeFirst().at(0).toInt(), 1);
}

TEST(Dial, OptionListSitsInTheTopRightCorner)
{
    Dial d(0, 5000);
    d.g.setSizeTwips(4000, 4000);
    // At 4000 twips the combo's right edge is the gauge's last pixel column.
    EXPECT_EQ(d.options()->geometry().right() + 1, d.g.width());
}

// Background is one value shared by all dials. Setting it on a drops a's texture picture, and b
// reports the same string. "&H" text is read as hex 0xBBGGRR, "255" as plain decimal (red), and an
// empty string brings back the texture.
TEST(Dial, BackgroundIsSharedByAllDials)
{
    Dial a(0, 5000);
    Dial b(0, 5000);
    EXPECT_TRUE(a.g.hasBackgroundPicture());
    a.g.setBackground("&H00C000");
    EXPECT_FALSE(a.g.hasBackgroundPicture());
    EXPECT_EQ(b.g.Background(), "&H00C000");
    EXPECT_EQ(bgrAt(shot(a.g), 2, 2), 0x00C000u);
    b.g.setStyle(1); // b redraws: takes the colour, keeps its picture
    EXPECT_TRUE(b.g.hasBackgroundPicture());
    a.g.setBackground("255");
    EXPECT_EQ(bgrAt(shot(a.g), 2, 2), 0x0000FFu);
    a.g.setBackground("");
    EXPECT_TRUE(a.g.hasBackgroundPicture());
    EXPECT_LT(bgrAt(shot(a.g), 2, 2) & 0xFF, 0x40u); // the dark texture
}

TEST(Dial, TheTextureIsMadeAtTheFirstPaint)
{
    // The woven texture varies along a row; the plain back colour does not.
    const auto woven = [](const QImage &image) {
        // The texture varies along a row, so pixels 1–7 of row 2 are compared with pixel 0; a
        // plain fill gives false.
        for (int x = 1; x < 8; ++x)
            if (image.pixel(x, 2) != image.pixel(0, 2))
                return true;
        return false;
    };
    Dial d(0, 5000);
    ASSERT_TRUE(d.g.hasBackgroundPicture());
    // The surface holds only the flat back colour until the first paint creates the texture.
    EXPECT_FALSE(woven(d.g.surface())) << "not before the gauge is painted";
    EXPECT_TRUE(woven(shot(d.g)));
    EXPECT_TRUE(woven(d.g.surface()));
    d.g.setStyle(1); // later redraws keep it
    EXPECT_TRUE(woven(d.g.surface()));
}

TEST(Dial, ValuePanelAndItsEdge)
{
    // Styles 0 and 2 each get a fresh dial, so the pixels of one style cannot carry over into the
    // other.
    for (std::int16_t style : {0, 2}) {
        Dial d(0, 5000);
        d.g.setStyle(style);
        const QRect valor = d.valor()->geometry();
        const QImage image = shot(d.g);
        // Called after the shot so that schemeColors reports the scheme of the style just drawn.
        SetColorScheme(style);
        // Inside the panel, left of the right-aligned text.
        EXPECT_EQ(bgrAt(image, valor.left() + 3, valor.center().y()), schemeColors().schemeValue)
            << style;
        const std::uint32_t edge = bgrAt(image, valor.left() + 5, valor.top());
        // The panel's top edge, a few pixels in, has one colour for style 0 and another for style
        // 2.
        EXPECT_EQ(edge, style == 0 ? 0x9F9F80u : 0x280808u) << style;
    }
}
