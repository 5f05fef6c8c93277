/*
 * Maps a channel's fifteen voltage/value calibration pairs to twip coordinates and draws them as a
 * curve with grid lines and labels. plotCalibration does the mapping, and CalibrationCurve stores
 * what setCurve gives it. The widget recomputes the plot on every setCurve and resize, then paints
 * it scaled down by 15 twips per pixel. When interpolation is off, paintEvent draws nothing, so
 * only the white background shows.
 */
#include "CalibrationCurve.h"

#include "mainapp/common/NumberText.h"
#include "mainapp/common/Units.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv::channels
{

namespace
{

constexpr double kTwips = 15; // per pixel
const QColor kDarkBlue(0x00, 0x00, 0x60);
const QColor kLightGrey(0xC0, 0xC0, 0xC0);
constexpr int kMaxLines = 200;

// The left 600 twips are margin, and xmax reaches 90% of the remaining width. With a width of 3000
// and xmax 5, v=5 gives 600 + 5*2400/5*0.9 = 2760.
double X(const CurvePlot &p, double v, double widthTw)
{
    return std::round(600 + v * (widthTw - 600) / p.xmax * 0.9);
}

// ymin sits 300 twips above the bottom edge, and ymax lies 90% of the remaining height above it.
// With a height of 1800, ymin 0 and ymax 10, y=10 gives 1500 - 1350 = 150.
double Y(const CurvePlot &p, double y, double heightTw)
{
    return std::round(heightTw - 300 - (y - p.ymin) * (heightTw - 300) / (p.ymax - p.ymin) * 0.9);
}

} // namespace

CurvePlot plotCalibration(const std::array<float, 15> &voltage, const std::array<float, 15> &value,
                          double widthTw, double heightTw)
{
    CurvePlot p;
    // Every range includes zero, and xmax and ymax are at least 1, so neither X nor Y divides by
    // zero.
    p.xmax = std::max(0.0f, *std::max_element(voltage.begin(), voltage.end()));
    p.ymax = std::max(0.0f, *std::max_element(value.begin(), value.end()));
    p.ymin = std::min(0.0f, *std::min_element(value.begin(), value.end()));
    p.xmax = p.xmax > 1 ? p.xmax : 1;
    p.ymax = p.ymax > 1 ? p.ymax : 1;
    for (std::size_t i = 0; i < voltage.size(); ++i) {
        const QPointF at(X(p, voltage[i], widthTw), Y(p, value[i], heightTw));
        // The run ends at the first point left of the one before it. Voltages 0, 1, 2, 0, ... keep
        // three points, which drops unused zero pairs at the end.
        if (!p.points.empty() && at.x() < p.points.back().x())
            break;
        p.points.push_back(at);
    }
    return p;
}

CalibrationCurve::CalibrationCurve(QWidget *parent) : QWidget(parent)
{
    setObjectName("picCurva");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void CalibrationCurve::setCurve(bool interpolate, const QString &unit,
                                const std::array<float, 15> &voltage,
                                const std::array<float, 15> &value)
{
    interpolate_ = interpolate;
    unit_ = unit;
    voltage_ = voltage;
    value_ = value;
    replot();
}

void CalibrationCurve::resizeEvent(QResizeEvent *)
{
    replot();
}

void CalibrationCurve::replot()
{
    plot_ = plotCalibration(voltage_, value_, width() * kTwips, height() * kTwips);
    update();
}

void CalibrationCurve::paintEvent(QPaintEvent *)
{
    if (!interpolate_)
        return;
    QPainter painter(this);
    // Everything is drawn in twips. The font is enlarged by the same factor of 15, so text keeps
    // its on-screen size.
    painter.scale(1 / kTwips, 1 / kTwips);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * kTwips);
    painter.setFont(f);
    const double w = width() * kTwips, h = height() * kTwips;
    const QFontMetricsF fm(f);
    painter.setPen(kDarkBlue);
    painter.drawText(QPointF(30, fm.ascent()), unit_);
    painter.setPen(QPen(kLightGrey, 0));
    // Horizontal lines run upward from ymin at ScaleStep(ymax) intervals. They stop just past
    // ymax, with a small tolerance for float rounding, and never exceed kMaxLines.
    const float step = kv::common::ScaleStep(plot_.ymax);
    // Lines at whole steps, computed from their index and capped.
    for (int i = 0; step > 0 && i < kMaxLines; ++i) {
        const double y = plot_.ymin + i * double(step);
        if (y > plot_.ymax + step * 1e-3)
            break;
        const double at = Y(plot_, y, h);
        painter.drawLine(QPointF(600, at), QPointF(w, at));
        painter.drawText(QPointF(30, at + fm.ascent() / 2), kv::common::plainDouble(y));
    }
    // Vertical lines fall every volt when xmax is above 1 and every 0.2 otherwise. Labels are
    // rounded to one decimal, so 3*0.2 shows as 0.6.
    const double s = plot_.xmax > 1 ? 1 : 0.2;
    for (int i = 0; i < kMaxLines; ++i) {
        const double x = i * s;
        if (x > plot_.xmax + s * 1e-3)
            break;
        const double at = X(plot_, x, w);
        painter.drawLine(QPointF(at, 0), QPointF(at, h));
        painter.drawText(QPointF(at + 30, h - 40),
                         kv::common::plainDouble(std::round(x * 10) / 10));
    }
    // The points are joined in order with a one-pixel pen, and each is marked by a disc of radius
    // 2.5 pixels.
    painter.setPen(QPen(kDarkBlue, kTwips));
    painter.setBrush(kDarkBlue);
    for (std::size_t i = 0; i < plot_.points.size(); ++i) {
        if (i > 0)
            painter.drawLine(plot_.points[i - 1], plot_.points[i]);
        painter.drawEllipse(plot_.points[i], 2.5 * kTwips, 2.5 * kTwips);
    }
}

} // namespace kv::channels
