// The operator's hand on a vertical scroll bar: a click on either arrow or
// in the trough above or below the thumb, a notch of the wheel as the
// platform gives it to the bar's window, an arrow key.
#pragma once

#include <QCoreApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

namespace kv::test
{

enum class SliderMove { ArrowUp, ArrowDown, TroughAbove, TroughBelow, WheelUp, WheelDown, KeyUp, KeyDown };

inline const char *SliderMoveName(SliderMove m)
{
    static const char *const names[] = {"ArrowUp",   "ArrowDown", "TroughAbove", "TroughBelow",
                                        "WheelUp",   "WheelDown", "KeyUp",       "KeyDown"};
    return names[int(m)];
}

// Whether the move points up.
inline bool PointsUp(SliderMove m)
{
    return m == SliderMove::ArrowUp || m == SliderMove::TroughAbove || m == SliderMove::WheelUp ||
           m == SliderMove::KeyUp;
}

// Where a part of the bar lies, in the bar's own coordinates.
inline QRect SliderPart(const QScrollBar &bar, QStyle::SubControl part)
{
    QStyleOptionSlider o;
    o.initFrom(&bar);
    o.orientation = bar.orientation();
    o.minimum = bar.minimum();
    o.maximum = bar.maximum();
    o.sliderPosition = bar.sliderPosition();
    o.sliderValue = bar.value();
    o.singleStep = bar.singleStep();
    o.pageStep = bar.pageStep();
    o.upsideDown = bar.invertedAppearance();
    o.subControls = QStyle::SC_All;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &o, part, &bar);
}

inline void MoveSlider(QScrollBar &bar, SliderMove m)
{
    const QRect thumb = SliderPart(bar, QStyle::SC_ScrollBarSlider);
    const auto click = [&bar](QPoint at) { QTest::mouseClick(&bar, Qt::LeftButton, {}, at); };
    switch (m) {
    case SliderMove::ArrowUp:
        click(SliderPart(bar, QStyle::SC_ScrollBarSubLine).center());
        break;
    case SliderMove::ArrowDown:
        click(SliderPart(bar, QStyle::SC_ScrollBarAddLine).center());
        break;
    case SliderMove::TroughAbove:
        click(QPoint(thumb.center().x(), thumb.top() - 4));
        break;
    case SliderMove::TroughBelow:
        click(QPoint(thumb.center().x(), thumb.bottom() + 4));
        break;
    case SliderMove::WheelUp:
    case SliderMove::WheelDown: {
        // The platform hands the wheel to the native window under the pointer.
        QWidget &window = *bar.nativeParentWidget();
        const QPoint local = bar.mapTo(&window, bar.rect().center());
        QWheelEvent e(local, window.mapToGlobal(local), QPoint(),
                      QPoint(0, m == SliderMove::WheelUp ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.windowHandle(), &e);
        break;
    }
    case SliderMove::KeyUp:
    case SliderMove::KeyDown:
        bar.setFocus();
        QTest::keyClick(&bar, m == SliderMove::KeyUp ? Qt::Key_Up : Qt::Key_Down);
        break;
    }
}

} // namespace kv::test
