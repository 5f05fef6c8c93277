/*
 * Checks how each gauge turns mouse presses on itself and its child labels into MouseDown and
 * DblClick signals. send builds a synthetic mouse event and delivers it at once. expectPress then
 * consumes the one recorded MouseDown and compares button, shift state and position. Positions are
 * expected in twips at 15 per pixel, in control coordinates or in the pressed label's own,
 * depending on how the gauge routes that child.
 */
#include "GaugeTestUtil.h"

#include "gaugecontrols/gauge.h"
#include "gaugecontrols/number.h"
#include "gaugecontrols/scroller.h"
#include "gaugecontrols/termo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

using namespace kv::gauges;

namespace
{

void send(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Move events carry no button in either field, as in a real move with nothing held.
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button),
                      modifiers);
    // sendEvent delivers synchronously, so the spies have counted before send returns.
    QApplication::sendEvent(w, &event);
}

// Button, Shift, X, Y of the only MouseDown so far.
QList<QVariant> onlyPress(QSignalSpy &spy)
{
    EXPECT_EQ(spy.count(), 1);
    // takeFirst removes the press, so later count checks see only new ones; an empty spy yields an
    // empty list, which the size assertion then rejects.
    return spy.isEmpty() ? QList<QVariant>{} : spy.takeFirst();
}

void expectPress(QSignalSpy &spy, short button, short shift, float x, float y)
{
    const QList<QVariant> args = onlyPress(spy);
    // The ASSERT only leaves this helper; the calling test goes on.
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args[0].toInt(), button);
    EXPECT_EQ(args[1].toInt(), shift);
    EXPECT_EQ(args[2].toFloat(), x);
    EXPECT_EQ(args[3].toFloat(), y);
}

} // namespace

TEST(Events, DialPressOutsideTheResizeBordersOnly)
{
    gauge g;
    QSignalSpy downs(&g, &gauge::MouseDown);
    QSignalSpy doubles(&g, &gauge::DblClick);
    send(&g, QEvent::MouseMove, {10, 20});
    EXPECT_EQ(g.resizeZone(), 0);
    send(&g, QEvent::MouseButtonPress, {10, 20}, Qt::RightButton, Qt::ShiftModifier);
    // The right button maps to 2 and Shift to 1, and (10, 20) pixels become 150, 300 twips.
    expectPress(downs, 2, 1, 150, 300);
    const struct {
        QPoint at;
        short zone;
        Qt::CursorShape shape;
    } zones[] = {{{195, 20}, 1, Qt::SizeHorCursor},
                 {{20, 195}, 2, Qt::SizeVerCursor},
                 {{195, 195}, 3, Qt::SizeFDiagCursor}};
    for (const auto &z : zones) {
        send(&g, QEvent::MouseMove, z.at);
        EXPECT_EQ(g.resizeZone(), z.zone);
        EXPECT_EQ(g.cursor().shape(), z.shape);
        send(&g, QEvent::MouseButtonPress, z.at);
        // Presses in a resize border raise no MouseDown; the spy stays empty because expectPress
        // consumed the earlier press.
        EXPECT_EQ(downs.count(), 0);
    }
    // A label always raises it, in its own coordinates.
    send(test::label(g, "lblValor"), QEvent::MouseButtonPress, {3, 4}, Qt::LeftButton,
         Qt::ControlModifier | Qt::AltModifier);
    // Control plus Alt maps to 6, and the label's own (3, 4) gives 45, 60.
    expectPress(downs, 1, 6, 45, 60);
    send(&g, QEvent::MouseButtonDblClick, {50, 50});
    EXPECT_EQ(doubles.count(), 1);
}

TEST(Events, ThermometerLabels)
{
    termo t;
    QSignalSpy downs(&t, &termo::MouseDown);
    QSignalSpy doubles(&t, &termo::DblClick);
    QLabel *value = test::valueLabel(t);
    send(value, QEvent::MouseButtonPress, {2, 3});
    expectPress(downs, 1, 0, (value->x() + 2) * 15.0f, (value->y() + 3) * 15.0f);
    send(test::label(t, "lblTermo4"), QEvent::MouseButtonPress, {2, 3});
    // lblTermo4 reports in its own coordinates: 2 × 15 and 3 × 15.
    expectPress(downs, 1, 0, 30, 45);
    send(test::captionLabel(t), QEvent::MouseButtonPress, {1, 1}, Qt::MiddleButton);
    expectPress(downs, 4, 0, 15, 15);
    send(test::captionLabel(t), QEvent::MouseButtonDblClick, {1, 1});
    EXPECT_EQ(doubles.count(), 0);
    send(&t, QEvent::MouseButtonDblClick, {1, 1});
    EXPECT_EQ(doubles.count(), 1);
}

TEST(Events, NumberLabelsInControlCoordinates)
{
    number n;
    QSignalSpy downs(&n, &number::MouseDown);
    QSignalSpy doubles(&n, &number::DblClick);
    QLabel *caption = test::captionLabel(n);
    send(caption, QEvent::MouseButtonPress, {2, 1});
    expectPress(downs, 1, 0, (caption->x() + 2) * 15.0f, (caption->y() + 1) * 15.0f);
    send(&n, QEvent::MouseButtonPress, {7, 9});
    expectPress(downs, 1, 0, 105, 135);
    send(test::valueLabel(n), QEvent::MouseButtonDblClick, {2, 2});
    send(caption, QEvent::MouseButtonDblClick, {2, 2});
    // Only one of the two label double-clicks raises DblClick.
    EXPECT_EQ(doubles.count(), 1);
}

TEST(Events, StripChartPictureAndFrame)
{
    scroller s;
    QSignalSpy downs(&s, &scroller::MouseDown);
    QSignalSpy doubles(&s, &scroller::DblClick);
    QWidget *pic = s.findChild<QWidget *>("pic");
    QWidget *frame = s.findChild<QWidget *>("Frame1");
    send(pic, QEvent::MouseButtonPress, {10, 5});
    expectPress(downs, 1, 0, (pic->x() + 10) * 15.0f, (pic->y() + 5) * 15.0f);
    send(frame, QEvent::MouseButtonPress, {4, 6});
    expectPress(downs, 1, 0, (frame->x() + 4) * 15.0f, (frame->y() + 6) * 15.0f);
    send(test::valueLabel(s), QEvent::MouseButtonPress, {1, 1});
    send(test::captionLabel(s), QEvent::MouseButtonPress, {1, 1});
    // Both label presses are swallowed.
    EXPECT_EQ(downs.count(), 0);
    send(pic, QEvent::MouseButtonDblClick, {1, 1});
    EXPECT_EQ(doubles.count(), 0);
    send(&s, QEvent::MouseButtonDblClick, {1, 1});
    EXPECT_EQ(doubles.count(), 1);
}
