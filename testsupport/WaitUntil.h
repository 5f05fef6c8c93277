// Waits in real time for a condition that other threads make true. The
// time-out only ends a wait whose event never comes: a busy machine
// running sanitizer builds may be many times slower than a quiet one, so
// it is far longer than the event takes there. A condition that holds ends
// the wait at once.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace kv::test
{

// The deadline for an event that takes about `quietMs` on a quiet machine.
inline int generousMs(int quietMs)
{
    constexpr int kSlack = 10;
    constexpr int kFloorMs = 60000;
    return std::max(quietMs * kSlack, kFloorMs);
}

inline bool waitUntil(const std::function<bool()> &done, int quietMs)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(generousMs(quietMs));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace kv::test
