/*
 * Draws the OBD link's state as a circle, coloured by state, and a green tick for a polled PID.
 * Both are drawn on transparent square pixmaps.
 */
#include "OBDPictures.h"

#include "mainapp/devicelink/OBDBridge.h"

#include <QPainter>

namespace kv::auxsources
{

namespace
{
constexpr int kSize = 16;
} // namespace

QPixmap ObdStatePicture(std::int16_t state, int size)
{
    // Any state of 0 or below is grey, the ready state is green, and every other state is amber.
    const QColor fill = state <= 0                           ? QColor(0x80, 0x80, 0x80)
                        : state == kv::devicelink::kObdReady ? QColor(0x20, 0xA0, 0x20)
                                                             : QColor(0xE0, 0xA0, 0x00);
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill);
    // The circle is inset by 1.5 px on each side, so the 1 px outline stays inside the pixmap.
    p.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    return picture;
}

QPixmap ObdTickPicture()
{
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x10, 0x70, 0x10), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    return picture;
}

} // namespace kv::auxsources
