/*
 * Routes every time read through one atomic pointer to the current Clock, which starts at a
 * steady_clock instance. TestClock swaps itself in when constructed and restores the pointer it
 * replaced when destroyed, so nested test clocks must end in reverse order.
 */
#include "MonoClock.h"

#include <chrono>

namespace kv::platform
{
namespace
{

class SteadyClock final : public Clock
{
public:
    std::int64_t nowMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

const SteadyClock steadyClock;
std::atomic<const Clock *> installed{&steadyClock};

} // namespace

std::int64_t nowMs()
{
    return installed.load()->nowMs();
}

const Clock &currentClock()
{
    return *installed.load();
}

TestClock::TestClock(std::int64_t startMs) : now_(startMs), previous_(installed.exchange(this)) {}

TestClock::~TestClock()
{
    installed.store(previous_);
}

} // namespace kv::platform
