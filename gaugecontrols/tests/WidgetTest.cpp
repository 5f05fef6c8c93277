// The controls seen as plain widgets, the way a host's generic code
// reaches them through QWidget.
#include "GaugeTestUtil.h"
#include "Legibility.h"

#include "gaugecontrols/gauge.h"
#include "gaugecontrols/number.h"
#include "gaugecontrols/scroller.h"
#include "gaugecontrols/termo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCommonStyle>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>

using namespace kv::gauges;

namespace
{

// sendEvent delivers the press synchronously, so the MouseDown count can be checked on the next
// line.
void press(QWidget &w)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

} // namespace

template <typename C> class AsWidget : public ::testing::Test
{
};
using Controls = ::testing::Types<gauge, termo, number, scroller>;
// Each typed test below runs once for every one of the four controls.
TYPED_TEST_SUITE(AsWidget, Controls);

TYPED_TEST(AsWidget, FontSetThroughTheWidgetReachesTheChildren)
{
    TypeParam c;
    QWidget &w = c;
    // The value label's size before the font change, or 0 for a control that has none.
    const double valueSize = test::valueLabel(c) ? test::valueLabel(c)->font().pointSizeF() : 0;
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(23);
    w.setFont(font);
    for (const QLabel *label : c.template findChildren<QLabel *>()) {
        EXPECT_EQ(label->font().family().toStdString(), "DejaVu Serif")
            << label->objectName().toStdString();
    }
    // The family reaches every label, but the value label keeps its own point size.
    if (test::valueLabel(c)) {
        EXPECT_EQ(test::valueLabel(c)->font().pointSizeF(), valueSize);
    }
}

// QWidget's enabled state and the control's Enabled property are separate. Disabling the widget
// blocks MouseDown but leaves Enabled() true. The control's setEnabled leaves isEnabled() true.
// The same split holds between setStyle(int) and QWidget::setStyle.
TYPED_TEST(AsWidget, WidgetStateAndControlPropertiesStayApart)
{
    TypeParam c;
    QWidget &w = c;
    QSignalSpy downs(&c, &TypeParam::MouseDown);
    w.setEnabled(false);
    EXPECT_TRUE(c.Enabled());
    c.setValue(12);
    EXPECT_EQ(c.value(), 12);
    press(c);
    EXPECT_EQ(downs.count(), 0);
    w.setEnabled(true);
    press(c);
    EXPECT_EQ(downs.count(), 1);
    c.setEnabled(false);
    EXPECT_TRUE(c.isEnabled());

    QCommonStyle style;
    c.setStyle(2);
    w.setStyle(&style);
    EXPECT_EQ(c.style(), &style);
    EXPECT_EQ(c.Style(), 2);
    // style is destroyed before c, since locals are destroyed in reverse order. The widget is
    // therefore pointed away from it first.
    w.setStyle(nullptr);
}

// A caption longer than the box has room for takes a smaller point size
// rather than being cut; a short one keeps the design size.
TEST(Widget, CaptionsFitTheirBox)
{
    number n;
    termo t;
    for (GaugeBase *box : {static_cast<GaugeBase *>(&n), static_cast<GaugeBase *>(&t)}) {
        auto *caption = box->findChild<QLabel *>(QStringLiteral("lblCaption"));
        ASSERT_NE(caption, nullptr);
        box->setCaption(QStringLiteral("HP"));
        // A short caption keeps the design size of 8.25 points.
        EXPECT_DOUBLE_EQ(caption->font().pointSizeF(), 8.25);
        for (const char *text : {"Throttle position", "Temperature 1", "Engine speed (calc.)"}) {
            SCOPED_TRACE(text);
            // The width is reset to 1200 before each caption, because an earlier caption may have
            // widened the box.
            box->setSizeTwips(1200, box->heightTwips());
            box->setCaption(QString::fromLatin1(text));
            EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()),
                      caption->contentsRect().width());
            EXPECT_GE(caption->x(), 0);
            EXPECT_LE(caption->geometry().right(), box->width() - 1);
        }
        // The last caption does not fit even at the smallest size, so the box has grown.
        EXPECT_GT(box->widthTwips(), 1200) << "too long even at 6 points: the box grows";
        box->setCaption(QStringLiteral("HP"));
        box->setSizeTwips(1200, box->heightTwips());
        // A short caption lets the box return to 1200 twips at the design size.
        EXPECT_EQ(box->widthTwips(), 1200);
        EXPECT_DOUBLE_EQ(caption->font().pointSizeF(), 8.25);
    }
}

template <typename C> class DisabledBox : public ::testing::Test
{
};
using Boxes = ::testing::Types<termo, number>;
TYPED_TEST_SUITE(DisabledBox, Boxes);

// A box whose channel is off still names it: the caption keeps the contrast
// it has while on, whatever grey the style gives disabled text.
TYPED_TEST(DisabledBox, CaptionStaysLegible)
{
    TypeParam box;
    box.setCaption(QStringLiteral("Analog 3"));
    box.setSizeTwips(1600, box.heightTwips());
    const QLabel *caption = test::captionLabel(box);
    ASSERT_NE(caption, nullptr);
    // The strongest contrast of the caption's pixels with the ground beside it.
    const auto ink = [&] {
        const QImage image = test::shot(box);
        // The caption's rectangle is clipped to the image so every pixel read is valid.
        const QRect r = caption->geometry() & image.rect();
        // The top-left pixel of the caption's area is taken as its background.
        const QColor ground = image.pixelColor(r.topLeft());
        // 1 is the contrast of a colour with itself, so a caption with no ink returns 1.
        double best = 1;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                best = std::max(best, kv::test::ContrastRatio(image.pixelColor(x, y), ground));
        return best;
    };
    const double on = ink();
    box.setEnabled(false);
    EXPECT_FALSE(caption->isEnabled());
    // Disabled, the caption must reach its enabled contrast, or 4.5 when the enabled contrast is
    // higher.
    EXPECT_GE(ink(), std::min(on, 4.5));
}

TEST(Widget, OptionListShowsItsLongestEntry)
{
    // Key "0" with option 1 shows the option list. It must be at least as wide as its size hint
    // and end inside the gauge.
    gauge g;
    g.setKey(QStringLiteral("0"));
    g.setOpcion(1);
    auto *options = g.findChild<QComboBox *>(QStringLiteral("cmbOptions"));
    ASSERT_NE(options, nullptr);
    EXPECT_GE(options->width(), options->sizeHint().width()) << "\"Speed\" whole";
    EXPECT_LE(options->geometry().right(), g.width() - 1);
}
