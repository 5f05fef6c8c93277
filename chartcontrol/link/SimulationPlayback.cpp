/*
 * Runs the playback thread and the steps it takes. StartPlayback resets the start time and sample
 * position, then starts PlaybackLoop, which calls SimulationStep and waits kStepMs or until stop_
 * is set. Each step moves to the first sample whose time has not yet passed and sends its channels
 * 1 and 2 as CTRL_PID_REF and CTRL_THR1, through the route or else the cache. A missing source,
 * fewer than three channels or the end of the samples makes endPlayback set stop_ and leaving_, so
 * the loop exits. A later start first joins that thread.
 */
#include "SimulationPlayback.h"

#include "CommandCache.h"
#include "LinkTypes.h"

#include "platform/MonoClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace kv::chart
{
namespace
{

// Seconds to whole microseconds, truncated toward zero.
std::int64_t toMicros(float seconds)
{
    // NaN gives 0, and the clamp keeps infinities and huge values inside int64 before the cast;
    // 1.5f seconds gives 1500000.
    const double us = static_cast<double>(seconds) * 1e6;
    if (std::isnan(us))
        return 0;
    return static_cast<std::int64_t>(std::clamp(us, -1e18, 1e18));
}

std::int32_t saturate32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

SimulationPlayback::~SimulationPlayback()
{
    StopPlayback();
}

void SimulationPlayback::SetRoute(Route route)
{
    std::lock_guard lock(mutex_);
    route_ = std::move(route);
}

void SimulationPlayback::send(int key, float value)
{
    // The route is copied under the lock and called outside it, so a slow route, or one that calls
    // SetRoute, never runs while mutex_ is held.
    Route route;
    {
        std::lock_guard lock(mutex_);
        route = route_;
    }
    if (route)
        route(key, value);
    else
        cache_.SendControllerCommand(key, value);
}

void SimulationPlayback::SetSimulationTime(std::int32_t value)
{
    simulationTime_ = value;
    if (value > 0)
        StartPlayback();
    else
        StopPlayback();
}

bool SimulationPlayback::Playing() const
{
    std::lock_guard lock(mutex_);
    return thread_.joinable() && !leaving_;
}

void SimulationPlayback::StartPlayback()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        if (thread_.joinable() && !leaving_)
            return; // goes on with its own start
    }
    // The join must come before startMs_ and the sample fields are reset, since a running thread
    // owns them.
    joinThread(); // reap a playback that ended by itself
    startMs_ = kv::platform::nowMs();
    sampleIndex_ = 0;
    sampleTimeUs_ = 0;
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        leaving_ = false;
    }
    thread_ = std::thread(&SimulationPlayback::PlaybackLoop, this);
}

void SimulationPlayback::StopPlayback()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    joinThread();
    simulationTime_ = 0;
}

void SimulationPlayback::joinThread()
{
    if (thread_.joinable())
        thread_.join();
}

void SimulationPlayback::PlaybackLoop()
{
    for (;;) {
        SimulationStep();
        std::unique_lock lock(mutex_);
        // After endPlayback has set leaving_, the loop skips the wait and exits at once.
        if (!leaving_)
            wake_.wait_for(lock, std::chrono::milliseconds(kStepMs), [this] { return stop_; });
        if (stop_ || leaving_) {
            leaving_ = true;
            return;
        }
    }
}

void SimulationPlayback::endPlayback()
{
    simulationTime_ = 0;
    sampleIndex_ = 0;
    sampleTimeUs_ = 0;
    // The thread is committed to leaving: a start from now on begins a new
    // playback instead of cancelling this end.
    std::lock_guard lock(mutex_);
    stop_ = true;
    leaving_ = true;
}

void SimulationPlayback::SimulationStep()
{
    const std::int64_t elapsedUs = (kv::platform::nowMs() - startMs_) * 1000;
    simulationTime_ = saturate32(elapsedUs);
    const SimulationSource *source = source_;
    if (!source || source->ChannelCount() < 3) {
        endPlayback();
        return;
    }
    const int count = source->SampleCount();
    sampleTimeUs_ = toMicros(source->FilteredAt(0, sampleIndex_));
    // With sample times 0, 0.01 and 0.02 s and 15000 µs elapsed, the index goes 0 → 1 → 2 and
    // sample 2 is sent. The index may reach count, where FilteredAt gives 0.
    while (elapsedUs > sampleTimeUs_) {
        if (sampleIndex_ >= count)
            break;
        ++sampleIndex_;
        sampleTimeUs_ = toMicros(source->FilteredAt(0, sampleIndex_));
        std::this_thread::yield();
    }
    if (sampleIndex_ < count) {
        send(CTRL_PID_REF, source->FilteredAt(1, sampleIndex_));
        send(CTRL_THR1, source->FilteredAt(2, sampleIndex_));
        return;
    }
    endPlayback();
}

} // namespace kv::chart
