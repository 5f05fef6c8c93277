#include "HistoPlot.h"

#include "mainapp/common/NumberText.h"
#include "mainapp/common/Twips.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace kv::postrun
{

namespace
{

using kv::common::toInteger;
using kv::common::toLong;

constexpr int kLastBin = 2500;
// Twips: the room under the axis, the tick length, the peak box.
constexpr int kBelowAxis = 500, kTick = 200, kBoxWidth = 400, kBoxHeight = 200;
constexpr int kLeft = 100;

QPointF at(double xTwips, double yTwips)
{
    return {xTwips / kv::common::kTwipsPerPixel, yTwips / kv::common::kTwipsPerPixel};
}

void line(QPainter &p, double x1, double y1, double x2, double y2)
{
    p.drawLine(at(x1, y1), at(x2, y2));
}

// Text with its top-left corner at the point.
void print(QPainter &p, double x, double y, const QString &text)
{
    p.drawText(at(x, y) + QPointF(0, QFontMetrics(p.font()).ascent()), text);
}

} // namespace

HistoRange HistoRangeOf(const HistoBins &bins, float histo)
{
    int lo = kLastBin, hi = 0;
    HistoRange r;
    r.peak = toLong(bins(toInteger(double(histo) * 100)));
    for (int b = 0; b <= kLastBin; ++b) {
        if (bins(b) > 0) {
            if (b < lo)
                lo = b;
            if (b > hi)
                hi = b;
        }
    }
    r.lo = static_cast<std::int16_t>(lo / 100);
    r.hi = toInteger(hi / 100.0 + 1);
    return r;
}

std::int32_t HistoX(HistoRange range, std::int32_t width, double v)
{
    const int hi = range.hi == range.lo ? range.lo + 1 : range.hi;
    const double xs = double(width - kBelowAxis) / (hi - range.lo);
    return toLong(xs * (v - range.lo) + kLeft);
}

void DrawHisto(QPainter &p, QSize size, HistoRange range, const HistoBins &bins, float histo)
{
    if (range.peak == 0)
        return;
    if (range.hi == range.lo)
        range.hi = static_cast<std::int16_t>(range.lo + 1);
    const int width = kv::common::toTwips(size.width());
    const int height = kv::common::toTwips(size.height());
    const auto x = [&](double v) { return HistoX(range, width, v); };
    QPen pen(Qt::black, 1);
    p.setPen(pen);
    const std::int32_t base = height - kBelowAxis;
    line(p, 0, base, width, base);
    // Every tick; a label only where it neither overlaps the one before nor
    // runs past the picture.
    const QFontMetrics metrics(p.font());
    double freeFrom = 0;
    for (int v = range.lo; v <= range.hi; ++v) {
        line(p, x(v), base, x(v), base + kTick);
        const QString label = kv::common::FormatNum(v, 2);
        const double left = x(v) / kv::common::kTwipsPerPixel;
        const double right = left + metrics.horizontalAdvance(label);
        if (left < freeFrom || right > size.width())
            continue;
        print(p, x(v), base + kTick, label);
        freeFrom = right + metrics.horizontalAdvance(u' ');
    }
    pen.setWidth(2);
    p.setPen(pen);
    const double ys = double(base) / range.peak;
    for (int k = range.lo * 100; k <= range.hi * 100; ++k) {
        const float value = bins(k);
        if (value > 0)
            line(p, x(k / 100.0), base - ys * value, x(k / 100.0), base);
    }
    const QColor blue(0, 0, 255);
    const std::int32_t px = x(histo);
    p.fillRect(QRectF(at(px, 0), at(px + kBoxWidth, kBoxHeight)), blue);
    p.setPen(Qt::white);
    print(p, px, 0, kv::common::FormatNum(histo, 2));
    pen.setColor(blue);
    p.setPen(pen);
    line(p, px, base - ys * bins(toInteger(double(histo) * 100)), px, base);
    pen.setColor(Qt::black);
    p.setPen(pen);
}

} // namespace kv::postrun
