#include "CurveTrace.h"

#include "chartcontrol/model/ChannelRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv::chart
{

namespace
{

// The samples of one curve as the drawing sees them.
class CurveSamples
{
public:
    explicit CurveSamples(const CurveTrace &t) : t_(t), byRows_(t.clock.byRows()) {}

    float filtered(std::int64_t k) const
    {
        return t_.channel->FilteredAt(static_cast<std::int32_t>(k + t_.shift));
    }
    float x(std::int32_t k) const
    {
        if (t_.timeMode)
            return static_cast<float>(k - t_.clock.precount) / t_.clock.freq + t_.timeOffset;
        return (byRows_ ? xAtRow(k) : xBetweenRows(k)) * t_.xRatio;
    }
    float y(float v) const { return (v + t_.offset) * t_.factor; }
    // The value of sample k > begin after the glitch filter: an isolated
    // zero between two non-zero samples is their mean.
    float value(std::int32_t k) const
    {
        const float f = filtered(k);
        if (k == t_.begin || !t_.glitchFilter || k >= t_.count - 3 || f != 0)
            return f;
        const float before = filtered(k - 1);
        const float after = filtered(k + 1);
        return before != 0 && after != 0 ? (before + after) * 0.5f : f;
    }
    int px(std::int32_t k) const { return t_.axisX->ToPixel(x(k)); }
    int py(float y) const { return t_.axisY->ToPixel(y - t_.lowb); }

private:
    float xAtRow(std::int32_t row) const
    {
        return t_.filteredX ? t_.xSource->FilteredAt(row) : t_.xSource->RawAt(row);
    }
    // A sample of the channel's own rate takes X where its time falls
    // between two rows. Kept apart, so that the time axis's arithmetic
    // stays inline where drawing searches its columns.
    [[gnu::noinline]] float xBetweenRows(std::int32_t k) const
    {
        const double row = t_.clock.rowOf(k);
        const auto before = static_cast<std::int32_t>(std::floor(row));
        const float x0 = xAtRow(before);
        const float part = static_cast<float>(row - before);
        if (part == 0 || before + 1 >= t_.xSource->count())
            return x0;
        return x0 + (xAtRow(before + 1) - x0) * part;
    }

    const CurveTrace &t_;
    const bool byRows_;
};

// The first point of a segment is a move, the others lines.
void plot(TracePoints &points, bool newSegment, int px, int py)
{
    points.push_back({px, py, newSegment});
}

// X grows with the sample index, so the pixel column does too: the next
// drawn sample is found by its column.
bool columnsGrow(const CurveTrace &t)
{
    return t.timeMode && t.minStep > 0 && t.left >= t.minStep && t.clock.freq > 0 &&
           t.axisX->factor > 0 && std::isfinite(t.timeOffset) && std::isfinite(t.offset) &&
           std::isfinite(t.factor) && t.factor != 0;
}

// Where a column falls by the axis's arithmetic, as a straight line in
// the column: only a starting point for the search, so its rounding does
// not matter.
class ColumnGuess
{
public:
    explicit ColumnGuess(const CurveTrace &t)
    {
        const AxisTransform &a = *t.axisX;
        perColumn_ = t.clock.freq / static_cast<double>(a.factor);
        atZero_ =
            (a.minValue - a.origin / static_cast<double>(a.factor) - t.timeOffset) * t.clock.freq +
            t.clock.precount;
    }
    std::int64_t operator()(int need) const
    {
        const double k = need * perColumn_ + atZero_;
        return std::isfinite(k) ? static_cast<std::int64_t>(std::clamp(k, -1e18, 1e18)) : 0;
    }

private:
    double perColumn_ = 0;
    double atZero_ = 0;
};

// First sample in [k, end) whose column is at least `need`; end for none.
// Gallops from a guess, then halves the bracket.
std::int32_t firstFrom(const ColumnGuess &guess, const CurveSamples &s, std::int32_t k,
                       std::int32_t end, int need)
{
    const auto px = [&s](std::int64_t i) { return s.px(static_cast<std::int32_t>(i)); };
    const std::int64_t h = std::clamp<std::int64_t>(guess(need), k, std::int64_t{end} - 1);
    std::int64_t below = h; // column below need, or k - 1
    std::int64_t above = h; // column at least need, or end
    if (px(h) >= need) {
        for (std::int64_t step = 1; (below = h - step) >= k && px(below) >= need; step *= 2)
            above = below;
        below = std::max<std::int64_t>(below, std::int64_t{k} - 1);
    } else {
        for (std::int64_t step = 1; (above = h + step) < end && px(above) < need; step *= 2)
            below = above;
        above = std::min<std::int64_t>(above, end);
    }
    while (above - below > 1) {
        const std::int64_t mid = below + (above - below) / 2;
        if (px(mid) >= need)
            above = mid;
        else
            below = mid;
    }
    return static_cast<std::int32_t>(above);
}

// Whether a sample in [from, to) has no value (NaN). With finite offset
// and non-zero factor only a non-finite sample or its neighbours (through
// the glitch filter) can give one.
bool gapBetween(const CurveTrace &t, const CurveSamples &s, std::int32_t from, std::int32_t to)
{
    const std::vector<std::int32_t> &bad = t.channel->nonFiniteFiltered();
    const std::int64_t lo = std::int64_t{from} + t.shift - 1;
    const std::int64_t hi = std::int64_t{to} + t.shift;
    for (auto it = std::lower_bound(bad.begin(), bad.end(), lo); it != bad.end() && *it <= hi;
         ++it) {
        const std::int64_t k0 = std::int64_t{*it} - t.shift;
        for (std::int64_t k = std::max<std::int64_t>(k0 - 1, from);
             k <= std::min<std::int64_t>(k0 + 1, std::int64_t{to} - 1); ++k)
            if (std::isnan(s.y(s.value(static_cast<std::int32_t>(k)))))
                return true;
    }
    return false;
}

// Drawn samples lie columns apart, each on a cache line of its own: the
// value this many drawn samples ahead is asked for early, by the step of
// the last one.
constexpr std::int64_t kLoadAhead = 8;

void traceByColumn(TracePoints &points, const CurveTrace &t)
{
    const CurveSamples s(t);
    const ColumnGuess guess(t);
    const float *values = t.channel->FilteredArray();
    const std::int64_t held = t.channel->held();
    bool drawn = false;
    bool newSegment = true;
    int lastPx = 0;
    std::int32_t k = t.begin;
    std::int32_t lastJ = t.begin;
    while (k < t.end) {
        const std::int32_t j = firstFrom(guess, s, k, t.end, drawn ? lastPx + t.minStep : t.left);
        if (held > 0)
            __builtin_prefetch(values + std::clamp<std::int64_t>(
                                            j + kLoadAhead * (j - lastJ) + t.shift, 0, held - 1));
        lastJ = j;
        if (!newSegment && gapBetween(t, s, k, j))
            newSegment = true;
        if (j >= t.end)
            return;
        const int px = s.px(j);
        if (px > t.right)
            return; // every later sample lies right of the plot too
        k = j + 1;
        const float y = s.y(s.value(j));
        if (std::isnan(y)) {
            newSegment = true;
            continue;
        }
        plot(points, newSegment, px, s.py(y));
        newSegment = false;
        drawn = true;
        lastPx = px;
    }
}

} // namespace

void traceEverySample(const CurveTrace &t, TracePoints &points)
{
    points.clear();
    const CurveSamples s(t);
    int lastPx = 0;
    bool newSegment = true;
    float v = s.filtered(t.begin);
    for (std::int32_t k = t.begin; k < t.end; ++k) {
        const float y = s.y(v);
        const float x = s.x(k);
        if (std::isnan(x) || std::isnan(y)) {
            newSegment = true; // a gap, not a line across it
        } else {
            const int px = t.axisX->ToPixel(x);
            if (std::abs(px - lastPx) >= t.minStep && px >= t.left && px <= t.right) {
                plot(points, newSegment, px, s.py(y));
                newSegment = false;
                lastPx = px;
            } else if (px > t.right) {
                newSegment = true;
                if (t.endAtRight)
                    break;
            }
        }
        const float next = s.filtered(k + 1);
        if (t.glitchFilter && k + 1 < t.count - 3 && next == 0 && v != 0 && s.filtered(k + 2) != 0)
            v = (v + s.filtered(k + 2)) * 0.5f;
        else
            v = next;
    }
}

void traceCurve(const CurveTrace &t, TracePoints &points)
{
    points.clear();
    if (t.begin >= t.end)
        return;
    if (columnsGrow(t))
        traceByColumn(points, t);
    else
        traceEverySample(t, points);
}

namespace
{

bool inside(const QRect &r, int x, int y)
{
    return x >= r.left() && x <= r.right() + 1 && y >= r.top() && y <= r.bottom() + 1;
}

// Clips the segment a-b to r (Liang-Barsky): false when none of it is
// inside; else t0 <= t1 are its inside part along a-b.
bool clipSegment(const QRect &r, const TracePoint &a, const TracePoint &b, double &t0, double &t1)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {double(a.x - r.left()), double(r.right() + 1 - a.x),
                         double(a.y - r.top()), double(r.bottom() + 1 - a.y)};
    t0 = 0;
    t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 <= t1;
}

} // namespace

void drawPoints(ChartCanvas &canvas, const TracePoints &points, const QRect &plot)
{
    // The pen stands at the last point, unless that point lay outside.
    bool penAtLast = false;
    const TracePoint *last = nullptr;
    for (const TracePoint &p : points) {
        const bool in = inside(plot, p.x, p.y);
        if (p.move || !last) {
            if (in)
                canvas.moveTo(p.x, p.y);
            penAtLast = in;
        } else if (in && penAtLast) {
            canvas.lineTo(p.x, p.y);
        } else {
            double t0, t1;
            if (clipSegment(plot, *last, p, t0, t1)) {
                const auto at = [&](double t, int from, int to) {
                    return int(std::lround(from + (to - from) * t));
                };
                if (!penAtLast)
                    canvas.moveTo(at(t0, last->x, p.x), at(t0, last->y, p.y));
                canvas.lineTo(at(t1, last->x, p.x), at(t1, last->y, p.y));
            }
            penAtLast = in;
        }
        last = &p;
    }
}

} // namespace kv::chart
