/*
 * Drives the bench sequencer in one of three modes chosen at start: a phased rpm profile (mode 0),
 * a script file run line by line through SeqScriptRun (mode 1), or a CSV playback (any other
 * mode). One QTimer polls the monotonic clock at most 20 ms apart, and SeqTimer acts only once the
 * deadline due_ has passed, so interval_ may be anything from 0 up. StartSequencer calls the
 * mode's starter and finish() undoes it. endOwed_ carries a stopped profile's end until its idle
 * phase has run out on the timer, and only then does the SequenceEnded hook run. Profile values
 * and the script file name persist in the "sequencer" settings section.
 */
#include "Sequencer.h"

#include "frmSequencer.h"
#include "frmSequencerStatus.h"

#include "mainapp/common/App.h"
#include "mainapp/common/BenchHold.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/FileText.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Settings.h"
#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/common/Units.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/devicelink/Relays.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kv::automation
{

namespace
{

const QString kSection = QStringLiteral("sequencer");
// One profile tick is 0.1 s, the step SeqTimer adds to seq_phase_clock.
constexpr std::int64_t kProfileTickMs = 100;
// The Qt timer polls the clock at most this far apart.
constexpr int kPollMs = 20;

// Script text and its messages are kept as file bytes; this turns them back into a QString.
QString fromBytes(const std::string &s)
{
    return kv::common::fromFileBytes(QByteArray::fromStdString(s));
}

} // namespace

Sequencer::Sequencer(kv::common::App &app_, kv::common::Dialogs &dialogs_,
                     kv::devicelink::DeviceLink &link_, kv::devicelink::Relays &relays)
    : app(app_), dialogs(dialogs_), link(link_), relays_(relays)
{
    // The timer is a child of this object, and its ticks reach SeqTimer. The script callbacks are
    // bound once here and serve every later run.
    tmrSequencer = new QTimer(this);
    tmrSequencer->setObjectName(QStringLiteral("tmrSequencer"));
    connect(tmrSequencer, &QTimer::timeout, this, [this] { SeqTimer(); });
    bindScriptEnv();
}

Sequencer::~Sequencer()
{
    // A null pointer makes either delete do nothing.
    delete status_.data();
    delete window_.data();
}

QString Sequencer::setting(const QString &key, const QString &def) const
{
    return app.store.read(kv::common::kAppSettings, kSection, key, def);
}

void Sequencer::storeSetting(const QString &key, const QString &value)
{
    app.store.write(kv::common::kAppSettings, kSection, key, value);
}

void Sequencer::LoadSequencerSettings()
{
    using kv::common::readInteger;
    using kv::common::readSingle;
    SeqProfile &p = profile;
    const auto single = [this](const char *key, float def) {
        return readSingle(setting(QLatin1String(key), kv::common::plainSingle(def)));
    };
    p.seqStart = single("seqStart", 3000);
    p.seqMax = single("seqMax", 12000);
    p.seqEnd = single("seqEnd", 2000);
    // The seqTime defaults come from a default SeqProfile, so both agree.
    const SeqProfile defaults;
    for (int i = 0; i < 5; ++i)
        p.seqTime[std::size_t(i)] =
            single(("seqTime" + std::to_string(i)).c_str(), defaults.seqTime[std::size_t(i)]);
    p.optStop = readInteger(setting(QStringLiteral("optStop"), QStringLiteral("1")));
    p.seqThrottle_full = single("seqThrottle_full", 100);
    p.seqThrottle_off = single("seqThrottle_off", 0);
    p.seqOPR_time = single("seqOPR_time", 2);
    p.seqCLR_time = single("seqCLR_time", 2);
    playback.OriginalFreq = single("OriginalFreq", CsvPlayback::kDefaultFreq);
    csv_sepparator = setting(QStringLiteral("csv_sepparator"), QStringLiteral(";"));
    // The window's file box of older settings files, then the file itself.
    const QString txtFile =
        app.store.read(kv::common::kAppSettings, QStringLiteral("frmSequencer"), QStringLiteral("txtFile"));
    if (!txtFile.isEmpty())
        SeqOpenFile(txtFile, true);
    // FileName is read second and wins when both are set, since each open replaces seq_file_name.
    // Both opens are quiet, so a missing file shows no dialog here.
    const QString file = setting(QStringLiteral("FileName"), QString());
    if (!file.isEmpty())
        SeqOpenFile(file, true);
    SeqCalcRamps();
}

void Sequencer::SaveSequencerSettings()
{
    using kv::common::plainSingle;
    const SeqProfile &p = profile;
    kv::common::SettingsStore::Batch batch(app.store);
    storeSetting(QStringLiteral("seqStart"), plainSingle(p.seqStart));
    storeSetting(QStringLiteral("seqMax"), plainSingle(p.seqMax));
    storeSetting(QStringLiteral("seqEnd"), plainSingle(p.seqEnd));
    for (int i = 0; i < 5; ++i)
        storeSetting(QStringLiteral("seqTime") + QString::number(i), plainSingle(p.seqTime[std::size_t(i)]));
    storeSetting(QStringLiteral("optStop"), kv::common::plainInt(p.optStop));
    storeSetting(QStringLiteral("seqThrottle_full"), plainSingle(p.seqThrottle_full));
    storeSetting(QStringLiteral("seqThrottle_off"), plainSingle(p.seqThrottle_off));
    storeSetting(QStringLiteral("seqOPR_time"), plainSingle(p.seqOPR_time));
    storeSetting(QStringLiteral("seqCLR_time"), plainSingle(p.seqCLR_time));
    storeSetting(QStringLiteral("FileName"), seq_file_name);
    storeSetting(QStringLiteral("OriginalFreq"), plainSingle(playback.OriginalFreq));
}

void Sequencer::SeqCalcRamps()
{
    kv::automation::SeqCalcRamps(profile);
    if (window_)
        window_->ShowRamps();
}

bool Sequencer::seq_running() const
{
    return link.state.windows.seq_running;
}

// Timer ----------------------------------------------------------------------

bool Sequencer::timerEnabled() const
{
    return timerOn_;
}

// Sets the deadline from now and runs the Qt timer at the interval or 20 ms, whichever is less.
// With 100 ms the timer polls every 20 ms and SeqTimer skips the early polls; with 0 it fires on
// the next pass of the event loop. A CSV playback resumes from the same instant.
void Sequencer::enableTimer(std::int64_t intervalMs)
{
    const std::int64_t now = kv::platform::nowMs();
    interval_ = std::max<std::int64_t>(intervalMs, 0);
    due_ = now + interval_;
    timerOn_ = true;
    playbackRun.Resume(now);
    tmrSequencer->start(int(std::min<std::int64_t>(interval_, kPollMs)));
}

// Clears the profile's announced end time and pauses a playback. The SequenceEnded hook owed by
// finish() runs here only while the profile is short of its end phase; at phase 5, SeqProfilePhase
// settles that debt itself after sending the end set points.
void Sequencer::disableTimer()
{
    timerOn_ = false;
    link.state.windows.seq_end_ms = 0;
    tmrSequencer->stop();
    // A playback halts with its timer (pause, window closed).
    playbackRun.Pause(kv::platform::nowMs());
    // A stopped profile's end cut short: what waited for it follows now.
    if (seq_phase < 5 && std::exchange(endOwed_, false))
        kv::common::runHook(hooks.SequenceEnded);
}

// Restarts with the last interval. After a single step interval_ is 0, so the next script line
// runs at once.
void Sequencer::resumeTimer()
{
    enableTimer(interval_);
}

// Early polls return. The profile adds interval_ to the deadline, which keeps a steady cadence;
// the CSV mode sets the deadline from now instead. The script mode stops the timer before each
// line and lets scriptLine arm it again.
void Sequencer::SeqTimer()
{
    if (!timerOn_ || kv::platform::nowMs() < due_)
        return;
    switch (seq_mode) {
    case 0: {
        due_ += interval_;
        // The clamp keeps the index in 0..4 whatever seq_phase holds.
        const float limit = profile.seqTime[std::size_t(std::clamp(seq_phase, 0, 4))];
        if (window_)
            window_->ActualizaLinea(seq_phase, seq_phase_clock, limit);
        seq_phase_clock += 0.1;
        // A phase ends on the first tick whose clock is past its time, so it lasts a little over
        // seqTime seconds. The next phase's set points go out on that same tick.
        if (float(seq_phase_clock) > limit) {
            seq_phase_clock = 0;
            ++seq_phase;
            SeqProfilePhase();
        }
        break;
    }
    case 1:
        // The timer is stopped before the line runs, so the Step that scriptLine receives alone
        // decides when the next line runs.
        disableTimer();
        scriptLine();
        break;
    default:
        due_ = kv::platform::nowMs() + interval_;
        SeqCsvTick();
        if (!playbackRun.playing())
            StopSequencer();
        break;
    }
}

// Start and stop -------------------------------------------------------------

bool Sequencer::StartSequencer(int mode)
{
    // A stopped profile keeps its timer until its last phase.
    if (seq_running() || timerOn_)
        return false;
    // A table transfer owns the controller's stream until it ends.
    if (link.streamOwner) {
        // A refused start changes nothing, because no mode starter has run yet.
        if (hooks.ReportLater)
            hooks.ReportLater(QStringLiteral("A table transfer is running: the sequence cannot "
                                             "start until it has ended."),
                              QStringLiteral("Sequencer"));
        return false;
    }
    link.OperatorActs();
    switch (mode) {
    case 0:
        SeqStartProfile();
        break;
    case 1:
        // A script that cannot be read leaves the sequencer stopped, with no status panel or
        // window shown.
        if (!SeqStartScript())
            return false;
        break;
    default:
        if (!SeqStartCSV())
            return false;
        break;
    }
    if (hooks.StatusPanelVisible)
        hooks.StatusPanelVisible(true);
    kv::common::runHook(hooks.SetLinkState);
    if (app.cfg.show_seq_status != 0)
        showStatusWindow();
    return true;
}

void Sequencer::SeqStartProfile()
{
    // seq_running is set before SeqStatus, so the test data status shows a running sequence.
    link.state.windows.seq_running = true;
    seq_mode = 0;
    if (window_)
        window_->ActualizaLinea(0, 0, 1);
    SeqStatus(QStringLiteral("Started"));
    seq_phase = 0;
    seq_phase_clock = 0;
    // Phase 0's set points go out at once, not on the first tick.
    enableTimer(kProfileTickMs);
    SeqProfilePhase();
}

// Sends the set points of seq_phase. Phases 0 to 4 send them with their status. Phase 5 is the
// end: its first pair goes out before the timer stops and the rest after, then any owed
// SequenceEnded runs. A later phase does nothing.
void Sequencer::SeqProfilePhase()
{
    const QString status = QString::fromLatin1(SeqPhaseStatus(seq_phase));
    std::vector<std::pair<int, float>> params = SeqPhaseParams(profile, seq_phase);
    if (seq_phase < 5) {
        SeqStatus(status);
        for (const auto &[key, value] : params)
            sendParam(key, value);
        return;
    }
    if (seq_phase > 5)
        return;
    sendParam(params.front().first, params.front().second);
    // disableTimer runs with seq_phase at 5, so it leaves endOwed_ for the exchange below.
    disableTimer();
    if (window_)
        window_->ActualizaBotones(false);
    for (std::size_t i = 1; i < params.size(); ++i)
        sendParam(params[i].first, params[i].second);
    SeqStatus(status);
    // A stopped profile has finished: what waited for its end follows.
    if (std::exchange(endOwed_, false))
        kv::common::runHook(hooks.SequenceEnded);
}

void Sequencer::StopSequencer()
{
    finish(true);
}

// Shared by every stop. A nested call while a finish is in progress returns at once. throttleOff
// is false only when a script ends on its own.
void Sequencer::finish(bool throttleOff)
{
    if (stopping_)
        return;
    stopping_ = true;
    if (window_)
        window_->ActualizaBotones(false);
    switch (seq_mode) {
    case 0:
        // The idle phase's set points at once, throttle first; the timer
        // (when it runs) then ends the profile as usual.
        if (throttleOff && seq_running() && seq_phase < 5)
            for (const auto &[key, value] : SeqPhaseParams(profile, 4))
                sendParam(key, value);
        // Example: with seqTime[4] of 2 s, seq_end_ms becomes due_ + 2000, the next tick's
        // deadline plus the idle phase. endOwed_ then holds SequenceEnded back until phase 5, or
        // until the timer is stopped first. With the timer already off, nothing is owed and the
        // hook runs at the end of this call.
        if (seq_phase < 5) {
            seq_phase = 4;
            seq_phase_clock = 0;
            // Its idle phase's time passes before the end phase, on the
            // timer's ticks: no run is armed or started until then.
            if (timerOn_) {
                link.state.windows.seq_end_ms =
                    due_ + std::llround(double(profile.seqTime[4]) * 1000.0);
                endOwed_ = true;
            }
        }
        break;
    case 1:
        // Only the highlighted line and the timer are cleared here. The throttle goes to 0 unless
        // the script ended by itself.
        markedLine_ = 0;
        if (window_)
            window_->ClearHighlight();
        disableTimer();
        if (throttleOff && seq_running())
            sendParam(kv::chart::CTRL_THR1, 0);
        SeqStatus(QStringLiteral("Finish"));
        break;
    default:
        disableTimer();
        if (window_)
            window_->HidePlaybackCursor();
        if (seq_running())
            playbackRun.Stop();
        break;
    }
    if (hooks.StatusPanelVisible)
        hooks.StatusPanelVisible(false);
    closeStatusWindow();
    // seq_running drops here even for a profile still running out its idle phase. Until that ends,
    // StartSequencer refuses because timerOn_ is still set.
    link.state.windows.seq_running = false;
    kv::common::runHook(hooks.SetLinkState);
    if (hooks.TestDataStatus)
        hooks.TestDataStatus(QString(), false);
    stopping_ = false;
    if (!endOwed_)
        kv::common::runHook(hooks.SequenceEnded);
}

// Stops only a running sequence, but always shows the popup.
void Sequencer::SeqEmergencyStop()
{
    QString text = QStringLiteral("Emergency Stop Activated");
    if (seq_running()) {
        StopSequencer();
        text += QStringLiteral("\r\nSequencer Stopped");
    }
    if (hooks.ShowPopup)
        hooks.ShowPopup(text);
}

void Sequencer::SeqStatus(const QString &text)
{
    if (hooks.StatusPanelText)
        hooks.StatusPanelText(text);
    if (status_)
        status_->setStatus(text);
    if (hooks.TestDataStatus)
        hooks.TestDataStatus(text, seq_running());
}

// Every set point the sequencer sends passes through here. The object from sentBy(Sequence) stays
// in scope until the send returns, and the key is narrowed to 16 bits.
void Sequencer::sendParam(int key, float value)
{
    const auto by = link.sentBy(kv::devicelink::Sender::Sequence);
    link.SendParamValue(std::int16_t(key), value);
}

// Script ---------------------------------------------------------------------

bool Sequencer::SeqOpenFile(const QString &name, bool quiet)
{
    // An empty name changes nothing. Any other name becomes seq_file_name and clears the old
    // script, even when the open then fails.
    if (name.isEmpty())
        return false;
    seq_file_name = name;
    script = SeqScript{};
    QFile file(name);
    QString problem;
    if (!file.open(QIODevice::ReadOnly))
        problem = file.errorString();
    else // one byte past the limit tells a file too large
        script = ReadSeqScript(file.read(qint64(kSeqScriptMaxBytes) + 1).toStdString());
    // A file refused whole is named, here and when a start is refused.
    if (problem.isEmpty() && script.error && script.error->line == 0)
        script.error->message =
            kv::common::toFileBytes(
                QStringLiteral("The script %1 is not read: %2 (a script holds a few hundred "
                               "lines).")
                    .arg(name, fromBytes(script.error->message)))
                .toStdString();
    // Any script error refuses the file, even one on a later line where the earlier lines are
    // kept.
    if (problem.isEmpty() && script.error)
        problem = fromBytes(script.error->message);
    // A failed open reads no line and sets no error, so the failure itself becomes a line-0 error
    // for scriptError to report.
    if (!problem.isEmpty() && script.lines.empty() && !script.error)
        script.error = SeqReadError{0, problem.toStdString()};
    if (window_)
        window_->ShowScript();
    if (hooks.ScriptFileChanged)
        hooks.ScriptFileChanged(name);
    if (!problem.isEmpty() && !quiet)
        dialogs.warning(problem, QStringLiteral("OpenFile"), window_);
    // True only when the file opened and was read without error.
    return problem.isEmpty();
}

QString Sequencer::scriptError() const
{
    return script.error ? fromBytes(script.error->message) : QString();
}

bool Sequencer::SeqStartScript()
{
    // The file is read again at each start, so edits since the last open take effect. A failure is
    // reported through ReportLater, and the sequencer stays stopped.
    if (!SeqOpenFile(seq_file_name, true)) {
        const QString why = seq_file_name.isEmpty() ? QStringLiteral("No script file is chosen.")
                                                    : scriptError();
        if (hooks.ReportLater)
            hooks.ReportLater(QStringLiteral("The script cannot start.\n") + why,
                              QStringLiteral("Sequencer"));
        return false;
    }
    link.state.windows.seq_running = true;
    seq_mode = 1;
    scriptRun.start(&script);
    // The first line runs at once, inside StartSequencer.
    scriptLine();
    return true;
}

void Sequencer::scriptLine()
{
    // After a stop between timer ticks, nothing more runs.
    if (!seq_running())
        return;
    const SeqScriptRun::Step step = scriptRun.step();
    switch (step.kind) {
    case SeqScriptRun::Step::Next:
        // seq_single_step lasts for one line: after it the window pauses and the timer stays off.
        if (seq_single_step) {
            seq_single_step = false;
            if (window_)
                window_->Pause();
            // Paused: resuming runs the next line.
            interval_ = 0;
            return;
        }
        enableTimer(0); // every line yields to the event loop
        return;
    case SeqScriptRun::Step::Wait:
        enableTimer(step.waitMs);
        return;
    case SeqScriptRun::Step::End:
        // A script that ends on its own leaves the throttle as it is. When test_sequencer is set,
        // query_unload is called on the window.
        finish(false);
        if (link.state.run.test_sequencer != 0 && window_)
            window_->query_unload();
        return;
    case SeqScriptRun::Step::Error:
        // An error stops with the throttle at 0, and the message is reported after the stop.
        finish(true);
        if (hooks.ReportLater)
            hooks.ReportLater(fromBytes(step.message), QStringLiteral("Sequencer"));
        return;
    }
}

void Sequencer::bindScriptEnv()
{
    SeqScriptEnv &e = scriptRun.env;
    e.SendParam = [this](int key, float value) { sendParam(key, value); };
    e.SetRelay = [this](int relay, bool on) {
        const auto by = link.sentBy(kv::devicelink::Sender::Sequence);
        relays_.SetRelay(relay, on);
    };
    // Values arrive as double. The flags take any nonzero value, and the integer settings are
    // truncated; the run has already rounded the rpm values.
    e.SetRunSetting = [this](SeqRunSetting which, double v) {
        kv::common::SettingsState &c = app.cfg;
        switch (which) {
        case SeqRunSetting::AutomaticStart:
            c.automatic_start = v != 0;
            break;
        case SeqRunSetting::AutomaticStop:
            c.automatic_stop = v != 0;
            break;
        case SeqRunSetting::StopMode:
            c.stopmode = std::int32_t(v);
            break;
        case SeqRunSetting::RpmRatio:
            kv::common::SetRpmRatio(app, float(v));
            break;
        case SeqRunSetting::AutoRpmStart:
            c.auto_rpm_start = std::int32_t(v);
            break;
        case SeqRunSetting::AutoRpmStop:
            c.auto_rpm_stop = std::int32_t(v);
            break;
        }
    };
    // Only the code's low byte indexes the live values: code 0x1A3 reads entry 0xA3.
    e.ChannelValue = [this](int code) { return link.state.live.ch_value[std::size_t(code & 0xFF)]; };
    e.LinkStreaming = [this] { return link.state.link.link_state == 4; };
    e.RequestRecord = [this] {
        const auto by = link.sentBy(kv::devicelink::Sender::Sequence);
        link.SendLetters(QStringLiteral("D"));
    };
    e.TestRunning = [this] { return link.state.run.test_running; };
    e.PostCountRunning = [this] { return link.state.run.post_count_left != 0; };
    e.StartOfTest = [this] { kv::common::runHook(hooks.StartOfTest); };
    // A question or any other modal window holds the bench: the recording
    // starts once it is answered.
    e.RecordHeld = [this] {
        return kv::common::BenchHeld(
            dialogs, this,
            QStringLiteral("A question is open: the script records once it is answered."),
            {hooks.StatusComment, hooks.TakeBackComment});
    };
    e.CloseLiveWindow = [this] {
        kv::common::runHook(hooks.CloseLiveWindow);
        if (window_)
            window_->activateWindow();
    };
    // Marks and highlights the line and shows it as the status, e.g. "(12) TIME 5".
    e.LineEntered = [this](int line, const std::string &command) {
        markedLine_ = line;
        if (window_)
            window_->actualizar(line);
        SeqStatus(QStringLiteral("(%1) ").arg(line) + fromBytes(command));
    };
    e.ShowLoop = [this](int count, bool visible) {
        // Hiding happens only while the sequencer window is open.
        if (!visible && !window_)
            return;
        if (window_)
            window_->UpdateLblLoop(count, visible);
        if (status_)
            status_->UpdateLblLoop(count, visible);
    };
    // A loop's jump moves the highlight without a status line; LineEntered follows when that line
    // runs.
    e.LoopJump = [this](int line) {
        markedLine_ = line;
        if (window_)
            window_->actualizar(line);
    };
    e.ShowChannel = [this](int code, float value) {
        if (window_)
            window_->ShowChannel(code, value);
    };
    e.HideChannel = [this] {
        if (window_)
            window_->HideChannel();
    };
}

// Windows --------------------------------------------------------------------

frmSequencer *Sequencer::window() const
{
    return window_;
}

frmSequencerStatus *Sequencer::statusWindow() const
{
    return status_;
}

frmSequencer *Sequencer::showWindow()
{
    // The window is made once, owned by the main window when the hook gives one. A later call
    // refreshes the existing window before bringing it forward.
    if (!window_) {
        QWidget *owner = hooks.MainWindow ? hooks.MainWindow() : nullptr;
        window_ = new frmSequencer(*this, owner);
    } else {
        window_->ShowSequenceState(); // closed, not yet deleted
        window_->ShowWhereItStands();
    }
    kv::common::BringForward(window_);
    return window_;
}

void Sequencer::showStatusWindow()
{
    // Created once, owned by the main window when the hook gives one, and reused by every later
    // call.
    if (!status_) {
        QWidget *owner = hooks.MainWindow ? hooks.MainWindow() : nullptr;
        status_ = new frmSequencerStatus(*this, owner);
    }
    status_->show();
}

void Sequencer::closeStatusWindow()
{
    if (status_)
        status_->unload();
}

} // namespace kv::automation
