/*
 * Keeps an RGB32 image the size of the widget, which the owner draws into. paintEvent copies only
 * the asked rectangle, and shiftLeft moves pixels in place and scrolls the widget to match.
 */
#include "TracePicture.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

namespace kv::devicelink
{

TracePicture::TracePicture(QWidget *parent, QColor background)
    : QWidget(parent), background_(background)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    clear(background);
}

void TracePicture::clear(QColor colour)
{
    // At least 1×1, so a widget that is not yet sized still gets a usable image.
    image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.fill(colour);
    update();
}

void TracePicture::shiftLeft(int from, int by, QColor fill)
{
    const int w = image_.width();
    // At least one column must move: with width 100, from 10 and by 90, nothing happens.
    if (from < 0 || by <= 0 || from + by >= w)
        return;
    const std::size_t bytes = std::size_t(w - from - by) * sizeof(QRgb);
    const QRgb pixel = fill.rgb();
    for (int y = 0; y < image_.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image_.scanLine(y));
        std::memmove(row + from, row + from + by, bytes);
        std::fill(row + w - by, row + w, pixel);
    }
    // What is on screen moves with the image; only the freed strip is painted.
    scroll(-by, 0, QRect(from, 0, w - from, image_.height()));
}

void TracePicture::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect r = event->rect();
    // The background covers any part of the widget that the image, sized at the last clear(), does
    // not reach.
    p.fillRect(r, background_);
    p.drawImage(r.topLeft(), image_, r);
}

void TracePicture::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit pressed(event->button(), at.x(), at.y());
}

} // namespace kv::devicelink
