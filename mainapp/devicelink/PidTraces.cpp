/*
 * Draws two scrolling strip charts into TracePicture images: the brake output on one, and the
 * engine, target and calculated rpm on the other. DrawAxes must run first, because it fixes the
 * vertical scales, draws grids and labels, and resets trace_x and first_column. Column then adds
 * one pixel column per sample and joins each trace to its previous row, which the prev_*_y members
 * keep between calls. When trace_x reaches the right edge, ScrollTraces shifts both pictures left
 * by kScrollBy, repaints the grid in the freed strip and moves trace_x back.
 */
#include "PidTraces.h"

#include "TracePicture.h"

#include "mainapp/common/Units.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv::devicelink
{
namespace
{

const QColor kGrid(160, 192, 160);
const QColor kEngine(0, 0, 255);
const QColor kTarget(255, 0, 0);
constexpr int kMinRpm = 1000;
constexpr std::int32_t kDefaultRpm = 12000;
constexpr std::int32_t kMaxRpm = 30000;
// Brake full scale is 110%, so the 100% line sits below the top: a 220-pixel picture gives 2
// pixels per percent, and 100% lands on row 19.
constexpr double kBrakeFullScale = 110;
constexpr int kGridSpacing = 50;
// scroll_count grows by 3 and resets once it reaches 50, so a vertical grid line is added every 17
// scrolls, that is every 51 pixels.
constexpr int kScrollGridEvery = 50;

std::int16_t gridStep(std::int32_t maxEngineRpm)
{
    return static_cast<std::int16_t>(kv::common::ScaleStep(maxEngineRpm));
}

// A segment drawn into the picture's image; the column pair is repainted.
void segment(QPainter &p, TracePicture &pic, int x, int y, int prevY, const QColor &colour)
{
    p.setPen(colour);
    // Joins this column to the previous one, so each trace is a line rather than separate dots.
    p.drawLine(x, y, x - 1, prevY);
    const int top = std::min(y, prevY);
    // Marks the two columns spanning both rows as changed: y 10 and prevY 14 give a 2-by-5
    // rectangle from x-1 at row 10.
    pic.changed(QRect(x - 1, top, 2, std::abs(y - prevY) + 1));
}

} // namespace

PidTraces::PidTraces(TracePicture &picControl, TracePicture &picRPM)
    : control_(picControl), rpm_(picRPM)
{
}

int PidTraces::Row(double value, double scale, int height)
{
    // Value 0 lands on the bottom row, height-1, and larger values go upward.
    double y = height - 1 - value * scale;
    // Far outside the picture is as good as just outside it.
    if (!std::isfinite(y))
        y = height - 1;
    // The clamp keeps painter coordinates bounded when a value is far off scale.
    y = std::clamp(y, -16000.0, 16000.0);
    return static_cast<int>(std::lround(y));
}

void PidTraces::DrawAxes(std::int32_t &maxEngineRpm)
{
    if (maxEngineRpm < kMinRpm)
        maxEngineRpm = kDefaultRpm;
    if (maxEngineRpm > kMaxRpm)
        maxEngineRpm = kMaxRpm;
    const int hc = control_.height();
    const int hr = rpm_.height();
    brake_scale = static_cast<float>(hc / kBrakeFullScale);
    rpm_scale = static_cast<float>(double(hr) / maxEngineRpm);

    control_.clear(Qt::white);
    {
        QPainter p(&control_.image());
        p.setFont(control_.font());
        const QFontMetrics fm(control_.font());
        const int w = control_.width();
        for (int pc = 0; pc <= 100; pc += 10) {
            const int y = Row(pc, brake_scale, hc);
            p.setPen(kGrid);
            p.drawLine(kLabelMargin, y, w, y);
            const QString number = QString::number(pc);
            const int top = pc == 0 ? y - 10 : y - 8;
            p.setPen(control_.palette().color(QPalette::WindowText));
            p.drawText(kLabelMargin - fm.horizontalAdvance(number) - 15, top + fm.ascent(),
                       number + QLatin1Char('%'));
        }
    }
    rpm_.clear(rpm_.background());
    for (int x = kLabelMargin; x <= rpm_.width(); x += kGridSpacing)
        verticalGrid(x);
    rpm_grid_step = gridStep(maxEngineRpm);
    {
        QPainter p(&rpm_.image());
        p.setFont(rpm_.font());
        const QFontMetrics fm(rpm_.font());
        const int w = rpm_.width();
        // The step > 0 test stops a zero step from looping forever.
        for (std::int32_t r = 0; rpm_grid_step > 0 && r <= maxEngineRpm; r += rpm_grid_step) {
            const int y = Row(r, rpm_scale, hr);
            p.setPen(kGrid);
            p.drawLine(kLabelMargin, y, w, y);
            const QString number = QString::number(r);
            const int top = r == 0 ? y - 15 : y;
            p.setPen(rpm_.palette().color(QPalette::WindowText));
            p.drawText(kLabelMargin - fm.horizontalAdvance(number) - 10, top + fm.ascent(), number);
        }
        p.setPen(kGrid);
        p.drawLine(kLabelMargin, 0, w, 0);
    }
    // Tracing restarts at the margin, and the next column only records its rows.
    trace_x = kLabelMargin;
    first_column = true;
}

void PidTraces::verticalGrid(int x)
{
    const int bottom = rpm_.height();
    for (TracePicture *pic : {&control_, &rpm_}) {
        QPainter p(&pic->image());
        p.setPen(kGrid);
        p.drawLine(x, 0, x, bottom);
        pic->changed(QRect(x, 0, 1, bottom + 1));
    }
}

void PidTraces::Column(const TraceSample &s, bool drawEngine, std::int32_t maxEngineRpm)
{
    const int x = trace_x;
    const int hr = rpm_.height();
    {
        QPainter p(&rpm_.image());
        const int engine = Row(s.engine, rpm_scale, hr);
        // The engine row is stored even when it is not drawn, so the next drawn segment starts
        // from the right row.
        if (drawEngine && !first_column)
            segment(p, rpm_, x, engine, prev_engine_y, kEngine);
        prev_engine_y = engine;
        const int target = Row(s.target, rpm_scale, hr);
        if (!first_column)
            segment(p, rpm_, x, target, prev_target_y, kTarget);
        prev_target_y = static_cast<std::int16_t>(target);
        const int calc = Row(s.calc, rpm_scale, hr);
        if (!first_column)
            segment(p, rpm_, x, calc, prev_calc_y, Qt::black);
        prev_calc_y = calc;
    }
    {
        QPainter p(&control_.image());
        const int brake = Row(s.brake, brake_scale, control_.height());
        if (!first_column)
            segment(p, control_, x, brake, prev_brake_y, Qt::black);
        prev_brake_y = static_cast<std::int16_t>(brake);
    }
    first_column = false;
    ++trace_x;
    // After passing width - 2, ScrollTraces moves trace_x back by 3.
    if (trace_x > rpm_.width() - 2)
        ScrollTraces(maxEngineRpm);
}

void PidTraces::brakeGridSegments(int from, int to)
{
    QPainter p(&control_.image());
    p.setPen(kGrid);
    for (int pc = 0; pc <= 100; pc += 10) {
        const int y = Row(pc, brake_scale, control_.height());
        p.drawLine(from, y, to, y);
    }
}

void PidTraces::rpmGridSegments(int from, int to, std::int32_t maxEngineRpm)
{
    QPainter p(&rpm_.image());
    p.setPen(kGrid);
    for (std::int32_t r = 0; rpm_grid_step > 0 && r <= maxEngineRpm; r += rpm_grid_step) {
        const int y = Row(r, rpm_scale, rpm_.height());
        p.drawLine(from, y, to, y);
    }
}

void PidTraces::ScrollTraces(std::int32_t maxEngineRpm)
{
    scroll_count = static_cast<std::int16_t>(scroll_count + kScrollBy);
    if (scroll_count >= kScrollGridEvery)
        scroll_count = 0;
    // Shifting starts one column past the label margin, so the labels and the axis column stay
    // put.
    const int from = kLabelMargin + 1;
    control_.shiftLeft(from, kScrollBy, Qt::white);
    const int wc = control_.width();
    // The three freed columns at the right get their horizontal grid lines redrawn.
    brakeGridSegments(wc - kScrollBy, wc);
    rpm_.shiftLeft(from, kScrollBy, Qt::white);
    // The vertical line goes at trace_x before trace_x moves back, which places it in the freed
    // strip.
    if (scroll_count == 0)
        verticalGrid(trace_x);
    // The grid step is recomputed from the current maximum for the new strip; the labels drawn by
    // DrawAxes stay as they are.
    rpm_grid_step = gridStep(maxEngineRpm);
    const int wr = rpm_.width();
    rpmGridSegments(wr - kScrollBy, wr, maxEngineRpm);
    trace_x = static_cast<std::int16_t>(trace_x - kScrollBy);
}

} // namespace kv::devicelink
