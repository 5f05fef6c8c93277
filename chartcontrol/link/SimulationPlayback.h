// Plays a recorded profile to the brake controller: every 15 ms a thread
// sends the target speed and throttle of the current sample as parameter
// frames, following the profile's time column in real time. A host that
// judges every command gives the playback its way out (a route); without
// one the frames go straight to the link.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace kv::chart
{

class CommandCache;

// What the playback reads of the simulation test. Channel 0 holds each
// sample's time in seconds (increasing), channel 1 the target rpm,
// channel 2 the throttle in percent. The owner keeps it unchanged while a
// playback runs; it is read from the playback thread.
class SimulationSource
{
public:
    virtual ~SimulationSource() = default;
    // Channels of the simulation test (0 when there is none).
    virtual int ChannelCount() const = 0;
    // Samples of channel 0.
    virtual int SampleCount() const = 0;
    // Filtered value of a channel at a sample; 0 outside its samples.
    virtual float FilteredAt(int channel, int pos) const = 0;
};

class SimulationPlayback
{
public:
    static constexpr int kStepMs = 15;

    explicit SimulationPlayback(CommandCache &cache) : cache_(cache) {}
    ~SimulationPlayback();
    SimulationPlayback(const SimulationPlayback &) = delete;
    SimulationPlayback &operator=(const SimulationPlayback &) = delete;

    // Where the playback's commands go, called on the playback thread;
    // empty: straight to the link.
    using Route = std::function<void(int key, float value)>;
    void SetRoute(Route route);

    // The profile to play; null for none.
    void SetSource(const SimulationSource *source) { source_ = source; }

    // Elapsed playback time in microseconds (saturated to 32 bits), 0 when
    // no playback runs.
    std::int32_t SimulationTime() const { return simulationTime_; }
    // Stores the value; above 0 starts the playback (a running one goes on
    // with its own start), otherwise stops it.
    void SetSimulationTime(std::int32_t value);

    void StartPlayback();
    // Stops and joins the thread; SimulationTime is 0 afterwards.
    void StopPlayback();
    bool Playing() const;

private:
    void PlaybackLoop();
    void SimulationStep();
    void endPlayback();
    void joinThread();
    void send(int key, float value);

    CommandCache &cache_;
    std::atomic<const SimulationSource *> source_{nullptr};
    std::atomic<std::int32_t> simulationTime_{0};

    mutable std::mutex mutex_; // stop flag and thread state
    std::condition_variable wake_;
    bool stop_ = false;
    bool leaving_ = false; // the thread has left its loop
    std::thread thread_;   // touched by the owner's thread only
    Route route_;          // under the mutex

    // Playback thread only (and the starter before the thread exists).
    std::int64_t startMs_ = 0;
    int sampleIndex_ = 0;
    std::int64_t sampleTimeUs_ = 0;
};

} // namespace kv::chart
