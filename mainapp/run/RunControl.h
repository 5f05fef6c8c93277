// The course of one run on the main window: the start button with its
// debounce and its choice between arming, starting and stopping, the start
// of a test, its end, the stop timer, the trimming of the test list and the
// automatic-start panel. The main window, the test files, the link state
// machine and the set-up panel are plugged in by the composition root as
// hooks (an empty hook, in tests, skips its step).
#pragma once

#include "mainapp/common/HookList.h"
#include "mainapp/common/ModalWatch.h"

#include "chartcontrol/link/ByteRing.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

namespace kv::analysis
{
class TestGrid;
struct TestContext;
} // namespace kv::analysis
namespace kv::automation
{
class Automation;
}
namespace kv::channels
{
class ChannelTable;
}
namespace kv::common
{
class App;
class Dialogs;
} // namespace kv::common
namespace kv::devicelink
{
class DeviceLink;
}
namespace kv::gaugewin
{
class GaugesWindows;
}

namespace kv::run
{

class frmMessage;

// Why a test ends: the operator's stop (Esc, the start button, the
// automatic stop, the program closing), or a link lost while it runs.
enum class EndCause { Stop, LinkLost };

struct RunHooks {
    // Tests: recalculation, colours, grid cells, saving.
    std::function<void(bool recalculate)> ActualizaTodo;
    std::function<void()> ActualizaColoresEnsayos;
    std::function<void()> ActualizaGrid;
    // Saves without any question or message box (a name clash takes the
    // next free name); false when the file was not written. `error` says
    // what the operator should be told, also after a save.
    std::function<bool(int test, QString &error)> SaveTestFile;
    std::function<void(int test)> SelectTest;
    std::function<void()> AddAuxChannels;
    // The sequencer, `mode` 1: script.
    std::function<void(int mode)> StartSequencer;
    std::function<void()> StopSequencer;
    // The link state machine decides again whether the controller streams.
    std::function<void()> SetLinkState;
    std::function<void()> EnableRunTimer;
    // A run the operator drives (started with the start button, not by the
    // sequencer) records and the controller was told to stream.
    std::function<void()> OperatorRunStarted;
    // The recording has ended, whoever started it.
    std::function<void()> RecordingEnded;
    // The main window: REC box and toolbar, commands, status and popup.
    std::function<void(bool visible)> ShowRecording;
    std::function<void()> EnableMenus;
    std::function<void(const QString &text)> StatusComment;
    // Clears the comment while it still reads `text`.
    std::function<void(const QString &text)> TakeBackComment;
    std::function<void()> HidePopup;
    std::function<void(const QString &text)> ShowPopup;
    // The test set-up panel in the gauges window.
    std::function<void(bool enabled)> TestDataEnable;
    std::function<void()> TestDataInertial;
    std::function<void(const QString &name)> TestDataName;
    // The set-up panel sends its test type's set points, as at arming.
    std::function<void()> TestDataTypeSetPoints;
    // A message shown once the start or the end is over (never inside it,
    // which may run inside the controller's byte decoder).
    std::function<void(const QString &text)> ReportLater;

    kv::common::HookList hookList() const
    {
        return {KV_HOOK(ActualizaTodo),
                KV_HOOK(ActualizaColoresEnsayos),
                KV_HOOK(ActualizaGrid),
                KV_HOOK(SaveTestFile),
                KV_HOOK(SelectTest),
                KV_HOOK(AddAuxChannels),
                KV_HOOK(StartSequencer),
                KV_HOOK(StopSequencer),
                KV_HOOK(SetLinkState),
                KV_HOOK(EnableRunTimer),
                KV_HOOK(OperatorRunStarted),
                KV_HOOK(RecordingEnded),
                KV_HOOK(ShowRecording),
                KV_HOOK(EnableMenus),
                KV_HOOK(StatusComment),
                KV_HOOK(TakeBackComment),
                KV_HOOK(HidePopup),
                KV_HOOK(ShowPopup),
                KV_HOOK(TestDataEnable),
                KV_HOOK(TestDataInertial),
                KV_HOOK(TestDataName),
                KV_HOOK(TestDataTypeSetPoints),
                KV_HOOK(ReportLater)};
    }
};

class RunControl : public QObject
{
public:
    RunControl(kv::common::App &app, kv::common::Dialogs &dialogs,
               kv::channels::ChannelTable &channels, kv::devicelink::DeviceLink &link,
               kv::automation::Automation &automation, kv::gaugewin::GaugesWindows &gauges,
               kv::analysis::TestContext &context);
    ~RunControl() override;

    RunHooks hooks;

    // The start button (every caller passes 0).
    void ButtonPressed(float pulsacion = 0);
    // The controller's start button while the histogram or the comment
    // editor is open does nothing: the status bar says why until the window
    // closes.
    void HeldByToolWindow();
    void StartOfTest();
    // Every end of a test goes through here, whatever ends it: the
    // controller gets the end of test, the test keeps its rows up to the
    // last one received, is saved as the settings say, and the operator is
    // told why it ended when it was not the stop.
    void EndOfTest(EndCause cause = EndCause::Stop);
    // The link went silent; its last data arrived at `lastDataMs` (the
    // monotonic clock). A running test or sequence ends: nothing the
    // program drove goes on when the controller comes back.
    void LinkLost(std::int64_t lastDataMs);
    // A sequence has stopped. A run armed under it, whose set points it
    // refused, gets them now, or is disarmed with a message when the link
    // is lost or held.
    void SequenceEnded();
    // Before the program asks to save and closes: a running test ends as
    // the stop ends it, an armed one is disarmed, and the controller is
    // told to stop streaming.
    void EndForClose();
    // The close's save question was answered. Going on, the live window
    // kept through the question closes; cancelled, the status bar says
    // what the close had already done.
    void CloseAnswered(bool goesOn);
    // A table transfer ended: a start it held back goes on, unless a
    // command that closes the bench ended it (`cut`): then the start is
    // dropped, and the operator told so.
    void TransferEnded(bool cut = false);
    void TrimTests();

    // The stop timer: started by the stop request; its tick ends the test
    // once 1000 ms have passed on the clock since the start and every byte
    // that arrived was taken.
    void StartStopTimer();
    void tmrStop_Timer();
    // 5 s after a test ended with the gauges window kept.
    void tmrEndOfTest_Timer();

    // The automatic-start panel: shows panel `mensaje` (0, 1 or 2).
    void vermensaje(int mensaje);
    // One update of the automatic-start panel.
    void actualizarMensaje();
    void CloseMessage();
    frmMessage *messageWindow() const;

    QTimer *tmrStop = nullptr;
    QTimer *tmrEndOfTest = nullptr;
    // The automatic-start panel was opened for the coming test.
    bool autostart_shown = false;

    static constexpr std::int32_t kPreTrigger = 50;
    static constexpr std::int64_t kDebounceMs = 500;
    static constexpr std::int64_t kStopTimerMs = 1000;
    static constexpr int kEndOfTestMs = 5000;

private:
    bool askNotConnected();
    // Which start a table transfer holds back.
    enum class HeldStart { None, Arm, Request, Recording };
    bool heldForTransfer(HeldStart start);
    // True while the operator is asked anything; the status bar says so
    // until nothing asks any more.
    bool heldByQuestion();
    // A stopped sequence still runs its end: no run is armed or started
    // until it has finished, and the operator is told when that is.
    bool heldBySequenceEnd(HeldStart start);
    // Says `text` in the status bar and, once the start or the end is
    // over, in a box.
    void tell(const QString &text);
    bool typeRunnable();
    void arm();
    void startRequest();
    void addRecordedChannels();
    void stopTheStopTimer();
    int runningTestIndex() const;
    bool dropOldestTest();
    void brakeTakeover();
    void tellLinkLost(std::int64_t lastDataMs, bool testEnded);
    // The link counted errors while test `name` ran: the operator is told
    // their counts and when they came.
    void tellLineErrors(const QString &name, const QString &errors);
    // Test `name` began from a press the controller streamed nothing after:
    // the operator is told how long after the press, and at which roller
    // speed, its rows begin.
    void tellUnstreamedStart(const QString &name);
    void fillResults(int test);
    void resultPopup(int test);

    kv::common::App &app_;
    kv::common::Dialogs &dialogs_;
    kv::channels::ChannelTable &channels_;
    kv::devicelink::DeviceLink &link_;
    kv::automation::Automation &automation_;
    kv::gaugewin::GaugesWindows &gauges_;
    kv::analysis::TestContext &context_;
    kv::analysis::TestGrid &tests_;
    QPointer<frmMessage> message_;
    bool pressedBefore_ = false;
    // When the last accepted press happened, as the link knows it.
    kv::chart::Arrival last_press_;
    // When the last arming took effect: no start begins before it.
    std::int64_t armedMs_ = -1;
    // The press of the running test's start, when the program asked the
    // controller to stream only after it.
    std::optional<kv::chart::Arrival> unstreamedPress_;
    bool notConnectedShown_ = false;
    // Waits for the tool window that held a press to close.
    kv::common::ModalWatch toolWindowClosed_;
    std::int64_t stopStarted_ = 0;
    // While EndOfTest runs: the gauges window it closes does not press.
    bool ending_ = false;
    // While StartOfTest reads the bytes that waited: a press among them
    // asked for this start.
    bool startingTest_ = false;
    HeldStart heldStart_ = HeldStart::None;
    // The box that says so, closed once the transfer has ended.
    QPointer<QMessageBox> heldBox_;
    // Messages of a start, shown after it.
    QStringList startErrors_;
    // What the close did before its question.
    struct CloseDone {
        bool test = false, sequence = false, transfer = false, throttle = false;
    };
    CloseDone closeDone_;
};

} // namespace kv::run
