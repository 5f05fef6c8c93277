// The roller's speed sensor as the controller counts it: the edges of the
// (prescaled) tooth signal, time-stamped in controller clock ticks, and
// reported as the duration of whole pulses since the last reported edge.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace kv::benchsim
{

class RollerSensor
{
public:
    struct Period {
        std::uint32_t ticks = 0;
        std::uint8_t pulses = 0;
    };

    // One step of the model: the roller turned from `turns0` at `t0` to
    // `turns1` at `t1` (seconds); `pulsesPerTurn` is teeth / prescaler.
    void advance(double turns0, double turns1, double t0, double t1, double pulsesPerTurn,
                 double clockHz);
    // The period from the last reported edge to the latest edge, or nothing
    // when no edge came since. Its pulses lie within `maxSpanTicks` of the
    // latest edge (one pulse at least) and number at most 255: older edges
    // are dropped, so after an idle time the period tells the present speed.
    std::optional<Period> takePeriod(std::int64_t maxSpanTicks);
    // Forgets the edges not yet reported; the next period starts at the
    // latest edge.
    void restart();

private:
    static constexpr std::size_t kMaxPulses = 255; // the pulse count is one byte

    double pulses_ = 0;
    std::deque<std::int64_t> edges_;
    std::optional<std::int64_t> lastReported_;
};

} // namespace kv::benchsim
