// The one monotonic millisecond clock every timed rule reads.
// Tests install a TestClock and advance it by hand, so watchdogs,
// deadlines and timers run in simulated time.
#pragma once

#include <atomic>
#include <cstdint>

namespace kv::platform
{

class Clock
{
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;
};

// Milliseconds since an arbitrary start, never going backwards.
std::int64_t nowMs();

// The clock nowMs() reads; the steady system clock unless a test clock is installed.
const Clock &currentClock();

// A clock that moves only when told to. Installing it makes nowMs() read it
// until it is destroyed; installations nest.
class TestClock final : public Clock
{
public:
    explicit TestClock(std::int64_t startMs = 1'000'000);
    ~TestClock() override;
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;

    std::int64_t nowMs() const override { return now_.load(); }
    void advance(std::int64_t ms) { now_.fetch_add(ms); }
    void set(std::int64_t ms) { now_.store(ms); }

private:
    std::atomic<std::int64_t> now_;
    const Clock *previous_;
};

} // namespace kv::platform
