// Waits of a worker thread. Every wait ends early when the worker is asked
// to stop, so closing a connection joins its worker promptly. Tests hand the
// dialogues a pacer of their own that runs in simulated time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kv::vehicle
{

class Pacer
{
public:
    virtual ~Pacer() = default;
    // Waits `ms` milliseconds; false when a stop was asked for (before or during).
    virtual bool sleep(int ms) = 0;
    virtual bool stopRequested() const = 0;
    // Monotonic milliseconds.
    virtual std::int64_t nowMs() const = 0;
};

// The real pacer: the steady clock and a stop token of one worker.
class StopSignal final : public Pacer
{
public:
    bool sleep(int ms) override;
    bool stopRequested() const override;
    std::int64_t nowMs() const override;

    void requestStop();
    // Clears the request for the next worker.
    void reset();

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

} // namespace kv::vehicle
