// Holds one thread of this process as a stopped program holds all of them:
// a signal sends it into a handler that returns only when the hold ends.
// Meanwhile the thread runs nothing of its own (a reader reads no byte).
#pragma once

#include <chrono>
#include <string>

namespace kv::test
{

class HeldThread
{
public:
    // Holds the thread named `name` (its first, if several are); returns
    // once it is held. held() is false when no such thread runs.
    explicit HeldThread(const std::string &name);
    ~HeldThread();
    HeldThread(const HeldThread &) = delete;
    HeldThread &operator=(const HeldThread &) = delete;

    bool held() const { return held_; }
    // Keeps the hold until it has lasted longer than `ms` of real time: a
    // thread that measures how long it went unscheduled sees it held.
    void outlast(int ms) const;
    // The thread goes on; once only.
    void release();

private:
    bool held_ = false;
    std::chrono::steady_clock::time_point since_;
};

} // namespace kv::test
