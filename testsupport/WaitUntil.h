// Waits in real time for a condition that other threads make true. The
// time-out is generous (a loaded machine running sanitizer builds may be
// many times slower); a condition that holds ends the wait at once.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kv::test
{

inline bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    constexpr int kSlack = 4;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs * kSlack);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace kv::test
