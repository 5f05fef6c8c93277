// Average power and torque of a test over an engine-speed window (the first
// channel times the test's ratio) or a time window, from the samples the
// test holds: the grid reads them whether the test was drawn or not.
#pragma once

#include <cstdint>

namespace kv::chart
{

class ChartTest;

struct AverageWindow {
    std::int16_t mode = 0; // 0 off, 1 engine speed, 2 time
    float rpmIni = 0, rpmEnd = 0, timeIni = 0, timeEnd = 0;
};

struct PowerAverage {
    // False when the mode is off or the test lacks power, torque or a rate.
    bool computed = false;
    float hp = 0, tq = 0;
    // Speed window: times of its first and last power and torque samples.
    float tStart = 0, tEnd = 0, qStart = 0, qEnd = 0;
    // Time window: engine speeds at its first and last samples.
    float xStart = 0, xLast = 0;
};

// `end` limits the samples to those drawn so far (0: every sample held).
PowerAverage AveragePower(const ChartTest &test, const AverageWindow &window, std::int32_t end = 0);

} // namespace kv::chart
