/*
 * Replays a loaded playback to the controller. Start sets the control mode to 1, rewinds the
 * cursor and sends the first row; each Tick sends the row for the elapsed time; Stop sets mode and
 * throttle back to 0. Elapsed time counts from a start time that Resume moves forward by the
 * length of the pause. The file also fills the chart's simulation test with the rows and picks a
 * rounded scale top for each curve.
 */
#include "PlaybackRun.h"

#include "mainapp/common/Units.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"
#include "chartcontrol/model/ChartTypes.h"

#include <algorithm>
#include <cmath>

namespace kv::automation
{

using kv::chart::CTRL_MODE;
using kv::chart::CTRL_PID_REF;
using kv::chart::CTRL_THR1;

void SendPlaybackTarget(kv::devicelink::DeviceLink &link, const PlaybackTarget &target)
{
    const auto by = link.sentBy(kv::devicelink::Sender::Sequence);
    link.SendParamValue(CTRL_PID_REF, target.rpm);
    link.SendParamValue(CTRL_THR1, target.throttle);
}

float PlaybackScaleTop(const std::vector<float> &values)
{
    // The values must not be empty; FillSimulationTest calls this only when the column has rows. A
    // NaN or non-positive highest gives a top of 1.
    const float highest = *std::max_element(values.begin(), values.end());
    if (!(highest > 0))
        return 1;
    // The drawing places a scale's top a little above its own top edge.
    const double top = double(highest) * 1.2;
    const double step = kv::common::ScaleStep(top);
    // Example: a highest value of 85 gives 102, and a step of 10 rounds that up to 110.
    return float(std::ceil(top / step) * step);
}

void FillSimulationTest(kv::chart::KVView38 &chart, const CsvPlayback &playback)
{
    namespace c = kv::chart;
    const std::int16_t shown = chart.testsel();
    chart.setTestsel(c::TEST_SIMULATION);
    // Every channel of the simulation test is removed first, so a new load replaces the old
    // curves.
    while (chart.Test(c::TD_Channels).toInt() > 0)
        chart.RemoveCh(0);
    const PlaybackRows &rows = playback.rows();
    const auto count = std::int32_t(rows.size());
    struct Column {
        std::int16_t key;
        const char *name, *unit;
        int colour;
        const std::vector<float> &values;
    };
    const Column columns[] = {{1, "Time", "s", 0xA0A0A0, rows.time},
                              {c::CH_ROLLER, "Engine RPM", "RPM", 0x80FF00, rows.rpm},
                              {c::CH_ENGINE, "Throttle %", "%", 255, rows.throttle}};
    for (const Column &col : columns) {
        // A negative index means the chart added no channel; that column is skipped.
        const std::int16_t ch = chart.AddCh(col.key, count);
        if (ch < 0)
            continue;
        chart.setInfo(ch, c::chname, QString::fromLatin1(col.name));
        chart.setInfo(ch, c::chunit, QString::fromLatin1(col.unit));
        chart.setInfo(ch, c::chcolor, col.colour);
        chart.setInfo(ch, c::chfreq, playback.OriginalFreq);
        if (col.key == 1)
            chart.setInfo(ch, c::chvisible, false);
        for (std::int32_t j = 0; j < count; ++j)
            chart.setDataMatrix(j, ch, col.values[std::size_t(j)]);
        if (col.key != 1 && count > 0) {
            // The scale of the channel table would cut a curve above it.
            chart.setInfo(ch, c::chmax, PlaybackScaleTop(col.values));
            chart.setInfo(ch, c::chuppb, 0.0f);
            chart.setInfo(ch, c::chlowb, 0.0f);
        }
    }
    chart.setTest(c::TD_Freq0, playback.OriginalFreq);
    chart.setTestsel(shown);
}

bool PlaybackRun::Start(std::int64_t nowMs)
{
    // Cleared first, so a start with no rows leaves the run stopped.
    playing_ = false;
    if (playback_.seq_csv_rows() == 0)
        return false;
    const auto by = link_.sentBy(kv::devicelink::Sender::Sequence);
    link_.SendParamValue(CTRL_MODE, 1);
    playback_.Rewind();
    startMs_ = nowMs;
    pausedMs_ = -1;
    playing_ = true;
    // The elapsed time is 0 here, so the first row is sent.
    return Tick(nowMs);
}

bool PlaybackRun::Tick(std::int64_t nowMs)
{
    if (!playing_)
        return false;
    const std::optional<PlaybackTarget> target = playback_.TargetAt(nowMs - startMs_);
    if (!target) {
        playing_ = false;
        return false;
    }
    SendPlaybackTarget(link_, *target);
    return true;
}

void PlaybackRun::Stop()
{
    playing_ = false;
    const auto by = link_.sentBy(kv::devicelink::Sender::Sequence);
    link_.SendParamValue(CTRL_MODE, 0);
    link_.SendParamValue(CTRL_THR1, 0);
}

void PlaybackRun::Pause(std::int64_t nowMs)
{
    if (playing_ && pausedMs_ < 0)
        pausedMs_ = nowMs;
}

void PlaybackRun::Resume(std::int64_t nowMs)
{
    if (pausedMs_ < 0)
        return;
    // Example: paused at 5000 ms and resumed at 8000 ms, the start moves 3000 ms later, so the
    // elapsed time goes on from where it stood.
    startMs_ += nowMs - pausedMs_;
    pausedMs_ = -1;
}

double PlaybackRun::ElapsedSeconds(std::int64_t nowMs) const
{
    if (!playing_)
        return 0.0;
    // While paused, the elapsed time stays at the moment of the pause.
    return double((pausedMs_ < 0 ? nowMs : pausedMs_) - startMs_) / 1000.0;
}

} // namespace kv::automation
