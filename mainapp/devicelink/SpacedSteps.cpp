/*
 * Queues steps, each with the pause before it, runs those that are due from poll(), and re-arms a
 * single-shot precise timer for the next one's remaining wait.
 */
#include "SpacedSteps.h"

#include "platform/MonoClock.h"

#include <algorithm>

namespace kv::devicelink
{

SpacedSteps::SpacedSteps()
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
}

void SpacedSteps::restartWhenIdle()
{
    // With nothing waiting and every pause over, a new pause counts from now.
    const std::int64_t now = kv::platform::nowMs();
    // Without this, a pause added long after the queue emptied would count from the last run and
    // already be over.
    if (steps_.empty() && now >= lastRunMs_ + pendingMs_) {
        lastRunMs_ = now;
        pendingMs_ = 0;
    }
}

void SpacedSteps::pause(int ms)
{
    restartWhenIdle();
    pendingMs_ += std::max(ms, 0);
}

void SpacedSteps::then(std::function<void()> step)
{
    restartWhenIdle();
    steps_.push_back({pendingMs_, std::move(step)});
    pendingMs_ = 0;
}

void SpacedSteps::poll()
{
    // A step that calls poll() itself returns here, and the outer loop carries on.
    if (polling_)
        return;
    // While held, the timer stops and the steps stay queued.
    if (held_ && held_()) {
        timer_.stop();
        return;
    }
    polling_ = true;
    std::int64_t now = kv::platform::nowMs();
    while (!steps_.empty() && now >= lastRunMs_ + steps_.front().waitMs) {
        // The step is taken off the queue before it runs, so it may add steps or poll without
        // seeing itself.
        const std::function<void()> run = std::move(steps_.front().run);
        steps_.pop_front();
        // Each pause counts from when the step before it really ran.
        lastRunMs_ = now;
        run();
        now = kv::platform::nowMs();
    }
    polling_ = false;
    if (steps_.empty())
        timer_.stop();
    else
        timer_.start(static_cast<int>(lastRunMs_ + steps_.front().waitMs - now));
}

} // namespace kv::devicelink
