// The start button and the start of a test.
#include "RunControl.h"

#include "frmMessage.h"

#include "mainapp/analysis/TestCreation.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Automation.h"
#include "mainapp/channels/ChannelKey.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/BenchHold.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/TextHelpers.h"
#include "mainapp/common/Units.h"
#include "mainapp/common/UsageLog.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/MDIgauge.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kv::run
{

using kv::common::runHook;

RunControl::RunControl(kv::common::App &app, kv::common::Dialogs &dialogs,
                       kv::channels::ChannelTable &channels, kv::devicelink::DeviceLink &link,
                       kv::automation::Automation &automation, kv::gaugewin::GaugesWindows &gauges,
                       kv::analysis::TestContext &context)
    : app_(app), dialogs_(dialogs), channels_(channels), link_(link), automation_(automation),
      gauges_(gauges), context_(context), tests_(context.tests),
      toolWindowClosed_([this] { return link_.state.windows.tool_window_open; })
{
    tmrStop = new QTimer(this);
    tmrStop->setObjectName(QStringLiteral("tmrStop"));
    tmrStop->setInterval(int(kStopTimerMs));
    connect(tmrStop, &QTimer::timeout, this, &RunControl::tmrStop_Timer);
    tmrEndOfTest = new QTimer(this);
    tmrEndOfTest->setObjectName(QStringLiteral("tmrEndOfTest"));
    tmrEndOfTest->setInterval(kEndOfTestMs);
    connect(tmrEndOfTest, &QTimer::timeout, this, &RunControl::tmrEndOfTest_Timer);
    automation_.hooks.EnableStopTimer = [this] { StartStopTimer(); };
}

RunControl::~RunControl()
{
    delete message_;
}

bool RunControl::askNotConnected()
{
    if (link_.state.link.connected != 0 || notConnectedShown_)
        return true;
    notConnectedShown_ = true;
    return dialogs_.question(app_.lang_text(153));
}

// A question or any other modal window holds the bench: its answer acts on
// tests a run would move.
bool RunControl::heldByQuestion()
{
    return kv::common::BenchHeld(dialogs_, this,
                                 QStringLiteral("A question is open: answer it before the start "
                                                "button can arm or start a run."),
                                 {hooks.StatusComment, hooks.TakeBackComment});
}

void RunControl::HeldByToolWindow()
{
    kv::common::BenchHeld(toolWindowClosed_, this,
                          QStringLiteral("The histogram or the comment editor is open: the "
                                         "controller's start button does nothing until it "
                                         "closes."),
                          {hooks.StatusComment, hooks.TakeBackComment});
}

void RunControl::ButtonPressed(float)
{
    if (ending_ || startingTest_)
        return;
    // A press during a recording stops it: that arms and starts nothing.
    if (!link_.state.run.test_running && heldByQuestion())
        return;
    runHook(hooks.HidePopup);
    // A bounce only when the two presses surely came within the limit: a
    // press whose time lies in a span may have come later.
    const kv::chart::Arrival at = link_.pressMoment();
    if (pressedBefore_ && at.ms - last_press_.earliestMs < kDebounceMs)
        return;
    pressedBefore_ = true;
    last_press_ = at;
    if (!askNotConnected())
        return;
    const kv::devicelink::DeviceLinkState &s = link_.state;
    if (!s.windows.gauges_open && !s.run.test_running) {
        arm();
        return;
    }
    if (s.link.link_state != 4 || s.run.test_running) {
        automation_.SeqRequestStop();
        return;
    }
    if (!typeRunnable())
        return;
    if (s.run.test_sequencer != 0) {
        if (hooks.StartSequencer)
            hooks.StartSequencer(1);
        return;
    }
    const kv::common::SettingsState &cfg = app_.cfg;
    if (cfg.test_type_mode == 0 && cfg.automatic_start != 0 && !autostart_shown) {
        autostart_shown = true;
        vermensaje(2);
        return;
    }
    startRequest();
}

// A test type the controller cannot run is refused, never replaced.
bool RunControl::typeRunnable()
{
    const kv::common::SettingsState &cfg = app_.cfg;
    const int needs = kv::common::TestTypeModel(cfg.test_type_mode);
    if (cfg.device_model >= needs)
        return true;
    const QString model =
        cfg.device_model > 0 ? QString::number(cfg.device_model) : QStringLiteral("?");
    const QString text = QStringLiteral("The controller (KV") + model +
                         QStringLiteral(") cannot run the test type chosen in the set-up panel: "
                                        "it needs a controller of model ") +
                         QString::number(needs) + QStringLiteral(" or later. No test started.");
    tell(text);
    return false;
}

void RunControl::arm()
{
    // The gauges window sends the chosen test's set points as it opens.
    if (heldBySequenceEnd(HeldStart::Arm) || heldForTransfer(HeldStart::Arm))
        return;
    if (hooks.StatusComment)
        hooks.StatusComment(app_.lang_text(154));
    link_.OperatorActs();
    gauges_.env.shared.gauges_only = false;
    link_.state.rows.sample_pos = -1;
    link_.state.rows.frame_pos = 0;
    armedMs_ = kv::platform::nowMs();
    const auto by = link_.sentBy(kv::devicelink::Sender::Arming);
    gauges_.ShowGaugesWindow();
}

void RunControl::SequenceEnded()
{
    if (!link_.gate.TakeRefusedUnderSequence())
        return;
    const kv::devicelink::DeviceLinkState &s = link_.state;
    if (!s.windows.gauges_open || s.run.test_running)
        return;
    // Ended by a loss, or held after one: nothing goes out, so the run its
    // set points never reached is not left armed.
    if (link_.gate.held()) {
        gauges_.CloseGaugesWindow();
        const QString text = QStringLiteral(
            "The sequence has stopped: the run armed while it ran is disarmed, as its set "
            "points never reached the controller. Arm it again.");
        tell(text);
        return;
    }
    const auto by = link_.sentBy(kv::devicelink::Sender::Arming);
    runHook(hooks.TestDataTypeSetPoints);
}

void RunControl::tell(const QString &text)
{
    if (hooks.StatusComment)
        hooks.StatusComment(text);
    if (hooks.ReportLater)
        hooks.ReportLater(text);
}

bool RunControl::heldBySequenceEnd(HeldStart start)
{
    const std::int64_t end = link_.state.windows.seq_end_ms;
    if (end == 0)
        return false;
    const double seconds = double(std::max<std::int64_t>(end - kv::platform::nowMs(), 0)) / 1000.0;
    const QString text =
        (start == HeldStart::Arm
             ? QStringLiteral("The stopped sequence is still running its end: the run can be "
                              "armed once it has finished, in %1 s.")
             : QStringLiteral("The stopped sequence is still running its end: the test can "
                              "start once it has finished, in %1 s."))
            .arg(QString::number(seconds, 'f', 1));
    tell(text);
    return true;
}

// A table transfer holds the controller's byte stream: no recording shares
// it. The start waits for its end, and the operator is told once.
bool RunControl::heldForTransfer(HeldStart start)
{
    if (!link_.streamOwner)
        return false;
    const bool told = heldStart_ != HeldStart::None;
    heldStart_ = start;
    if (!told)
        heldBox_ = dialogs_.notice(
            start == HeldStart::Arm
                ? QStringLiteral("A table transfer is running: the run is armed once it has ended.")
                : QStringLiteral(
                      "A table transfer is running: the test starts once it has ended."));
    return true;
}

void RunControl::TransferEnded(bool cut)
{
    if (heldStart_ == HeldStart::None)
        return;
    // From the event loop: never inside the transfer's own byte handling.
    QTimer::singleShot(0, this, [this, cut] {
        const HeldStart start = std::exchange(heldStart_, HeldStart::None);
        // What the box told is over: the start follows now, or never.
        if (heldBox_)
            heldBox_->close();
        if (cut) {
            // The operator closed the bench after asking: nothing starts.
            const QString text =
                start == HeldStart::Arm
                    ? QStringLiteral("A command that stops the bench ended the table transfer: "
                                     "the run that waited for it is not armed.")
                    : QStringLiteral("A command that stops the bench ended the table transfer: "
                                     "the test that waited for it does not start.");
            tell(text);
            return;
        }
        const kv::devicelink::DeviceLinkState &s = link_.state;
        if (s.run.test_running || link_.streamOwner)
            return;
        // The operator's press waited for the transfer, not for the question
        // opened since: it is dropped, as a press under the question is.
        if (start != HeldStart::Recording && heldByQuestion())
            return;
        // Still armed, or the sequence that asked still runs.
        if (start == HeldStart::Arm && !s.windows.gauges_open)
            arm();
        else if (start == HeldStart::Request && s.windows.gauges_open)
            startRequest();
        else if (start == HeldStart::Recording && s.windows.seq_running)
            StartOfTest();
    });
}

void RunControl::startRequest()
{
    if (heldBySequenceEnd(HeldStart::Request) || heldForTransfer(HeldStart::Request))
        return;
    const kv::common::SettingsState &cfg = app_.cfg;
    if (cfg.automatic_start != 0)
        CloseMessage();
    link_.OperatorActs();
    const auto by = link_.sentBy(kv::devicelink::Sender::Arming);
    gauges_.env.shared.gauges_only = false;
    if (cfg.test_type_mode == 1 && cfg.steady_inertia_on != 0) {
        link_.SendParamValue(kv::chart::CTRL_MODE, 0);
        link_.SetParamLocal(kv::chart::CTRL_MODE, 1);
    } else if (cfg.test_type_mode == 2) {
        link_.SendParamValue(kv::chart::CTRL_MODE, 2);
    }
    StartOfTest();
    if (link_.state.run.test_running && link_.state.link.port_open)
        runHook(hooks.OperatorRunStarted);
}

void RunControl::stopTheStopTimer()
{
    tmrStop->stop();
    link_.state.run.post_count_left = 0;
}

void RunControl::StartOfTest()
{
    kv::common::SettingsState &cfg = app_.cfg;
    kv::chart::KVView38 &chart = *app_.chart;
    kv::devicelink::DeviceLinkState &s = link_.state;
    if (startingTest_ || heldForTransfer(HeldStart::Recording))
        return;
    // Bytes that waited in the port while the program was busy were sent
    // before the start: their rows belong to the pre-trigger. The test
    // starts there, whatever the start's own work takes; a start from the
    // controller's button starts when its press arrived.
    std::int64_t startedMs = 0;
    {
        const QScopedValueRollback<bool> starting(startingTest_, true);
        startedMs = link_.TakeWaitingBytes();
    }
    // A start read together with its arming begins no earlier than the
    // arming took effect: the rows before it are no run-up.
    startedMs = std::max(startedMs, armedMs_);
    const kv::chart::Arrival pressed = link_.pressMoment();
    // The controller streamed nothing between a press and the program's
    // request: the rows begin after the press, and the end says so.
    unstreamedPress_.reset();
    if (pressed.earliestMs < startedMs && s.link.stream_asked_ms > pressed.earliestMs)
        unstreamedPress_ = pressed;
    link_.TestStarts();
    startErrors_.clear();
    link_.FillMissingSample();
    link_.ResetAutoStop();
    stopTheStopTimer();
    gauges_.env.shared.gauges_only = false;
    s.run.stop_armed = false;
    s.run.test_running = true;
    chart.setRunning(-1);
    // The commands are off from here on, whichever window is active.
    runHook(hooks.EnableMenus);
    if (hooks.ShowRecording)
        hooks.ShowRecording(true);
    s.rows.count_dplus = 0;
    s.rows.count_dminus = 0;
    link_.decoder.shared.clearErrors();
    if (s.windows.gauges_open) {
        if (cfg.keep_gauges > 0) {
            if (hooks.TestDataEnable)
                hooks.TestDataEnable(false);
        } else {
            gauges_.CloseGaugesWindow();
        }
    }
    TrimTests();

    const QString name = cfg.test_name;
    kv::analysis::AddTest(context_, name);
    chart.setTestsel(0);
    s.run.running_test = chart.model().loadedTest(0);
    kv::common::LogLine(app_, 1,
                        QLatin1Char('#') + QString::number(app_.usage.number_of_tests) +
                            QStringLiteral(" Start_test: ") + name);
    kv::common::NextTestName(cfg.test_name);
    if (cfg.keep_gauges > 0 && hooks.TestDataName)
        hooks.TestDataName(cfg.test_name);
    app_.settings.SaveSettingEx(kv::common::kAppSettings, QStringLiteral("main"),
                                QStringLiteral("test_name"), cfg.test_name);
    kv::common::CountTest(app_);

    chart.setTest(kv::chart::TD_Ratio, cfg.rpm_ratio);
    chart.setTest(kv::chart::TD_PreCount, kPreTrigger);
    chart.setTest(kv::chart::TD_PostCount, cfg.post_count);
    tests_.setTextMatrix(1, 21, kv::common::plainVariant(chart.Test(kv::chart::TD_TimeOffset)));
    chart.setZoom(1);
    chart.setScroll(0);
    chart.setScrollY(0);
    // Whoever starts the test, it takes the factors the settings decide.
    kv::common::SetChannelFactors(app_);
    addRecordedChannels();
    channels_.AddCalculatedChannels();
    runHook(hooks.AddAuxChannels);
    chart.Process(-1, 0);
    s.rows.sample_pos = kPreTrigger;
    s.rows.frame_pos = kPreTrigger;
    s.run.start_row = kPreTrigger;
    s.run.started_ms = startedMs;
    // Noise that began before the start bridges the test's rows from its
    // first, over the time since the start only.
    s.bridge.spans.clear();
    s.bridge.from_row = kPreTrigger;
    if (s.bridge.open) {
        s.bridge.last_roller_ms = std::max(s.bridge.last_roller_ms, startedMs);
        if (s.period.last_period_ms >= 0)
            s.period.last_period_ms = std::max(s.period.last_period_ms, startedMs);
    }
    // The step test writes its averages into the channels just added, from
    // the first row after the pre-trigger.
    if (cfg.test_type_mode == kv::common::kStepTestMode)
        automation_.StartStepTest();
    if (hooks.ActualizaTodo)
        hooks.ActualizaTodo(false);
    autostart_shown = false;
    pressedBefore_ = true;
    last_press_ = pressed;
    if (hooks.StatusComment)
        hooks.StatusComment(app_.lang_text(176));
    if (s.link.port_open) {
        const auto by = link_.sentBy(kv::devicelink::Sender::Stream);
        link_.SendLetters(QStringLiteral("R"));
        runHook(hooks.EnableRunTimer);
    }
    const auto by = link_.sentBy(kv::devicelink::Sender::Arming);
    if (kv::gaugewin::MDIgauge *frame = gauges_.ShowGaugesWindow(QStringLiteral("running")))
        frame->mode = QStringLiteral("running");
    if (hooks.ReportLater)
        for (const QString &text : std::as_const(startErrors_))
            hooks.ReportLater(text);
    startErrors_.clear();
}

void RunControl::addRecordedChannels()
{
    kv::chart::KVView38 &chart = *app_.chart;
    const std::int32_t samples = app_.cfg.max_test_samples;
    for (const QChar c : app_.cfg.enabled_channels) {
        const auto code = std::int16_t(kv::channels::keyCode(c));
        // The host's sources add their own channels while connected.
        if (code < 0 || code >= kv::channels::kFirstHostCode)
            continue;
        const std::int16_t live = chart.FindGch(code);
        if (live < 0)
            startErrors_ << QStringLiteral("Channels Error");
        if (chart.Test(kv::chart::TD_Freq0).toFloat() == 0)
            chart.setTest(kv::chart::TD_Freq0, 50);
        std::int32_t count = 0;
        if (live >= 0)
            count = std::int32_t(std::lround(chart.gch(live, kv::chart::chfreq).toDouble() *
                                             samples / chart.Test(kv::chart::TD_Freq0).toDouble()));
        chart.AddCh(code, count);
        channels_.CopiarCanalTest(code);
    }
}

} // namespace kv::run
