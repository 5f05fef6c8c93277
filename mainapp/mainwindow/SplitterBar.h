// A splitter bar of the main window: a thin dark-blue bar that reports
// drags with the left button (the mouse offset within the bar, in twips)
// and hides while it is dragged.
#pragma once

#include <QFrame>

#include <functional>

namespace kv::mainwindow
{

class SplitterBar : public QFrame
{
    Q_OBJECT
public:
    // Qt::Vertical: a vertical bar moved sideways (fraSplitterH).
    SplitterBar(Qt::Orientation orientation, QWidget *parent);

    Qt::Orientation orientation() const { return orientation_; }
    std::function<void(int offsetTwips)> dragged;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Qt::Orientation orientation_;
};

} // namespace kv::mainwindow
