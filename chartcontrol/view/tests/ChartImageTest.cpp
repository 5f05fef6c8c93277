// What the window shows is exactly a fresh drawing of the chart, however
// often it is repainted and whatever the mode, zoom and scroll; the cursor
// leaves no trace when it moves on.
#include "chartcontrol/KVView38.h"
#include "chartcontrol/view/PainterCanvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <limits>

using namespace kv::chart;

namespace
{

constexpr int kSamples = 3000;
constexpr int kKeys[] = {48, 49, 73};

// Two tests with gaps (NaN) and dropped load-cell samples (isolated zeros),
// the glitch filter on.
class ChartImageTest : public ::testing::Test
{
protected:
    ChartImageTest()
    {
        control.resize(900, 500);
        control.setBackColor(0);
        for (int i = 0; i < 3; ++i) {
            control.setGch(static_cast<std::int16_t>(i), chkey, kKeys[i]);
            control.setGch(static_cast<std::int16_t>(i), chscale_visible, 1);
            control.setGch(static_cast<std::int16_t>(i), chmax, 5000.0f);
        }
        for (int t = 0; t < 2; ++t) {
            control.AddTest(kSamples);
            for (int i = 0; i < 3; ++i) {
                control.AddCh(static_cast<std::int16_t>(kKeys[i]), 0);
                control.setInfo(static_cast<std::int16_t>(i), chcolor, 0x00FF40 << (i * 3));
            }
            for (int k = 0; k < kSamples; ++k) {
                const float roller = 10.0f + 1.5f * static_cast<float>(k) + 200.0f * t;
                control.setDataMatrix(k, 0, roller);
                float v = 2000.0f + 900.0f * std::sin(static_cast<float>(k) * 0.01f + t);
                if (k % 97 == 0)
                    v = std::numeric_limits<float>::quiet_NaN();
                control.setDataMatrix(k, 1, v);
                control.setDataMatrix(k, 2, k % 41 == 5 ? 0.0f : 1500.0f + (k % 13) * 20.0f);
            }
        }
        control.setGlitchFilter(1);
        control.setAutoScale(1);
    }

    // The chart drawn afresh through the control's screen scale.
    QImage fresh()
    {
        QImage img(control.size(), QImage::Format_RGB32);
        img.fill(toQColor(control.BackColor()));
        QPainter p(&img);
        PainterCanvas canvas(p);
        control.screenScale().DrawChart(canvas, 0);
        return img;
    }

    QImage shown() { return control.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void moveTo(int x, int y)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), control.mapToGlobal(QPointF(x, y)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&control, &e);
    }

    // The window with the cursor brought to (600, 300) from (300, 200).
    QImage cursorAt600()
    {
        control.setShowLabel(1);
        control.setMode(GM_MODE_TIME);
        control.grab();
        moveTo(300, 200);
        moveTo(600, 300);
        return shown();
    }

    KVView38 control;
};

TEST_F(ChartImageTest, TheWindowShowsAFreshDrawingInEveryModeZoomAndScroll)
{
    control.setShowLabel(0);
    const struct {
        std::int16_t mode;
        float zoom;
        float scroll;
    } views[] = {{GM_MODE_TIME, 1, 0},  {GM_MODE_TIME, 3, 0.4f},  {GM_MODE_SPEED, 1, 0},
                 {GM_MODE_SPEED, 2, 0.3f}, {GM_MODE_RPM, 1, 0}, {GM_MODE_RPM, 4, 0.6f}};
    for (const auto &v : views) {
        control.setMode(v.mode);
        control.setZoom(v.zoom);
        control.setScroll(v.scroll);
        const QImage first = shown();
        control.Refresh(); // drawn again on the kept surfaces
        const QImage again = shown();
        const QImage expected = fresh();
        EXPECT_EQ(first, expected) << v.mode << " " << v.zoom;
        EXPECT_EQ(again, expected) << v.mode << " " << v.zoom;
    }
}

TEST_F(ChartImageTest, TheCursorLeavesNoTraceWhenItMovesOn)
{
    const QImage before = cursorAt600();
    moveTo(300, 200);
    const QImage elsewhere = shown();
    moveTo(600, 300);
    EXPECT_NE(elsewhere, before);
    EXPECT_EQ(shown(), before);
}

// A full redraw shows the cursor over the chart without first copying the
// whole chart into the cursor's picture; the next move makes that picture.
TEST_F(ChartImageTest, AFullRedrawKeepsTheCursorAndItsNextMove)
{
    const QImage before = cursorAt600();
    control.Refresh();
    EXPECT_EQ(shown(), before);
    moveTo(300, 200);
    const QImage elsewhere = shown();
    EXPECT_NE(elsewhere, before);
    control.Refresh();
    EXPECT_EQ(shown(), elsewhere);
    moveTo(600, 300);
    EXPECT_EQ(shown(), before);
}

TEST_F(ChartImageTest, ACursorMoveRepaintsOnlyTheColumnsItLeavesAndEnters)
{
    struct PaintedRegion : QObject {
        QRegion region;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } painted;
    control.setShowLabel(1);
    control.show();
    QApplication::processEvents();
    moveTo(300, 200);
    moveTo(600, 300);
    QApplication::processEvents();
    control.installEventFilter(&painted);
    moveTo(300, 200);
    QApplication::processEvents();
    const QRegion &r = painted.region;
    for (const QPoint p : {QPoint(600, 5), QPoint(600, 495), QPoint(300, 5), QPoint(300, 495)})
        EXPECT_TRUE(r.contains(p)) << p.x() << "," << p.y();
    EXPECT_FALSE(r.contains(QPoint(450, 100))) << "between the columns";
    long area = 0;
    for (const QRect &rect : r)
        area += static_cast<long>(rect.width()) * rect.height();
    EXPECT_LT(area, 900L * 500 / 4);
    control.removeEventFilter(&painted);
    control.hide();
}

} // namespace

TEST(ChartImageWithoutTests, AMouseMoveKeepsTheChartShown)
{
    // Without tests the cursor draws nothing, and the window shows the
    // chart picture itself until the cursor first draws.
    KVView38 control;
    control.resize(600, 400);
    control.setShowLabel(1);
    control.setGch(0, chkey, kKeys[1]);
    control.setGch(0, chscale_visible, 1); // its scale is drawn
    const auto shown = [&] {
        return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage painted = shown();
    QImage blank(painted.size(), painted.format());
    blank.fill(painted.pixel(0, 0));
    ASSERT_NE(painted, blank);
    QMouseEvent e(QEvent::MouseMove, QPointF(300, 200), control.mapToGlobal(QPointF(300, 200)),
                  Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&control, &e);
    EXPECT_EQ(shown(), painted);
}
