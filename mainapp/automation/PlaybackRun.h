// Mode 2 of the sequencer: a loaded playback file replayed to the brake
// controller as its target speed and throttle, on the program's clock.
#pragma once

#include "CsvPlayback.h"

#include <cstdint>
#include <vector>

namespace kv::chart
{
class KVView38;
}
namespace kv::devicelink
{
class DeviceLink;
}

namespace kv::automation
{

// Sends a row's targets as controller parameters: 210 CTRL_PID_REF := the
// speed, 212 CTRL_THR1 := the throttle.
void SendPlaybackTarget(kv::devicelink::DeviceLink &link, const PlaybackTarget &target);

// The top of a playback curve's scale: a round value above its highest.
float PlaybackScaleTop(const std::vector<float> &values);

// Puts the rows into the chart control's simulation test (test -2): time
// (hidden), "Engine RPM" and "Throttle %" at the playback frequency, each
// curve scaled to its values. The selected test stays selected.
void FillSimulationTest(kv::chart::KVView38 &chart, const CsvPlayback &playback);

class PlaybackRun
{
public:
    PlaybackRun(CsvPlayback &playback, kv::devicelink::DeviceLink &link)
        : playback_(playback), link_(link)
    {
    }

    // SeqStartCSV: false when no rows are loaded (the sequence stops at
    // once); otherwise 205 CTRL_MODE := 1 and the first row is sent.
    bool Start(std::int64_t nowMs);
    // SeqCsvTick: sends the row of the elapsed time; false once no row is
    // left (the sequence stops). Call it at any rate, 15 ms or 100 ms.
    bool Tick(std::int64_t nowMs);
    // The stop of mode 2: 205 := 0 and 212 := 0.
    void Stop();
    // The playback's clock stands from Pause to Resume, so a paused
    // playback goes on with the row where it stopped.
    void Pause(std::int64_t nowMs);
    void Resume(std::int64_t nowMs);

    bool playing() const { return playing_; }
    // Elapsed playback time, for the time label and the cursor.
    double ElapsedSeconds(std::int64_t nowMs) const;

private:
    CsvPlayback &playback_;
    kv::devicelink::DeviceLink &link_;
    std::int64_t startMs_ = 0;
    std::int64_t pausedMs_ = -1; // when the clock stopped; -1 while it runs
    bool playing_ = false;
};

} // namespace kv::automation
