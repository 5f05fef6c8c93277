#include "PercentScrollBar.h"

#include <algorithm>

namespace kv::common
{

PercentScrollBar::PercentScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    setRange(0, 100);
    setSingleStep(1);
    setPageStep(20);
    setInvertedAppearance(true);
    // The wheel and the keys raise the value as they turn or point up.
    setInvertedControls(false);
    connect(this, &QAbstractSlider::actionTriggered, this, &PercentScrollBar::pointUp);
}

void PercentScrollBar::mousePressEvent(QMouseEvent *event)
{
    pressed_ = true;
    QScrollBar::mousePressEvent(event);
}

void PercentScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    QScrollBar::mouseReleaseEvent(event);
    pressed_ = false;
}

void PercentScrollBar::pointUp(int action)
{
    // The upper arrow and the trough above the thumb step down the range,
    // which is drawn upside down: they raise it instead, and the lower ones
    // lower it.
    if (!pressed_)
        return;
    int step = 0;
    switch (action) {
    case SliderSingleStepSub:
        step = singleStep();
        break;
    case SliderSingleStepAdd:
        step = -singleStep();
        break;
    case SliderPageStepSub:
        step = pageStep();
        break;
    case SliderPageStepAdd:
        step = -pageStep();
        break;
    default:
        return;
    }
    setSliderPosition(std::clamp(value() + step, minimum(), maximum()));
}

} // namespace kv::common
