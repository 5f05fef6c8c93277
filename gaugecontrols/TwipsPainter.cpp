/*
 * Turns twips into pixels by dividing by kTwipsPerPixel and draws through one QPainter held on a
 * QImage for the painter's whole life. makeSurface builds the RGB32 image, filled with the back
 * colour. TwipsPainter starts with antialiasing off, a 1-pixel pen of colour 0 and no fill.
 * Positions are in twips while pen widths stay in pixels; penWidth_ keeps the width so frame and
 * panel can change the pen's colour without changing its width, and so dot can size its square.
 * Text methods save and restore the pen, and font metrics are turned back into twips.
 */
#include "TwipsPainter.h"

#include "GaugeHelpers.h"

#include <QFontMetricsF>

#include <numbers>

namespace kv::gauges
{
namespace
{

// 96 dots per inch.
constexpr int kDotsPerMeter = 3780;

QPointF toPixels(double x, double y)
{
    // With 15 twips per pixel, (300, 150) twips becomes (20, 10) pixels; fractions are kept.
    return {x / kTwipsPerPixel, y / kTwipsPerPixel};
}

} // namespace

QImage makeSurface(QSize pixels, std::uint32_t backColor)
{
    // A zero or negative size still gives a 1x1 image, so the painter always has a device to open
    // on.
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // QFontMetricsF built on this image reads its resolution from these values, so text sizes and
    // measures come out at 96 dots per inch.
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    image.fill(toQColor(backColor));
    return image;
}

TwipsPainter::TwipsPainter(QImage &image) : painter_(&image)
{
    // With antialiasing off, lines and fills stay in hard pixels of the exact colours given.
    painter_.setRenderHint(QPainter::Antialiasing, false);
    setPen(0, 1);
    setFill(std::nullopt);
}

void TwipsPainter::setPen(std::uint32_t color, int widthPixels)
{
    penWidth_ = widthPixels;
    // The width stays in pixels whatever the twips scale is; penWidth_ keeps it for frame, panel
    // and dot.
    QPen pen(toQColor(color), widthPixels);
    pen.setCapStyle(Qt::RoundCap);
    painter_.setPen(pen);
}

void TwipsPainter::setFill(std::optional<std::uint32_t> color)
{
    // An empty optional means Qt::NoBrush, so later boxes and circles draw their outline only.
    painter_.setBrush(color ? QBrush(toQColor(*color)) : QBrush(Qt::NoBrush));
}

void TwipsPainter::setFont(const QFont &font)
{
    painter_.setFont(font);
}

void TwipsPainter::line(double x1, double y1, double x2, double y2)
{
    painter_.drawLine(toPixels(x1, y1), toPixels(x2, y2));
}

void TwipsPainter::box(double x1, double y1, double x2, double y2)
{
    // normalized() lets the two corners come in either order.
    painter_.drawRect(QRectF(toPixels(x1, y1), toPixels(x2, y2)).normalized());
}

void TwipsPainter::circle(double cx, double cy, double radius)
{
    const double r = radius / kTwipsPerPixel;
    painter_.drawEllipse(toPixels(cx, cy), r, r);
}

void TwipsPainter::arc(double cx, double cy, double radius, double from, double to)
{
    const double r = radius / kTwipsPerPixel;
    const QPointF c = toPixels(cx, cy);
    // An arc that wraps past zero gets a positive span: from 5 to 1 gives -4 + 2π, about 2.28
    // radians.
    double span = to - from;
    if (span < 0)
        span += 2 * std::numbers::pi;
    // QPainter takes angles in sixteenths of a degree, counter-clockwise from 3 o'clock; π/2
    // becomes 1440. The value is clamped to ±1000000 before the int cast.
    const auto sixteenths = [](double radians) {
        return static_cast<int>(
            roundClamped(radians * 180.0 / std::numbers::pi * 16.0, -1000000, 1000000));
    };
    painter_.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), sixteenths(from),
                     sixteenths(span));
}

void TwipsPainter::dot(double x, double y)
{
    const QPointF p = toPixels(x, y);
    // A pen one pixel wide or thinner draws a single point.
    if (penWidth_ <= 1) {
        painter_.drawPoint(p);
        return;
    }
    const QPen saved = painter_.pen();
    painter_.setPen(Qt::NoPen);
    // A wider pen gives a filled square penWidth_ pixels a side, with its top left corner on the
    // point, in the pen's colour.
    painter_.fillRect(QRectF(p.x(), p.y(), penWidth_, penWidth_), saved.color());
    painter_.setPen(saved);
}

void TwipsPainter::frame(double w, double h, std::uint32_t light, std::uint32_t dark)
{
    // The light edges start 15 twips (one pixel) in and run to w and h. The dark ones stop 15
    // twips short of them. The pen is left dark afterwards.
    setPen(light, penWidth_);
    line(15, 15, w, 15);
    line(15, 15, 15, h);
    setPen(dark, penWidth_);
    line(w - 15, 15, w - 15, h - 15);
    line(15, h - 15, w - 15, h - 15);
}

void TwipsPainter::panel(double x1, double y1, double x2, double y2, std::uint32_t outline,
                         std::uint32_t fill, std::uint32_t edge)
{
    setPen(outline, penWidth_);
    // The fill is cleared again after the box, so later shapes are outlines. The pen is left in
    // `edge`.
    setFill(fill);
    box(x1, y1, x2, y2);
    setFill(std::nullopt);
    setPen(edge, penWidth_);
    line(x1 + 15, y2, x2, y2);
    line(x2, y1 + 15, x2, y2);
}

void TwipsPainter::text(double x, double y, const QString &text, std::uint32_t color)
{
    const QPen saved = painter_.pen();
    painter_.setPen(toQColor(color));
    const QFontMetricsF metrics(painter_.font(), painter_.device());
    // drawText places the baseline at y, so adding the ascent puts the top of the text at (x, y).
    painter_.drawText(toPixels(x, y) + QPointF(0, metrics.ascent()), text);
    painter_.setPen(saved);
}

double TwipsPainter::textWidth(const QString &text) const
{
    // Measured on the image itself, so the result matches what text() draws, in twips.
    return QFontMetricsF(painter_.font(), painter_.device()).horizontalAdvance(text) *
           kTwipsPerPixel;
}

double TwipsPainter::textHeight() const
{
    return QFontMetricsF(painter_.font(), painter_.device()).height() * kTwipsPerPixel;
}

} // namespace kv::gauges
