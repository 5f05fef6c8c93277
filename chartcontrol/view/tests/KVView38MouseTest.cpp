// The control driven with mouse, wheel and keyboard events.
#include "chartcontrol/KVView38.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace kv::chart;

namespace
{

// Two live channels with their own axes (the plot starts at x 60) and one
// loaded test.
class KVView38MouseTest : public ::testing::Test
{
protected:
    // Keys 48 and 65 each get a visible scale of their own, so two axes stand left of the plot and
    // push its left edge to x 60. The test of 100 samples then loads both channels, and grab()
    // forces one paint so that ox() has been laid out before any event is sent.
    KVView38MouseTest()
    {
        control.resize(600, 300);
        for (int i = 0; i < 2; ++i) {
            // 48 + 17 * i gives keys 48 and 65, the same keys AddCh loads below.
            control.setGch(static_cast<std::int16_t>(i), chkey, 48 + 17 * i);
            control.setGch(static_cast<std::int16_t>(i), chscale_visible, 1);
        }
        control.AddTest(100);
        control.AddCh(48, 0);
        control.AddCh(65, 0);
        control.setShowLabel(1);
        control.show();
        control.grab();
        EXPECT_EQ(control.ox(), 60);
    }

    // The angle is rebuilt from delta only when the caller passes none, so wheel(-120) is a plain
    // vertical notch at (300, 100), inside the plot.
    void wheel(int delta, QPoint angle = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        if (angle.isNull())
            angle = QPoint(0, delta);
        QWheelEvent e(QPointF(300, 100), control.mapToGlobal(QPointF(300, 100)), QPoint(), angle,
                      Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(&control, &e);
    }

    // QTest::mouseMove takes no modifiers, so this helper builds a button-less move whose held
    // keys alone decide between tracking and panning.
    void move(QPoint at, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent e(QEvent::MouseMove, at, control.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      modifiers);
        QApplication::sendEvent(&control, &e);
    }

    KVView38 control;
};

} // namespace

// The first move after a button press only re-arms tracking and emits nothing; the next move emits
// again.
TEST_F(KVView38MouseTest, MovesFireExceptTheFirstAfterAButton)
{
    QSignalSpy moves(&control, &KVView38::MouseMove);
    QTest::mouseMove(&control, QPoint(200, 100));
    QTest::mouseMove(&control, QPoint(210, 100));
    const int before = moves.count();
    EXPECT_GE(before, 1);
    // The third MouseMove argument carries x, here the last position, 210.
    EXPECT_EQ(moves.last().at(2).toInt(), 210);
    QTest::mouseClick(&control, Qt::LeftButton, Qt::NoModifier, QPoint(210, 100));
    QTest::mouseMove(&control, QPoint(220, 100));
    EXPECT_EQ(moves.count(), before); // only arms
    QTest::mouseMove(&control, QPoint(230, 100));
    EXPECT_EQ(moves.count(), before + 1);

    // With tracking blocked, moves emit no MouseMove at all.
    control.setBlockTracking(1);
    QTest::mouseMove(&control, QPoint(240, 100));
    EXPECT_EQ(moves.count(), before + 1);
}

// x 10 lies on the first axis, left of the plot at 60, so a click there selects channel 0 and
// raises MouseDown but no MouseUp; a click in the plot raises MouseUp with 1 for the left button.
TEST_F(KVView38MouseTest, AxisClicksSelectChannelsWithoutMouseUp)
{
    QSignalSpy ups(&control, &KVView38::MouseUp);
    QSignalSpy downs(&control, &KVView38::MouseDown);
    control.setSelCh(1);
    QTest::mouseClick(&control, Qt::LeftButton, Qt::NoModifier, QPoint(10, 100));
    EXPECT_EQ(control.SelCh(), 0);
    EXPECT_EQ(ups.count(), 0);
    EXPECT_EQ(downs.count(), 1);
    QTest::mouseClick(&control, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
    EXPECT_EQ(ups.count(), 1);
    EXPECT_EQ(ups.last().at(0).toInt(), 1); // left button
}

TEST_F(KVView38MouseTest, WheelZoomsUnlessBlocked)
{
    // One notch of -120 takes the zoom from 1 to 1.2; the opposite notch takes 1.2 to 0.96, which
    // falls below the floor of 1.
    wheel(-120); // towards the user
    EXPECT_FLOAT_EQ(control.zoom(), 1.2f);
    wheel(120);
    EXPECT_FLOAT_EQ(control.zoom(), 1.0f); // 0.96 is held at 1
    // With scrolling blocked, the wheel leaves the zoom alone.
    control.setBlockScroll(1);
    wheel(-120);
    EXPECT_FLOAT_EQ(control.zoom(), 1.0f);
}

TEST_F(KVView38MouseTest, OnlyTheVerticalWheelZooms)
{
    // A horizontal turn and the empty events that end a touchpad scroll
    // are not turns of the wheel.
    wheel(0, QPoint(-120, 0));
    // A ScrollEnd with a null angle must not count as a turn either.
    wheel(0, QPoint(0, 0), Qt::ScrollEnd);
    EXPECT_FLOAT_EQ(control.zoom(), 1.0f);
}

TEST_F(KVView38MouseTest, ShiftOrControlMakesAMoveAPanButAltDoesNot)
{
    control.setMode(GM_MODE_RPM);
    control.grab();
    const struct {
        Qt::KeyboardModifiers held;
        bool pans;
    } cases[] = {{Qt::NoModifier, false},
                 {Qt::AltModifier, false},
                 {Qt::ShiftModifier, true},
                 {Qt::ControlModifier, true}};
    for (const auto &c : cases) {
        control.setScroll(0);
        // Each case sends the same sequence: a first move that may only arm, a second in place,
        // then 100 px to the left, which pans only when Shift or Control is held.
        move(QPoint(400, 100), c.held); // arms or moves
        move(QPoint(400, 100), c.held);
        move(QPoint(300, 100), c.held);
        // Streaming c.held names the failing modifier in the report.
        EXPECT_EQ(control.scroll() > 0, c.pans) << c.held;
    }
}

TEST_F(KVView38MouseTest, DraggingPans)
{
    control.setMode(GM_MODE_RPM);
    control.grab();
    QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, QPoint(400, 100));
    // The arming move sets the anchor at (390, 100), so the drag to (300, 120) covers 90 px left
    // and 20 px down. Scroll becomes 90 / plotWidth, and ScrollY becomes -20 / plotHeight.
    QTest::mouseMove(&control, QPoint(390, 100)); // arms
    QTest::mouseMove(&control, QPoint(300, 120));
    QTest::mouseRelease(&control, Qt::LeftButton, Qt::NoModifier, QPoint(300, 120));
    const ChartScale &s = control.screenScale();
    EXPECT_FLOAT_EQ(control.scroll(), 90.0f / s.plotWidth);
    EXPECT_FLOAT_EQ(control.ScrollY(), -20.0f / s.plotHeight);
}

TEST_F(KVView38MouseTest, KeysAndDoubleClicks)
{
    short seen = 0, shift = 0;
    // KeyDown hands over its code as a non-const reference, so the slot must take short&.
    QObject::connect(&control, &KVView38::KeyDown, [&](short &code, short s) {
        seen = code;
        shift = s;
    });
    QTest::keyClick(&control, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(seen, 116);
    EXPECT_EQ(shift, 1);
    QSignalSpy dbl(&control, &KVView38::DblClick);
    QTest::mouseDClick(&control, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
    EXPECT_EQ(dbl.count(), 1);
}
