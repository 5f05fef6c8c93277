/*
 * Keeps the image of a strip chart. Callers clear it, scroll it one column left and draw vertical
 * strokes and single dots into it, writing straight into 32-bit pixel rows. Each change repaints
 * only the rectangle it touched.
 */
#include "StripPicture.h"

#include "GaugeHelpers.h"
#include "TwipsPainter.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace kv::gauges
{

StripPicture::StripPicture(QWidget *parent, std::uint32_t backColor)
    : QWidget(parent), backColor_(backColor)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StripPicture::clear()
{
    // Rebuilt at the widget's current size, so clear also follows resizes.
    image_ = makeSurface(size(), backColor_);
    update();
}

void StripPicture::scrollLeft(int left, int lastRow)
{
    // Example: width 100 and left 9 give from 10, so columns 10..99 move to 9..98 and column 99
    // keeps its old pixels; a left below 0 acts as 0.
    const int from = std::max(left + 1, 1);
    const int count = image_.width() - from;
    if (count <= 0)
        return;
    // Only rows 0..lastRow scroll; the rows below stay.
    const int rows = std::min(lastRow + 1, image_.height());
    for (int y = 0; y < rows; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image_.scanLine(y));
        std::memmove(row + from - 1, row + from, static_cast<std::size_t>(count) * sizeof(QRgb));
    }
    update(QRect(from - 1, 0, count + 1, rows));
}

void StripPicture::stroke(int x, int from, int to, std::uint32_t color)
{
    if (x < 0 || x >= image_.width() || from == to)
        return;
    const QRgb rgb = toQColor(color).rgb();
    // Paints from up to but not including to; e.g. from 5 to 2 gives rows 3..5 after the swap,
    // clipped to the image.
    const int step = to > from ? 1 : -1;
    int first = from;
    int last = to - step;
    if (first > last)
        std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, image_.height() - 1);
    for (int y = first; y <= last; ++y)
        reinterpret_cast<QRgb *>(image_.scanLine(y))[x] = rgb;
    if (first <= last)
        update(QRect(x, first, 1, last - first + 1));
}

void StripPicture::setDot(int x, int y, std::uint32_t color)
{
    if (!image_.rect().contains(x, y))
        return;
    reinterpret_cast<QRgb *>(image_.scanLine(y))[x] = toQColor(color).rgb();
    update(QRect(x, y, 1, 1));
}

void StripPicture::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
}

} // namespace kv::gauges
