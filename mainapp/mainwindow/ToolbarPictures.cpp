#include "ToolbarPictures.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include <functional>

namespace kv::mainwindow
{

namespace
{

// A picture drawn on a 16 x 16 grid, scaled to `side` pixels.
QIcon drawn(int side, const std::function<void(QPainter &, const QColor &)> &draw)
{
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 16.0, side / 16.0);
    draw(p, QApplication::palette().color(QPalette::WindowText));
    p.end();
    return QIcon(picture);
}

} // namespace

QIcon ScissorsIcon(int side)
{
    return drawn(side, [](QPainter &p, const QColor &ink) {
        p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Blades crossing at the pivot, then the two finger rings.
        p.drawLine(QPointF(4.5, 1.5), QPointF(10.5, 10.0));
        p.drawLine(QPointF(11.5, 1.5), QPointF(5.5, 10.0));
        p.drawEllipse(QPointF(4.0, 12.5), 2.3, 2.3);
        p.drawEllipse(QPointF(12.0, 12.5), 2.3, 2.3);
        p.setBrush(ink);
        p.drawEllipse(QPointF(8.0, 5.8), 0.9, 0.9);
    });
}

QIcon PrinterIcon(int side)
{
    return drawn(side, [](QPainter &p, const QColor &ink) {
        p.setPen(QPen(ink, 1.2));
        // The sheet going in at the top, the body, the printed sheet below.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(190, 190, 190));
        p.drawRoundedRect(QRectF(1.5, 6.0, 13, 6), 1.2, 1.2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.0, 7, 4.5));
        p.drawLine(QPointF(6.0, 12.0), QPointF(10.0, 12.0));
        p.setBrush(QColor(0, 160, 0));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12.5, 8.0), 0.8, 0.8);
    });
}

} // namespace kv::mainwindow
