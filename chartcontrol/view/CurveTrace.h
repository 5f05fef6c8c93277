// Which samples of one curve the chart draws, and where: every point at
// least the minimum step right or left of the last one drawn, within the
// plot's columns, a NaN breaking the line.
#pragma once

#include "AxisTransform.h"
#include "ChartCanvas.h"

#include "chartcontrol/model/SampleClock.h"

#include <QRect>

#include <cstdint>
#include <vector>

namespace kv::chart
{

struct CurveTrace {
    const ChannelRecord *channel = nullptr; // the values
    const ChannelRecord *xSource = nullptr; // X in speed and rpm modes
    const AxisTransform *axisX = nullptr;
    const AxisTransform *axisY = nullptr;
    bool timeMode = true;
    bool filteredX = false;    // X from the filtered samples of xSource
    bool glitchFilter = false; // an isolated zero takes the mean of its neighbours
    std::int32_t begin = 0;    // samples begin .. end - 1
    std::int32_t end = 0;
    std::int32_t count = 0; // the channel's sample count
    int shift = 0;          // value of sample k is filtered[k + shift]
    SampleClock clock;      // where the channel's samples stand in time and among the rows
    float timeOffset = 0;
    float xRatio = 1;
    float offset = 0;
    float factor = 1;
    float lowb = 0;
    int minStep = 2;
    int left = 0; // plot columns left .. right
    int right = 0;
    bool endAtRight = true; // the curve ends at its first point right of the plot
};

struct TracePoint {
    int x;
    int y;
    bool move; // starts a line
};
using TracePoints = std::vector<TracePoint>;

// The points of the curve, visiting only the samples it may draw where X
// grows with the sample index. Reads nothing but the trace and its
// channels, so curves may be traced side by side.
void traceCurve(const CurveTrace &t, TracePoints &points);

// The points of the curve visiting every sample; right for any X.
void traceEverySample(const CurveTrace &t, TracePoints &points);

// Draws the points' lines clipped to `plot` (edges included): what lies
// outside the plot's frame is not drawn.
void drawPoints(ChartCanvas &canvas, const TracePoints &points, const QRect &plot);

} // namespace kv::chart
