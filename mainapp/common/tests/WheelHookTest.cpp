/*
 * Tests the wheel hook. HookWheel routes wheel turns that reach a window to its MouseWheelTarget's
 * mousewheel, UnhookWheel restores normal handling, and IsOverWindow tests a point against the
 * window frame. WheelWindow shows a real window with a spin box and a 200-item list and sends
 * wheel events to its native window, recording every mousewheel call.
 */
#include "mainapp/common/WheelHook.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

namespace kv::common::test
{
namespace
{

// A window with a spin box and a long list, counting its mousewheel calls.
class WheelWindow : public QWidget, public MouseWheelTarget
{
public:
    WheelWindow()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(spin);
        layout->addWidget(list);
        spin->setRange(0, 100);
        spin->setValue(50);
        for (int i = 0; i < 200; ++i)
            list->addItem(QString::number(i));
        setGeometry(100, 100, 300, 300);
        show();
        // turn sends events to windowHandle, so the window must be shown and exposed first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
    }
    void mousewheel(int &MouseKeys, int &Rotation, int &Xpos, int &Ypos) override
    {
        // Records each call's arguments so the test can compare them.
        calls.push_back({MouseKeys, Rotation, Xpos, Ypos});
    }

    // Turns the wheel over `over` (a spin box: over its arrows, which the
    // spin box itself takes); the native window gets it as from the platform.
    void turn(QWidget *over, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier,
              bool horizontal = false)
    {
        // The event carries both the position in the window and the matching global position.
        const QPoint local = over->mapTo(this, pointOn(over));
        const QPoint global = mapToGlobal(local);
        QWheelEvent e(local, global, QPoint(), horizontal ? QPoint(delta, 0) : QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(windowHandle(), &e);
    }

    QPoint pointOn(QWidget *over) const
    {
        // Near the right edge of a spin box, where its arrows are; otherwise the widget's centre.
        return over == spin ? QPoint(spin->width() - 4, spin->height() / 2) : over->rect().center();
    }

    struct Call {
        int keys, rotation, x, y;
    };
    std::vector<Call> calls;
    QSpinBox *spin = new QSpinBox;
    QListWidget *list = new QListWidget;
};

TEST(WheelHook, EachTurnReachesTheWindowOnceAndSpinBoxesDoNotStepToo)
{
    WheelWindow w;
    // The point must hit the spin box itself, so that the turn lands on the control the hook has
    // to keep from stepping.
    ASSERT_EQ(w.childAt(w.spin->mapTo(&w, w.pointOn(w.spin))), w.spin);
    HookWheel(&w, &w);
    EXPECT_TRUE(IsWheelHooked(&w));

    // Ctrl+Shift arrive as keys 4|8, with the rotation unchanged and the position in global
    // coordinates. The spin box must not step and stays at 50.
    w.turn(w.spin, 120, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(w.calls.size(), 1u);
    EXPECT_EQ(w.calls[0].keys, 4 | 8);
    EXPECT_EQ(w.calls[0].rotation, 120);
    const QPoint at = w.spin->mapToGlobal(w.pointOn(w.spin));
    EXPECT_EQ(QPoint(w.calls[0].x, w.calls[0].y), at);
    EXPECT_EQ(w.spin->value(), 50);

    // The list still scrolls by itself after the call.
    const int top = w.list->verticalScrollBar()->value();
    // A turn of -240 scrolls the list down, so the list still scrolls after mousewheel has been
    // called.
    w.turn(w.list, -240);
    ASSERT_EQ(w.calls.size(), 2u);
    EXPECT_EQ(w.calls[1].rotation, -240);
    EXPECT_GT(w.list->verticalScrollBar()->value(), top);

    // Horizontal turns are not wheel steps.
    w.turn(w.list, 120, Qt::NoModifier, true);
    EXPECT_EQ(w.calls.size(), 2u);
}

TEST(WheelHook, HookingTwiceAndUnhookingLeaveTheWindowWorking)
{
    WheelWindow w;
    // Without the hook a turn reaches only the spin box, which steps by one.
    UnhookWheel(&w); // not hooked: nothing happens
    w.turn(w.spin, 120);
    EXPECT_TRUE(w.calls.empty());
    EXPECT_EQ(w.spin->value(), 51); // the spin box's own step

    // Hooking twice and then unhooking once removes the hook, and each round gives exactly one
    // call while the spin box never steps.
    for (int i = 0; i < 3; ++i) {
        HookWheel(&w, &w);
        HookWheel(&w, &w);
        w.turn(w.spin, 120);
        UnhookWheel(&w);
        EXPECT_FALSE(IsWheelHooked(&w));
    }
    EXPECT_EQ(w.calls.size(), 3u);
    EXPECT_EQ(w.spin->value(), 51);
    // After unhooking, the spin box steps on its own again.
    w.turn(w.spin, 120);
    EXPECT_EQ(w.calls.size(), 3u);
    EXPECT_EQ(w.spin->value(), 52);
}

TEST(WheelHook, IsOverWindowIncludesTheEdges)
{
    QWidget w;
    w.setGeometry(100, 50, 200, 100);
    const QRect r = w.frameGeometry();
    // Both corners count, including left+width and top+height, which lie one past the frame
    // rectangle's right and bottom edges.
    EXPECT_TRUE(IsOverWindow(&w, r.left(), r.top()));
    EXPECT_TRUE(IsOverWindow(&w, r.left() + r.width(), r.top() + r.height()));
    EXPECT_FALSE(IsOverWindow(&w, r.left() - 1, r.top()));
    EXPECT_FALSE(IsOverWindow(&w, r.left(), r.top() + r.height() + 1));
}

} // namespace
} // namespace kv::common::test
