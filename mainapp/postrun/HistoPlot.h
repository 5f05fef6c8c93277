// The ratio histogram of a test as a picture: the range of whole ratio
// units that holds its filled bins, and the bars, axis and peak marker.
#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

class QPainter;

namespace kv::postrun
{

// Bin b (0 .. 2999) holds the count of ratio b / 100.
using HistoBins = std::function<float(int bin)>;

struct HistoRange
{
    std::int16_t lo = 0, hi = 0; // first and last whole ratio units drawn
    std::int32_t peak = 0;       // height of the peak bin
};

// Only bins 0 .. 2500 widen the range.
HistoRange HistoRangeOf(const HistoBins &bins, float histo);

// Draws into a picture of `size` pixels (coordinates in twips inside);
// nothing when the peak is 0. `title` names the axis at its right end.
void DrawHisto(QPainter &painter, QSize size, HistoRange range, const HistoBins &bins,
               float histo, const QString &title = {});

// The x in twips of ratio `v` on a picture `width` twips wide.
std::int32_t HistoX(HistoRange range, std::int32_t width, double v);

} // namespace kv::postrun
