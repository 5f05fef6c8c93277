// Average power and torque of a test over an engine-speed window (the first
// channel times the test's ratio) or a time window, from the samples the
// test holds: the grid reads them whether the test was drawn or not.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace kv::chart
{

class ChartTest;

struct AverageWindow {
    std::int16_t mode = 0; // 0 off, 1 engine speed, 2 time
    float rpmIni = 0, rpmEnd = 0, timeIni = 0, timeEnd = 0;
    bool operator==(const AverageWindow &) const = default;
};

// The average of a window that holds no row with a value.
inline constexpr float kNoAverage = std::numeric_limits<float>::quiet_NaN();

struct PowerAverage {
    // False when the mode is off or the test lacks power, torque or a rate.
    bool computed = false;
    // Time window: the mean of its rows; speed window: its rows with power
    // above 0 weighed by their speed steps. kNoAverage when it holds no row
    // with a value.
    float hp = 0, tq = 0;
    // Speed window: times of its first and last power and torque samples.
    float tStart = 0, tEnd = 0, qStart = 0, qEnd = 0;
    // Time window: engine speeds at its first and last samples.
    float xStart = 0, xLast = 0;
};

// A test's last average and everything it was computed from: the window,
// the samples taken, the header values and the revisions of the channels.
struct PowerAverageCache {
    struct Inputs {
        AverageWindow window;
        std::int32_t samples = 0;
        float ratio = 0, timeOffset = 0, powerFreq = 0, torqueFreq = 0;
        std::int32_t precount = 0;
        std::uint64_t layout = 0, first = 0, power = 0, torque = 0;
        bool operator==(const Inputs &) const = default;
    };
    std::optional<Inputs> inputs;
    PowerAverage value;
};

// Kept in the test until its samples, channels, header values or the window
// change. `end` limits the samples to those drawn so far (0: every sample held).
PowerAverage AveragePower(const ChartTest &test, const AverageWindow &window, std::int32_t end = 0);

} // namespace kv::chart
