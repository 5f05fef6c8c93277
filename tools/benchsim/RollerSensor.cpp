#include "RollerSensor.h"

#include <algorithm>
#include <cmath>

namespace kv::benchsim
{

void RollerSensor::advance(double turns0, double turns1, double t0, double t1, double pulsesPerTurn,
                           double clockHz)
{
    const double p0 = pulses_;
    const double p1 = p0 + (turns1 - turns0) * pulsesPerTurn;
    pulses_ = p1;
    if (p1 <= p0)
        return;
    for (double edge = std::floor(p0) + 1; edge <= p1; edge += 1) {
        const double t = t0 + (edge - p0) / (p1 - p0) * (t1 - t0);
        if (edges_.size() >= kMaxPulses) {
            // A period holds at most 255 pulses: the oldest edge becomes the
            // start of the next one, which so always ends at the newest edge.
            lastReported_ = edges_.front();
            edges_.pop_front();
        }
        edges_.push_back(std::llround(t * clockHz));
    }
}

void RollerSensor::restart()
{
    if (!edges_.empty())
        lastReported_ = edges_.back();
    edges_.clear();
}

std::optional<RollerSensor::Period> RollerSensor::takePeriod(std::int64_t maxSpanTicks)
{
    // Edges older than the span before the newest one are dropped; one
    // pulse always stays.
    while (edges_.size() > 1 && edges_.back() - edges_.front() > maxSpanTicks) {
        lastReported_ = edges_.front();
        edges_.pop_front();
    }
    if (edges_.empty())
        return std::nullopt;
    if (!lastReported_) {
        lastReported_ = edges_.front();
        edges_.pop_front();
        if (edges_.empty())
            return std::nullopt;
    }
    const std::int64_t last = edges_.back();
    Period p;
    p.ticks =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(last - *lastReported_, 0, 0xFFFFFF));
    p.pulses = static_cast<std::uint8_t>(edges_.size());
    lastReported_ = last;
    edges_.clear();
    return p;
}

} // namespace kv::benchsim
