// Wide solid polylines on raster surfaces, drawn with the pixels QPainter's
// own stroke gives but in short runs: Qt strokes a polyline as one outline,
// and filling it visits every segment on every scanline it spans, which is
// slow for curves that swing from column to column.
#pragma once

#include <QPen>
#include <QPolygon>

class QPainter;

namespace kv::chart
{

// Whether DrawWidePolyline takes the run by run path for this pen on this
// painter (a solid, bevel-joined pen over one pixel wide, no antialiasing,
// a raster device, no scaling); otherwise it draws the polyline whole.
bool WidePolylineInRuns(const QPainter &painter, const QPen &pen);

void DrawWidePolyline(QPainter &painter, const QPolygon &line, const QPen &pen);

// Draws only the runs that hold points first .. last of the line, with the
// pixels those runs have in the whole line.
void DrawWidePolylinePart(QPainter &painter, const QPolygon &line, const QPen &pen, int first,
                          int last);

} // namespace kv::chart
