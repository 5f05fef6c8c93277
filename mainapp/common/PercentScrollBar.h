// The vertical percent sliders of the controller's outputs: 0 to 100 with
// 100 at the top, a large step of 20. Its arrows, a click in its trough,
// the wheel and the arrow keys all move it the way they point: up raises.
#pragma once

#include <QScrollBar>

namespace kv::common
{

class PercentScrollBar : public QScrollBar
{
public:
    explicit PercentScrollBar(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void pointUp(int action);

    // The mouse holds an arrow or the trough: its steps are turned the way
    // the drawn bar points.
    bool pressed_ = false;
};

} // namespace kv::common
