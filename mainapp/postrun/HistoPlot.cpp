/*
 * Draws the ratio histogram with QPainter. Positions are worked out in twips, and at() turns them
 * into pixels. HistoRangeOf finds the span of whole ratio units that holds the filled bins, and
 * the height of the bin at ratio `histo`. HistoX maps a ratio to x across that span. DrawHisto
 * uses both to draw the axis, ticks with labels that do not overlap, the title, one bar per filled
 * bin, and a blue box and line at `histo`.
 */
#include "HistoPlot.h"

#include "mainapp/common/NumberText.h"
#include "mainapp/common/Twips.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv::postrun
{

namespace
{

using kv::common::toInteger;
using kv::common::toLong;

// Only bins up to this one are scanned for the range.
constexpr int kLastBin = 2500;
// Twips: the room under the axis, the tick length, the peak box.
constexpr int kBelowAxis = 500, kTick = 200, kBoxWidth = 400, kBoxHeight = 200;
// The x in twips where the lowest ratio unit of the range is drawn.
constexpr int kLeft = 100;
// Pixels between a text and the picture's edge.
constexpr int kPadPixels = 2;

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
    // The peak is the count of the bin at `histo`, not the largest bin: histo 1.23 reads bin 123.
    r.peak = toLong(bins(toInteger(double(histo) * 100)));
    for (int b = 0; b <= kLastBin; ++b) {
        if (bins(b) > 0) {
            if (b < lo)
                lo = b;
            if (b > hi)
                hi = b;
        }
    }
    // Integer division takes the unit below the first filled bin: bin 123 gives lo 1.
    r.lo = static_cast<std::int16_t>(lo / 100);
    r.hi = toInteger(hi / 100.0 + 1);
    return r;
}

std::int32_t HistoX(HistoRange range, std::int32_t width, double v)
{
    // A span of zero units is taken as one, so the scale never divides by zero.
    const int hi = range.hi == range.lo ? range.lo + 1 : range.hi;
    // Example: width 6000 twips with lo 1 and hi 5 gives xs = 5500 / 4 = 1375, so ratio 2 lands at
    // 1375 + 100 = 1475.
    const double xs = double(width - kBelowAxis) / (hi - range.lo);
    return toLong(xs * (v - range.lo) + kLeft);
}

void DrawHisto(QPainter &p, QSize size, HistoRange range, const HistoBins &bins, float histo,
               const QString &title)
{
    // A peak of 0 also keeps the bar scale below from dividing by zero.
    if (range.peak == 0)
        return;
    if (range.hi == range.lo)
        range.hi = static_cast<std::int16_t>(range.lo + 1);
    const int width = kv::common::toTwips(size.width());
    const int height = kv::common::toTwips(size.height());
    const auto x = [&](double v) { return HistoX(range, width, v); };
    QPen pen(Qt::black, 1);
    p.setPen(pen);
    // The axis sits 500 twips above the bottom; ticks and labels use the room below it.
    const std::int32_t base = height - kBelowAxis;
    line(p, 0, base, width, base);
    // Every tick; a label only where it does not overlap the one before.
    // A label that would run past the picture ends inside it.
    const QFontMetrics metrics(p.font());
    const double end = size.width() - kPadPixels;
    double freeFrom = 0;
    for (int v = range.lo; v <= range.hi; ++v) {
        line(p, x(v), base, x(v), base + kTick);
        const QString label = kv::common::FormatNum(v, 2);
        const double width = metrics.boundingRect(label).right() + 1;
        // Pulls a label left so it ends at the padded right edge instead of running past it.
        const double left = std::min(double(x(v)) / kv::common::kTwipsPerPixel, end - width);
        // The tick is already drawn; only the overlapping label is dropped.
        if (left < freeFrom)
            continue;
        print(p, left * kv::common::kTwipsPerPixel, base + kTick, label);
        // The next label must start at least one blank width after this one.
        freeFrom = left + width + metrics.horizontalAdvance(u' ');
    }
    if (!title.isEmpty()) {
        // The title is right-aligned and drawn one text height plus padding above the axis.
        const double left = end - (metrics.boundingRect(title).right() + 1);
        print(p, left * kv::common::kTwipsPerPixel,
              base - kv::common::toTwips(metrics.height() + kPadPixels), title);
    }
    pen.setWidth(2);
    p.setPen(pen);
    // Scales bar heights so that a bin equal to the peak reaches the top of the picture.
    const double ys = double(base) / range.peak;
    // Bins are in hundredths, so unit range lo..hi covers bins lo*100 through hi*100.
    for (int k = range.lo * 100; k <= range.hi * 100; ++k) {
        const float value = bins(k);
        if (value > 0)
            line(p, x(k / 100.0), base - ys * value, x(k / 100.0), base);
    }
    const QColor blue(0, 0, 255);
    const std::int32_t px = x(histo);
    // The box holds its value's text.
    const QString peak = kv::common::FormatNum(histo, 2);
    // The box is at least 400 by 200 twips and grows to fit the peak text.
    const int boxWidth =
        std::max(kBoxWidth, kv::common::toTwips(metrics.horizontalAdvance(peak) + kPadPixels));
    const int boxHeight = std::max(kBoxHeight, kv::common::toTwips(metrics.height()));
    p.fillRect(QRectF(at(px, 0), at(px + boxWidth, boxHeight)), blue);
    p.setPen(Qt::white);
    print(p, px, 0, peak);
    pen.setColor(blue);
    p.setPen(pen);
    // The blue line marks `histo` at the height of its own bin.
    line(p, px, base - ys * bins(toInteger(double(histo) * 100)), px, base);
    pen.setColor(Qt::black);
    p.setPen(pen);
}

} // namespace kv::postrun
