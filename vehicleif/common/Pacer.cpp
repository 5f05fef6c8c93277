/*
 * Implements the stop signal with one flag under a mutex and a condition variable, so a sleeping
 * worker wakes as soon as requestStop sets the flag.
 */
#include "Pacer.h"

#include <chrono>

namespace kv::vehicle
{

bool StopSignal::sleep(int ms)
{
    std::unique_lock lock(mutex_);
    // The predicate makes a stop set before the call return at once and absorbs spurious wakeups;
    // a negative wait becomes zero.
    wake_.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 0), [this] { return stop_; });
    return !stop_;
}

bool StopSignal::stopRequested() const
{
    std::lock_guard lock(mutex_);
    return stop_;
}

std::int64_t StopSignal::nowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void StopSignal::requestStop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // Notifying after the lock is released lets each woken sleeper take the mutex at once.
    wake_.notify_all();
}

void StopSignal::reset()
{
    std::lock_guard lock(mutex_);
    stop_ = false;
}

} // namespace kv::vehicle
