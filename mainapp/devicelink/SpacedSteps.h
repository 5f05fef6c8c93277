// Steps that keep their spacing in time without holding the thread: the
// parameters resent to the controller, which needs the pauses to store
// them, and the request after them. Each step runs once the pause before it
// has passed on the monotonic clock, counted from when the step before it
// ran. A timer calls poll(); tests advance the test clock and call it.
#pragma once

#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>

namespace kv::devicelink
{

class SpacedSteps
{
public:
    SpacedSteps();

    // The next step added waits `ms` longer.
    void pause(int ms);
    // Adds a step after those waiting; poll() runs it when its time came.
    void then(std::function<void()> step);
    // Runs, in order, every step whose time came; the timer is armed for
    // the next one.
    void poll();
    bool busy() const { return !steps_.empty(); }
    // No step runs while `held` says so; whoever ends the hold polls.
    void holdWhile(std::function<bool()> held) { held_ = std::move(held); }

private:
    void restartWhenIdle();

    struct Step {
        std::int64_t waitMs;
        std::function<void()> run;
    };

    std::deque<Step> steps_;
    std::int64_t pendingMs_ = 0; // a pause no step took yet
    std::int64_t lastRunMs_ = 0; // the pauses count from here
    bool polling_ = false;
    std::function<bool()> held_;
    QTimer timer_;
};

} // namespace kv::devicelink
