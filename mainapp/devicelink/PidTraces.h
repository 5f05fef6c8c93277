// The PID monitor's two trace pictures: the brake output in percent and the
// engine speed, its target and the calculated speed in rpm. Each roller
// frame adds one pixel column; at the right edge both pictures scroll by
// three pixels. Nothing is ever redrawn whole except by DrawAxes.
#pragma once

#include <cstdint>

namespace kv::devicelink
{

class TracePicture;

// One column's values.
struct TraceSample {
    float engine = 0; // rpm
    float target = 0; // rpm
    float brake = 0;  // percent
    float calc = 0;   // rpm
};

class PidTraces
{
public:
    static constexpr int kLabelMargin = 50;
    static constexpr int kScrollBy = 3;

    PidTraces(TracePicture &picControl, TracePicture &picRPM);

    // Bounds `maxEngineRpm` (below 1000: 12000; above 30000: 30000), clears
    // both pictures and draws their grids and labels.
    void DrawAxes(std::int32_t &maxEngineRpm);
    // One column at trace_x; `drawEngine` false keeps the engine trace's
    // point without drawing it.
    void Column(const TraceSample &s, bool drawEngine, std::int32_t maxEngineRpm);
    void ScrollTraces(std::int32_t maxEngineRpm);

    // Pixel row of `value` in a picture `height` high at `scale` per unit.
    static int Row(double value, double scale, int height);

    std::int16_t trace_x = kLabelMargin;
    bool first_column = true;
    std::int32_t prev_engine_y = 0, prev_calc_y = 0;
    std::int16_t prev_target_y = 0, prev_brake_y = 0;
    float rpm_scale = 0;
    float brake_scale = 0;
    std::int16_t rpm_grid_step = 0;
    std::int16_t scroll_count = 0;

private:
    void rpmGridSegments(int from, int to, std::int32_t maxEngineRpm);
    void brakeGridSegments(int from, int to);
    void verticalGrid(int x);

    TracePicture &control_;
    TracePicture &rpm_;
};

} // namespace kv::devicelink
