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
    // The period from the last reported edge to the latest edge (at most 255
    // pulses), or nothing when no edge came since.
    std::optional<Period> takePeriod();
    // Forgets the edges not yet reported; the next period starts at the
    // latest edge.
    void restart();

private:
    static constexpr std::size_t kMaxEdges = 4096;

    double pulses_ = 0;
    std::deque<std::int64_t> edges_;
    std::optional<std::int64_t> lastReported_;
};

} // namespace kv::benchsim
