/*
 * Draws the road simulation's charts into images. A shared frame routine paints the white ground,
 * the grey rpm lines labelled below and the grey value lines labelled by a callback each chart
 * supplies, then returns a Frame that maps rpm and value to pixels. PlotRoadLoad also fills the
 * road table and its largest torque, which are the inputs PlotValveCurves takes. PlotPreview works
 * out the road torque and the valve opening itself.
 */
#include "RoadCharts.h"

#include "mainapp/common/NumberText.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/Units.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kv::controllerwin
{
namespace
{

using kv::common::FormatNum;

constexpr int kMaxRpm = 5500;
constexpr int kRpmLine = 500;
constexpr int kMaxValueLines = 20;
const QColor kGrey(192, 192, 192);
const QColor kDarkBlue(0, 0, 128);
const QColor kDarkRed(128, 0, 0);

// The plotting area and its scales: x in rpm, y from 0 to `top`.
struct Frame {
    QRect area;
    // drawFrame keeps this positive, so at() never divides by zero.
    double top = 1;

    QPointF at(double rpm, double y) const
    {
        // rpm 0 to kMaxRpm spans the area's width and y 0 to top spans its height upward; e.g. rpm
        // 2750 falls halfway across.
        return {area.left() + rpm / kMaxRpm * area.width(),
                area.bottom() - y / top * area.height()};
    }
};

// White ground, grey rpm lines labelled below, grey value lines labelled on
// the left by `label`.
Frame drawFrame(QPainter &p, QSize size, double top, bool speeds, float diameter, int left,
                const std::function<void(QPainter &, const QRectF &, double)> &label)
{
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    // An axis top that is not a positive number shows 0 to 1.
    if (!(top > 0 && std::isfinite(top)))
        top = 1;
    const int bottom = kv::common::toPixels(700);
    // The area leaves `left` pixels for the value labels, 16 on the right, 8 on top and the
    // converted 700 at the bottom, where the rows of rpm labels go.
    Frame f{QRect(left, 8, size.width() - left - 16, size.height() - 8 - bottom), top};
    p.setPen(kGrey);
    // Value lines at whole steps up to the top, from their index; a step
    // too fine for the axis is coarsened to at most kMaxValueLines.
    double step = kv::common::ScaleStep(0.9 * top);
    const double steps = std::floor(top / step);
    // Example: 45 whole steps exceed 20, so the step grows threefold (ceil 45/20) and 15 steps
    // remain.
    if (steps > kMaxValueLines)
        step *= std::ceil(steps / kMaxValueLines);
    const int count = static_cast<int>(std::min<double>(std::floor(top / step), kMaxValueLines));
    // i runs to count inclusive, so the 0 line is drawn too: count + 1 lines in all.
    for (int i = 0; i <= count; ++i) {
        const double y = i * step;
        const QPointF a = f.at(0, y);
        p.setPen(kGrey);
        p.drawLine(a, f.at(kMaxRpm, y));
        label(p, QRectF(0, a.y() - 7, left - 4, 14), y);
    }
    const QStringList captions = speeds ? QStringList{QStringLiteral("rpm"), QStringLiteral("m/s"),
                                                      QStringLiteral("km/h")}
                                        : QStringList{QStringLiteral("rpm")};
    // Twelve lines, 0 to 5500 rpm every 500. With speeds, each also shows m/s and km/h; e.g. 1000
    // rpm on a 200 mm roller shows 10.5 and 38.
    for (int rpm = 0; rpm <= kMaxRpm; rpm += kRpmLine) {
        const QPointF a = f.at(rpm, 0);
        p.setPen(kGrey);
        p.drawLine(a, f.at(rpm, top));
        p.setPen(Qt::black);
        const double v = RollerSpeed(static_cast<std::int16_t>(rpm), diameter);
        const QStringList texts =
            speeds ? QStringList{QString::number(rpm), FormatNum(v, 1), FormatNum(v * 3.6, 0)}
                   : QStringList{QString::number(rpm)};
        for (int i = 0; i < texts.size(); ++i)
            p.drawText(QRectF(a.x() - 30, a.y() + 2 + i * 13, 60, 13), Qt::AlignCenter, texts[i]);
    }
    // The captions end clear of the first line's centred labels.
    for (int i = 0; i < captions.size(); ++i)
        p.drawText(QRectF(0, f.area.bottom() + 2 + i * 13, left - 14, 13),
                   Qt::AlignRight | Qt::AlignVCenter, captions[i]);
    return f;
}

// Filled dot of radius 3; the brush is reset afterward so later shapes are not filled.
void thickDot(QPainter &p, const QPointF &at, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at, 3, 3);
    p.setBrush(Qt::NoBrush);
}

// A 1.5-pixel line through the points, optionally with a dot on each.
void polyline(QPainter &p, const QList<QPointF> &points, const QColor &colour, bool dots)
{
    p.setPen(QPen(colour, 1.5));
    p.drawPolyline(points.data(), static_cast<int>(points.size()));
    if (dots)
        for (const QPointF &pt : points)
            thickDot(p, pt, colour);
}

// rev/s × 2π × torque / 1000; e.g. 3000 rpm at 100 N·m gives about 31.4 kW.
double powerKw(double rpm, double torque)
{
    return rpm / 60 * 2 * 3.1415 * torque / 1000;
}

} // namespace

QImage PlotRoadLoad(QSize size, const RoadModel &model, RoadTableT &table, float &maxTorque)
{
    // Both start at 1, so the axis top and the power scaling never divide by zero, even when every
    // torque is 0 or negative.
    double maxPower = 1;
    maxTorque = 1;
    // Refused coefficients leave the table at 0 and draw no curves.
    const bool fits = RoadModelFits(model);
    // Entries 0 to 11, at 0 to 5632 rpm in 512 rpm steps; the table's later entries are left as
    // they were.
    for (int i = 0; i <= 11; ++i) {
        const float tq =
            fits ? RoadTorque(model, static_cast<std::int16_t>(i * kRoadStepRpm)) : 0.0f;
        table[static_cast<std::size_t>(i)] = tq;
        maxTorque = std::max(maxTorque, tq);
        maxPower = std::max(maxPower, powerKw(i * kRoadStepRpm, tq));
    }
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    // The largest torque sits at 85 % of the axis height.
    const double top = maxTorque / 0.85;
    const double radius = model.diameter / 2000.0;
    const Frame f = drawFrame(p, size, top, true, model.diameter, 132,
                              [&](QPainter &q, const QRectF &r, double y) {
                                  const QRectF third(r.x(), r.y(), r.width() / 3 - 2, r.height());
                                  q.setPen(Qt::black);
                                  q.drawText(third, Qt::AlignRight | Qt::AlignVCenter,
                                             FormatNum(radius > 0 ? y / radius : 0, 0));
                                  q.drawText(third.translated(third.width(), 0),
                                             Qt::AlignRight | Qt::AlignVCenter, FormatNum(y, 1));
                                  q.setPen(Qt::red);
                                  q.drawText(third.translated(2 * third.width(), 0),
                                             Qt::AlignRight | Qt::AlignVCenter,
                                             FormatNum(y / top * maxPower / 0.85, 1));
                              });
    p.setPen(Qt::black);
    const QStringList heads{QStringLiteral("N"), QStringLiteral("N*m"), QStringLiteral("KW")};
    for (int i = 0; i < 3; ++i)
        p.drawText(QRectF(i * 42, -2, 40, 12), Qt::AlignRight | Qt::AlignVCenter, heads[i]);
    if (!fits)
        return image;
    QList<QPointF> torque, power;
    // Eleven points, 0 to 5120 rpm. Power is rescaled so maxPower reaches the height of maxTorque
    // and shares the torque axis.
    for (int i = 0; i * kRoadStepRpm <= 5120; ++i) {
        const double rpm = i * kRoadStepRpm;
        const double tq = table[static_cast<std::size_t>(i)];
        torque << f.at(rpm, tq);
        power << f.at(rpm, powerKw(rpm, tq) / maxPower * maxTorque);
    }
    polyline(p, torque, kDarkBlue, true);
    polyline(p, power, Qt::red, true);
    return image;
}

QImage PlotValveCurves(QSize size, const ValveTable &valves, const RoadTableT &table,
                       float maxTorque, float diameter)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    // The largest road torque sits at 90 % of the axis height; valve curves above the top are cut
    // off by the clip below.
    const double top = maxTorque / 0.9;
    const Frame f = drawFrame(p, size, top, true, diameter, 60,
                              [](QPainter &q, const QRectF &r, double y) {
                                  q.setPen(Qt::black);
                                  q.drawText(r, Qt::AlignRight | Qt::AlignVCenter,
                                             FormatNum(y, 0));
                              });
    // The clip reaches 4 pixels past the area, so dots on its edges stay whole.
    p.setClipRect(f.area.adjusted(-4, -4, 4, 4));
    // Each of the 20 valve rows, sampled every 100 rpm from 0 to 5500.
    for (int row = 0; row < kValveRows; ++row) {
        QList<QPointF> curve;
        for (int rpm = 0; rpm <= kMaxRpm; rpm += 100)
            curve << f.at(rpm, ValveTorque(valves, row, static_cast<float>(rpm)));
        polyline(p, curve, kDarkBlue, false);
    }
    QList<QPointF> road;
    // Road table entries 0 to 10 (0 to 5120 rpm), drawn over the valve curves.
    for (int i = 0; i <= 10; ++i)
        road << f.at(i * kRoadStepRpm, table[static_cast<std::size_t>(i)]);
    polyline(p, road, kDarkRed, true);
    return image;
}

QImage PlotPreview(QSize size, const ValveTable &valves, const RoadModel &model)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    // 100 % lands at 97 % of the axis height.
    const double top = 100 / 0.97;
    const Frame f = drawFrame(p, size, top, false, model.diameter, 60,
                              [](QPainter &q, const QRectF &r, double y) {
                                  q.setPen(Qt::black);
                                  q.drawText(r, Qt::AlignRight | Qt::AlignVCenter,
                                             FormatNum(y, 0) + QLatin1Char('%'));
                              });
    QList<QPointF> curve;
    // Every 128 rpm from 0 to 5376: the opening the valve table needs for the model's road torque
    // at that speed.
    for (int rpm = 0; rpm <= kMaxRpm; rpm += 128) {
        const float tq = RoadTorque(model, static_cast<std::int16_t>(rpm));
        curve << f.at(rpm, ValvePercent(valves, static_cast<float>(rpm), tq));
    }
    p.setPen(QPen(Qt::black, 1.5));
    p.drawPolyline(curve.data(), static_cast<int>(curve.size()));
    for (const QPointF &pt : curve)
        thickDot(p, pt, kDarkBlue);
    return image;
}

} // namespace kv::controllerwin
