// The calibration curve of a channel (picture "picCurva" of the channel
// settings window): grid lines, labels and the points in order, in a
// twips-scaled white area.
#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

namespace kv::channels
{

struct CurvePlot {
    float xmax = 1, ymax = 1, ymin = 0;
    // Points drawn, in twips, in order; the run stops at the first point
    // left of the one before it.
    std::vector<QPointF> points;
};

CurvePlot plotCalibration(const std::array<float, 15> &voltage, const std::array<float, 15> &value,
                          double widthTw, double heightTw);

class CalibrationCurve : public QWidget
{
public:
    explicit CalibrationCurve(QWidget *parent = nullptr);
    // Off: an empty picture.
    void setCurve(bool interpolate, const QString &unit, const std::array<float, 15> &voltage,
                  const std::array<float, 15> &value);
    const CurvePlot &plot() const { return plot_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void replot();

    bool interpolate_ = false;
    QString unit_;
    std::array<float, 15> voltage_{}, value_{};
    CurvePlot plot_;
};

} // namespace kv::channels
