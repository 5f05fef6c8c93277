/*
 * Tests the number control through its value and caption labels, found by object name, and through
 * grabbed pixels. It covers formatting with decs, the grey dash and frozen value while disabled,
 * the rule that ties height and value font to width, and the panel colours for each style.
 */
#include "GaugeTestUtil.h"

#include "gaugecontrols/number.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace kv::gauges;
using kv::gauges::test::bgrAt;
using kv::gauges::test::captionLabel;
using kv::gauges::test::lineNeeds;
using kv::gauges::test::shot;
using kv::gauges::test::valueLabel;

TEST(Number, ShowsTheValueInItsForeColour)
{
    number n;
    n.setForeColor(0x00FF00);
    n.setDecs(1);
    n.setValue(3.14f);
    EXPECT_EQ(valueLabel(n)->text(), "3.1");
    EXPECT_EQ(valueLabel(n)->palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

// While disabled, setValue is ignored and the label keeps a grey "- ". Re-enabling restores the
// fore colour but keeps the dash until the next setValue.
TEST(Number, ValueWhileDisabledChangesNothing)
{
    number n;
    n.setForeColor(0x0000FF);
    n.setValue(10);
    n.setEnabled(false);
    EXPECT_EQ(valueLabel(n)->text(), "- ");
    EXPECT_EQ(valueLabel(n)->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    n.setValue(20);
    EXPECT_EQ(n.value(), 10);
    EXPECT_EQ(valueLabel(n)->text(), "- ");
    n.setEnabled(true);
    EXPECT_EQ(valueLabel(n)->text(), "- ");
    EXPECT_EQ(valueLabel(n)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    n.setValue(30);
    EXPECT_EQ(valueLabel(n)->text(), "30");
}

// The second disable changes no state, so the caption label, re-enabled by hand in between, is
// left alone.
TEST(Number, DisablingTwiceLeavesTheCaption)
{
    number n;
    n.setEnabled(false);
    EXPECT_FALSE(captionLabel(n)->isEnabled());
    captionLabel(n)->setEnabled(true);
    n.setEnabled(false);
    EXPECT_TRUE(captionLabel(n)->isEnabled());
}

// Max and Min are stored without checks (Min above Max is kept) and cause no redraw of the
// surface.
TEST(Number, MaxAndMinAreOnlyKept)
{
    number n;
    const QImage before = n.surface();
    n.setMax(0);
    n.setMin(10);
    EXPECT_EQ(n.Max(), 0);
    EXPECT_EQ(n.Min(), 10);
    EXPECT_EQ(n.surface(), before);
}

// The requested height is ignored and the height follows the width: 1200 gives 820, 2400 gives
// 1240. The value font doubles from 19 to 38 pt as the width doubles.
TEST(Number, SizeRuleAndValueFont)
{
    number n;
    EXPECT_EQ(n.heightTwips(), 820);
    const struct {
        int width;
        int height;
        double fontSize;
    } cases[] = {{1200, 820, 19}, {2400, 1240, 38}};
    for (const auto &c : cases) {
        n.setSizeTwips(c.width, 5000);
        EXPECT_EQ(n.heightTwips(), c.height);
        EXPECT_EQ(valueLabel(n)->font().pointSizeF(), c.fontSize);
        // The design rectangle, as tall as the value's font needs.
        const QRect design = pixelRect(QRectF(120, 300, c.width - 250, c.height - 350));
        const QLabel *value = valueLabel(n);
        EXPECT_EQ(value->pos(), design.topLeft());
        EXPECT_EQ(value->width(), design.width());
        EXPECT_GE(value->height(), design.height());
        EXPECT_GE(value->height(), lineNeeds(*value)) << c.width;
        EXPECT_LE(value->geometry().bottom(), n.rect().bottom());
    }
}

TEST(Number, ValueKeepsItsLineWhenTheFontFamilyChanges)
{
    number n;
    n.setSizeTwips(2400, 0);
    const QLabel *value = valueLabel(n);
    for (const char *family : {"DejaVu Serif", "DejaVu Sans", "Arial"}) {
        QFont f = n.font();
        f.setFamily(QString::fromLatin1(family));
        // Calling QWidget::setFont goes around the control's own setFont; the label must still fit
        // its line both disabled and enabled.
        n.QWidget::setFont(f);
        for (const bool enabled : {false, true}) {
            n.setEnabled(enabled);
            n.setValue(-1234);
            EXPECT_GE(value->height(), lineNeeds(*value)) << family << " " << enabled;
            EXPECT_LE(value->geometry().bottom(), n.rect().bottom()) << family;
        }
    }
}

TEST(Number, PanelColoursFollowTheStyle)
{
    number n;
    n.setSizeTwips(2400, 0);
    for (std::int16_t style : {0, 1, 2}) {
        n.setStyle(style);
        SetColorScheme(style);
        const QImage image = shot(n);
        // The left edge at mid-height shows the back colour, and (10, 20) the face inside it.
        EXPECT_EQ(bgrAt(image, 3, image.height() / 2), schemeColors().schemeBack) << style;
        EXPECT_EQ(bgrAt(image, 10, 20), schemeColors().schemeFace) << style;
    }
}
