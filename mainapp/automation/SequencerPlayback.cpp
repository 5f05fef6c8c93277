// Mode 2 of the sequencer: loading a playback file, its start and the
// follow-up on every tick of tmrSequencer.
#include "Sequencer.h"

#include "frmSequencer.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "platform/MonoClock.h"

namespace kv::automation
{

namespace
{
// The rows go out as often as the controller's own playback sends them.
constexpr std::int64_t kPlaybackTickMs = 15;
} // namespace

bool Sequencer::SeqLoadCSV(const QString &path)
{
    if (path.isEmpty())
        return true;
    QString error;
    if (!playback.SeqLoadCSV(path, csv_sepparator, error)) {
        // Refused: the file loaded before stays, drawn as it was.
        dialogs.warning(error, QStringLiteral("OpenFile"), window_);
        return false;
    }
    csv_file_name = path;
    if (app.chart)
        FillSimulationTest(*app.chart, playback);
    if (window_)
        window_->ShowPlayback();
    return true;
}

bool Sequencer::SeqStartCSV()
{
    seq_mode = 2;
    link.state.windows.seq_running = true;
    if (!playbackRun.Start(kv::platform::nowMs())) {
        StopSequencer();
        if (hooks.ReportLater)
            hooks.ReportLater(QStringLiteral("The playback cannot start: no playback file is loaded."),
                              QStringLiteral("Sequencer"));
        return false;
    }
    enableTimer(kPlaybackTickMs);
    if (window_)
        window_->ShowPlaybackTime(0);
    return true;
}

void Sequencer::SeqCsvTick()
{
    const std::int64_t now = kv::platform::nowMs();
    if (playbackRun.Tick(now) && window_)
        window_->ShowPlaybackTime(playbackRun.ElapsedSeconds(now));
}

} // namespace kv::automation
