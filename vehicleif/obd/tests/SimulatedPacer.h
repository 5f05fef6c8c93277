// A pacer in simulated time: every wait returns at once and moves the time
// on; a hook sees the time after each wait, and the stop comes once the
// time passes a limit or a condition holds.
#pragma once

#include "Pacer.h"

#include <functional>

namespace kv::obd::test
{

class SimulatedPacer final : public vehicle::Pacer
{
public:
    explicit SimulatedPacer(std::int64_t limitMs = 1'000'000) : limit_(limitMs) {}

    bool sleep(int ms) override
    {
        now_ += ms;
        waited_ += ms;
        if (onWait)
            onWait(now_);
        return !stopRequested();
    }
    bool stopRequested() const override { return now_ >= limit_ || (stopWhen && stopWhen()); }
    std::int64_t nowMs() const override { return now_; }

    std::int64_t waited() const { return waited_; }
    void resetWaited() { waited_ = 0; }

    std::function<void(std::int64_t)> onWait;
    std::function<bool()> stopWhen;

private:
    std::int64_t now_ = 0;
    std::int64_t waited_ = 0;
    std::int64_t limit_;
};

} // namespace kv::obd::test
