// Solid polylines on a raster image drawn in vertical strips on several
// threads, with the pixels drawing them one after another gives: each strip
// draws, in order, the segments that reach its columns, clipped to them,
// through a view of the image wide enough to hold those segments whole.
#pragma once

#include <QPen>
#include <QPolygon>

#include <vector>

class QPainter;

namespace kv::chart
{

struct StripLine {
    QPen pen;
    QPolygon points;
    bool xGrows = true; // x never falls from one point to the next
};

// Whether lines on this painter can be drawn in strips: a 32-bit image
// without clipping, moved by whole pixels at most, drawn over opaquely.
bool LineStripsApply(const QPainter &painter);

// Draws the lines in order on the painter: in strips where that applies,
// the lines are many enough to share out and each one's x only grows.
void DrawLines(QPainter &painter, const std::vector<StripLine> &lines);

} // namespace kv::chart
