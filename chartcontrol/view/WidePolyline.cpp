#include "WidePolyline.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv::chart
{

namespace
{

// Segments per run: short enough that a run's outline stays small, long
// enough that the calls stay few on gentle curves.
constexpr int kRun = 16;

// The offset of a segment's edges from its middle line: half the pen's
// width across the segment's direction.
QPointF edgeOffset(QPoint from, QPoint to, qreal halfWidth)
{
    const qreal dx = to.x() - from.x(), dy = to.y() - from.y();
    const qreal length = std::sqrt(dx * dx + dy * dy);
    if (length == 0)
        return {};
    return {-dy / length * halfWidth, dx / length * halfWidth};
}

// The bevel at point `at` between the segments meeting there, as the whole
// stroke has it: both sides' triangles (the inner one lies inside the
// segments anyway). Repeated points are no segments.
void drawJoin(QPainter &painter, const QPolygon &line, int at, qreal halfWidth)
{
    int before = at - 1, after = at + 1;
    while (before > 0 && line[before] == line[at])
        --before;
    while (after < line.size() - 1 && line[after] == line[at])
        ++after;
    const QPointF m = line[at];
    const QPointF a = edgeOffset(line[before], line[at], halfWidth);
    const QPointF b = edgeOffset(line[at], line[after], halfWidth);
    const QPointF outer[3] = {m, m + a, m + b};
    const QPointF inner[3] = {m, m - a, m - b};
    painter.drawPolygon(outer, 3);
    painter.drawPolygon(inner, 3);
}

} // namespace

bool WidePolylineInRuns(const QPainter &painter, const QPen &pen)
{
    const QPaintEngine *engine = painter.paintEngine();
    return pen.widthF() > 1 && pen.style() == Qt::SolidLine && pen.joinStyle() == Qt::BevelJoin &&
           pen.isCosmetic() && !painter.testRenderHint(QPainter::Antialiasing) && engine &&
           engine->type() == QPaintEngine::Raster &&
           painter.transform().type() <= QTransform::TxTranslate;
}

void DrawWidePolyline(QPainter &painter, const QPolygon &line, const QPen &pen)
{
    DrawWidePolylinePart(painter, line, pen, 0, static_cast<int>(line.size()) - 1);
}

void DrawWidePolylinePart(QPainter &painter, const QPolygon &line, const QPen &pen, int first,
                          int last)
{
    const int n = static_cast<int>(line.size());
    if (n <= kRun + 1 || !WidePolylineInRuns(painter, pen)) {
        painter.setPen(pen);
        painter.drawPolyline(line);
        return;
    }
    const qreal halfWidth = pen.widthF() / 2;
    const QBrush brush = painter.brush();
    for (int start = first / kRun * kRun; start + 1 < n && start < last; start += kRun) {
        const int end = std::min(n - 1, start + kRun);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line.constData() + start, end - start + 1);
        if (end < n - 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(pen.color());
            drawJoin(painter, line, end, halfWidth);
        }
    }
    painter.setPen(pen);
    painter.setBrush(brush);
}

} // namespace kv::chart
