#include "LineStrips.h"

#include "ChartThreads.h"
#include "WidePolyline.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace kv::chart
{

namespace
{

// Points below which the threads cost more than they save.
constexpr qsizetype kMinPoints = 4096;
// Strips are taken by whichever thread is free: more strips than threads
// even out strips busier than others.
constexpr int kStripsPerThread = 2;

// The part of a line a strip draws: the segments that may touch columns
// [from, to).
struct Part {
    int first = 0; // points first .. last
    int last = -1;
    int left = 0; // the columns the touching segments span
    int right = 0;
};

// Qt moves the pixels of a line that the device's edge cuts, all along it:
// a view must hold the touching segments whole, so the cuts fall on
// segments that touch no kept column.
Part partOf(const QPolygon &points, int shift, int from, int to)
{
    const auto at = [&](int i) { return points[i].x() + shift; };
    const int n = static_cast<int>(points.size());
    const auto firstFrom = [&](int column) {
        return static_cast<int>(
            std::partition_point(points.begin(), points.end(),
                                 [&](const QPoint &p) { return p.x() + shift < column; }) -
            points.begin());
    };
    const int touchFirst = std::max(firstFrom(from) - 1, 0);  // first touching segment
    const int touchLast = std::min(firstFrom(to) - 1, n - 2); // last touching segment
    if (touchLast < touchFirst)
        return {};
    return {touchFirst, touchLast + 1, at(touchFirst), at(touchLast + 1)};
}

struct Strips {
    const QImage *image;
    uchar *bits;  // the image's, taken once: bits() may detach
    QPoint shift; // the painter's translation
    QPainter::RenderHints hints;
    const std::vector<StripLine> *lines;
    int count;
    int reach; // columns beyond its strip a segment's pixels may fall

    void draw(int s) const
    {
        const int width = image->width();
        const int x0 = width * s / count;
        const int x1 = width * (s + 1) / count;
        std::vector<Part> parts;
        parts.reserve(lines->size());
        int v0 = x0;
        int v1 = x1;
        for (const StripLine &line : *lines) {
            const Part &part =
                parts.emplace_back(partOf(line.points, shift.x(), x0 - reach, x1 + reach));
            if (part.last > part.first) {
                v0 = std::min(v0, part.left - reach);
                v1 = std::max(v1, part.right + reach + 1);
            }
        }
        v0 = std::max(v0, 0);
        v1 = std::min(v1, width);
        QImage view(bits + qsizetype{v0} * 4, v1 - v0, image->height(), image->bytesPerLine(),
                    image->format());
        QPainter p(&view);
        p.setRenderHints(hints);
        p.setClipRect(QRect(x0 - v0, 0, x1 - x0, image->height()));
        p.translate(shift.x() - v0, shift.y());
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const StripLine &line = (*lines)[i];
            const Part &part = parts[i];
            if (part.last <= part.first)
                continue;
            if (line.pen.widthF() > 1) { // its runs and joins as the whole line has them
                DrawWidePolylinePart(p, line.points, line.pen, part.first, part.last);
            } else {
                p.setPen(line.pen);
                p.drawPolyline(line.points.constData() + part.first, part.last - part.first + 1);
            }
        }
    }
};

} // namespace

bool LineStripsApply(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    if (!device || device->devType() != QInternal::Image || painter.hasClipping() ||
        painter.opacity() != 1 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.deviceTransform().type() > QTransform::TxTranslate)
        return false;
    const QImage &image = *static_cast<const QImage *>(device);
    const QTransform &moved = painter.deviceTransform();
    return image.depth() == 32 && image.devicePixelRatio() == 1 &&
           moved.dx() == qRound(moved.dx()) && moved.dy() == qRound(moved.dy());
}

void DrawLines(QPainter &painter, const std::vector<StripLine> &lines)
{
    qsizetype points = 0;
    int widest = 0;
    bool xGrows = true;
    for (const StripLine &line : lines) {
        points += line.points.size();
        widest = std::max(widest, line.pen.width());
        xGrows = xGrows && line.xGrows;
    }
    if (points < kMinPoints || ChartThreads() < 2 || !xGrows || !LineStripsApply(painter)) {
        for (const StripLine &line : lines)
            DrawWidePolyline(painter, line.points, line.pen);
        return;
    }
    const QTransform &moved = painter.deviceTransform();
    QImage &image = *static_cast<QImage *>(painter.device());
    const Strips strips{&image,
                        image.bits(),
                        QPoint(qRound(moved.dx()), qRound(moved.dy())),
                        painter.renderHints(),
                        &lines,
                        ChartThreads() * kStripsPerThread,
                        2 + widest};
    RunOnChartThreads(strips.count, [&strips](int s) { strips.draw(s); });
}

} // namespace kv::chart
