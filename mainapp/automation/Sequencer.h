// The sequencer engine: its settings, the start and stop of a sequence, the
// five-phase profile, the script and the CSV playback run on the ticks of
// `tmrSequencer`,
// the status texts and the reaction to the controller's emergency message.
// The timer's tick is a plain handler that reads the one clock, so tests
// drive it on the test clock.
#pragma once

#include "CsvPlayback.h"
#include "PlaybackRun.h"
#include "SeqScript.h"
#include "SeqScriptRun.h"
#include "SequencerProfile.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QTimer;
class QWidget;

namespace kv::common
{
class App;
class Dialogs;
} // namespace kv::common
namespace kv::devicelink
{
class DeviceLink;
class Relays;
} // namespace kv::devicelink

namespace kv::automation
{

class frmSequencer;
class frmSequencerStatus;

struct SequencerHooks {
    // The main window's status-bar panel "sequencer".
    std::function<void(const QString &text)> StatusPanelText;
    std::function<void(bool visible)> StatusPanelVisible;
    // The test set-up panel in the gauges window: status text and lamp.
    std::function<void(const QString &text, bool running)> TestDataStatus;
    // The script file chosen (the set-up panel shows it).
    std::function<void(const QString &file)> ScriptFileChanged;
    std::function<void(const QString &text)> ShowPopup;
    // The main window's status-bar panel "comment".
    std::function<void(const QString &text)> StatusComment;
    // Clears the comment while it still reads `text`.
    std::function<void(const QString &text)> TakeBackComment;
    // A message box, shown once the current event is over.
    std::function<void(const QString &text, const QString &title)> ReportLater;
    std::function<void()> StartOfTest;
    // The link decides again whether the controller streams.
    std::function<void()> SetLinkState;
    // The sequence has stopped: the controller's stream is no longer its own.
    std::function<void()> SequenceEnded;
    // RECORD OFF: the gauges frame window closes.
    std::function<void()> CloseLiveWindow;
    std::function<void()> ShowPIDConfiguration;
    std::function<void()> ShowPIDMonitor;
    // The main window (the status window's first place, the windows' owner).
    std::function<QWidget *()> MainWindow;
    // The main window's tool bar image of a key.
    std::function<QIcon(const QString &key)> ToolbarIcon;
};

class Sequencer : public QObject
{
public:
    Sequencer(kv::common::App &app, kv::common::Dialogs &dialogs,
              kv::devicelink::DeviceLink &link, kv::devicelink::Relays &relays);
    ~Sequencer() override;

    SequencerHooks hooks;
    kv::common::App &app;
    kv::common::Dialogs &dialogs;
    kv::devicelink::DeviceLink &link;

    // Settings.
    SeqProfile profile;
    QString seq_file_name;
    QString csv_sepparator = QStringLiteral(";");
    void LoadSequencerSettings();
    void SaveSequencerSettings();
    void SeqCalcRamps();
    QString setting(const QString &key, const QString &def) const;
    void storeSetting(const QString &key, const QString &value);

    // The engine.
    std::int16_t seq_mode = 0;
    int seq_phase = 0;
    double seq_phase_clock = 0;
    bool seq_single_step = false;
    bool seq_running() const;
    // Refused (false) while a sequence runs or a stopped profile still
    // winds down, and for a script that cannot be read.
    bool StartSequencer(int mode);
    // An operator's stop: the throttle closes at once.
    void StopSequencer();
    void SeqEmergencyStop();
    void SeqStatus(const QString &text);
    // One tick of tmrSequencer: acts once its interval has passed on the clock.
    void SeqTimer();

    // The timer: its interval on the clock, paused and resumed by the window.
    QTimer *tmrSequencer = nullptr;
    bool timerEnabled() const;
    void enableTimer(std::int64_t intervalMs);
    void disableTimer();
    void resumeTimer();

    // The script: read from its file; false (and a message) when it cannot
    // be read or has an error. `quiet`: no message.
    SeqScript script;
    SeqScriptRun scriptRun;
    bool SeqOpenFile(const QString &name, bool quiet = false);
    QString scriptError() const;
    // The script line the window marks (0: none).
    int markedLine() const { return markedLine_; }

    // CSV playback (mode 2): the loaded file and its run.
    CsvPlayback playback;
    PlaybackRun playbackRun{playback, link};
    // The playback file loaded last.
    QString csv_file_name;
    // Loads a playback file into the chart control's simulation test;
    // false (and the "OpenFile" warning) when it cannot be used.
    bool SeqLoadCSV(const QString &path);

    // Windows.
    frmSequencer *showWindow();
    frmSequencer *window() const;
    frmSequencerStatus *statusWindow() const;
    // Shown without a sequence too (the step test's picture).
    void showStatusWindow();
    void closeStatusWindow();

private:
    void bindScriptEnv();
    void SeqStartProfile();
    void SeqProfilePhase();
    bool SeqStartScript();
    void scriptLine();
    bool SeqStartCSV();
    void SeqCsvTick();
    void finish(bool throttleOff);
    void sendParam(int key, float value);

    kv::devicelink::Relays &relays_;
    QPointer<frmSequencer> window_;
    QPointer<frmSequencerStatus> status_;
    std::int64_t interval_ = 100;
    std::int64_t due_ = 0;
    bool timerOn_ = false;
    bool stopping_ = false;
    // A stopped profile runs its end: the end of the sequence is told once
    // that has finished.
    bool endOwed_ = false;
    int markedLine_ = 0;
};

} // namespace kv::automation
