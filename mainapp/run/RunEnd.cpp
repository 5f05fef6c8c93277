// The end of a test: its results in the grid row, the brake takeover, the
// computation, the save, the result popup; and the timers around it.
#include "RunControl.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/analysis/TestRecalc.h"
#include "mainapp/automation/Automation.h"
#include "mainapp/automation/StepTest.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Units.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/gauges/GaugesWindows.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kv::run
{

using kv::common::runHook;

namespace
{
// Index into the live channel values that brakeTakeover reads as an engine speed when the
// automatic value or the roller gives zero.
constexpr std::int16_t kEngineCode = 49;
}

// The tick measures kStopTimerMs from this stamp on the monotonic clock, not from its own
// interval. A stop requested at 10000 ms is therefore judged no earlier than the first tick at or
// after 11000 ms.
void RunControl::StartStopTimer()
{
    stopStarted_ = kv::platform::nowMs();
    tmrStop->start();
}

// Ticks before the delay has passed return at once. After it, each tick first drains the waiting
// bytes, which may end the test themselves. It then ends the test only while the test still runs
// and the port is empty. Otherwise a later tick tries again.
void RunControl::tmrStop_Timer()
{
    if (kv::platform::nowMs() - stopStarted_ < kStopTimerMs)
        return;
    // The post-trigger rows that waited in the port are the test's, and
    // may end it themselves; while the reader has not yet moved what waits
    // in the system's buffer, nothing is judged.
    link_.TakeWaitingBytes();
    if (!link_.state.run.test_running || !link_.PortHoldsNothing())
        return;
    stopTheStopTimer();
    // The stop request is spent before EndOfTest runs, so nothing left armed can ask for another
    // end.
    link_.state.run.stop_armed = false;
    EndOfTest();
}

// Stops itself on its first tick, so it acts once per ended test. A keep_gauges of zero or less
// means no window was kept, and nothing is restored.
void RunControl::tmrEndOfTest_Timer()
{
    tmrEndOfTest->stop();
    if (app_.cfg.keep_gauges <= 0)
        return;
    // The kept panel goes back to its inertial run by itself.
    const auto by = link_.sentBy(kv::devicelink::Sender::Panel);
    if (hooks.TestDataEnable)
        hooks.TestDataEnable(true);
    runHook(hooks.TestDataInertial);
}

// A linear search for the chart slot whose loaded test is the running one; -1 when no slot
// matches.
int RunControl::runningTestIndex() const
{
    kv::chart::KVView38 &chart = *app_.chart;
    for (std::int16_t i = 0; i < chart.testcount(); ++i)
        if (chart.model().loadedTest(i) == link_.state.run.running_test)
            return i;
    return -1;
}

// In CTRL_MODE 0 the brake needs an rpm reference before its mode changes. It comes from the
// automatic value when automode is set, otherwise from the roller speed times rpm_ratio, rounded:
// a ratio of 2.5 at 1200 roller rpm gives 3000. If that is zero, channel kEngineCode is tried. If
// that is also zero, the takeover is skipped entirely and the mode stays unchanged. In any other
// mode, only mode 2 is sent.
void RunControl::brakeTakeover()
{
    const kv::common::SettingsState &cfg = app_.cfg;
    if (link_.ReadParam(kv::chart::CTRL_MODE) == 0) {
        // The reference is an engine speed in rpm.
        const kv::devicelink::LiveValues &live = link_.state.live;
        float rpm = cfg.automode != 0 ? float(live.auto_value)
                                      : std::round(cfg.rpm_ratio * live.roller_rpm);
        if (rpm == 0)
            rpm = std::round(live.ch_value[kEngineCode]);
        if (rpm == 0) {
            if (hooks.StatusComment)
                hooks.StatusComment(QStringLiteral("Brake takeover skipped: no engine speed"));
            return;
        }
        link_.SendParamValue(kv::chart::CTRL_PID_REF, rpm);
    }
    link_.SendParamValue(kv::chart::CTRL_MODE, 2);
}

void RunControl::EndOfTest(EndCause cause)
{
    kv::devicelink::DeviceLinkState &s = link_.state;
    // ending_ makes a call made while an end is under way return at once. That includes the press
    // from the gauges window that this end closes. No return follows this point, so the flag is
    // always cleared again.
    if (!s.run.test_running || ending_)
        return;
    ending_ = true;
    const auto by = link_.sentBy(kv::devicelink::Sender::Stop);
    kv::chart::KVView38 &chart = *app_.chart;
    const kv::common::SettingsState &cfg = app_.cfg;
    stopTheStopTimer();
    s.run.test_sequencer = 0;
    // A kept window stays open, and tmrEndOfTest gives its panel back 5 s later.
    if (cfg.keep_gauges < 1)
        gauges_.CloseGaugesWindow();
    else if (s.windows.gauges_open)
        tmrEndOfTest->start();
    automation_.EndStepTest();
    chart.setTestsel(-1);
    runHook(hooks.RecordingEnded);
    // Throttle and brake commands go out while test_running is still true. The link state is
    // decided again only after the flag is cleared.
    if (cfg.close_throttle != 0)
        link_.SendParamValue(kv::chart::CTRL_THR1, 0);
    // No brake set point goes to a controller the link has lost: it would
    // take it whenever it came back.
    if (cfg.brake_end_of_test != 0 && cause != EndCause::LinkLost)
        brakeTakeover();
    s.run.test_running = false;
    chart.setRunning(0);
    runHook(hooks.EnableMenus);
    runHook(hooks.SetLinkState);
    if (hooks.ShowRecording)
        hooks.ShowRecording(false);
    if (hooks.StatusComment)
        hooks.StatusComment(app_.lang_text(283));

    // The selection moves to the finished test while SelectTest, fillResults and the popup work on
    // it, and is put back afterwards. running_test is cleared only after the search, which
    // compares against it.
    const std::int16_t remembered = chart.testsel();
    const int test = runningTestIndex();
    s.run.running_test = nullptr;
    if (test >= 0) {
        chart.setTestsel(std::int16_t(test));
        if (hooks.SelectTest)
            hooks.SelectTest(test);
        // Grid rows are the test index plus one. With only one row, no test row exists to select.
        if (tests_.Rows() > 1)
            tests_.setRow(test + 1);
        fillResults(test);
        resultPopup(test);
    }
    chart.setTestsel(remembered);
    ending_ = false;
}

// `running` is read before EndOfTest clears it, so the message can still say that a test ended.
// When neither a test nor a sequence runs, the operator hears nothing.
void RunControl::LinkLost(std::int64_t lastDataMs)
{
    const kv::devicelink::DeviceLinkState &s = link_.state;
    const bool running = s.run.test_running;
    if (!running && !s.windows.seq_running)
        return;
    if (running)
        EndOfTest(EndCause::LinkLost);
    if (s.windows.seq_running)
        runHook(hooks.StopSequencer);
    tellLinkLost(lastDataMs, running);
}

void RunControl::tellLinkLost(std::int64_t lastDataMs, bool testEnded)
{
    constexpr std::int64_t kDayMs = 24 * 3600 * 1000;
    // Clamped to 0 to one day, so the int cast for addMSecs cannot overflow, and a stamp in the
    // future reads as now. With now at 50000 and last data at 47500, the time shown is 2.5 s
    // before the current wall clock.
    const auto ago = std::clamp<std::int64_t>(kv::platform::nowMs() - lastDataMs, 0, kDayMs);
    const QString at =
        QTime::currentTime().addMSecs(-int(ago)).toString(QStringLiteral("HH:mm:ss"));
    QString text = QStringLiteral("Link lost at ") + at + QStringLiteral(": ");
    if (testEnded) {
        // Recorded length past the start row, floored at 0: 1200 rows, a start row of 200 and a
        // sample_rate of 100 give 10 s.
        const std::int32_t rows = link_.state.rows.sample_pos;
        text += QStringLiteral("the test ends with the last row received before it, at ") +
                kv::common::FormatNum(
                    std::max(0, rows - link_.state.run.start_row) / app_.cfg.sample_rate, 2) +
                QStringLiteral(" s.");
    } else {
        text += QStringLiteral("the sequence is stopped.");
    }
    tell(text);
}

void RunControl::EndForClose()
{
    kv::devicelink::DeviceLinkState &s = link_.state;
    const auto throttleOpen = [this] {
        return link_.gate.ThrottleOpen(kv::chart::CTRL_THR1) ||
               link_.gate.ThrottleOpen(kv::chart::CTRL_THR2);
    };
    // A snapshot of what was active before anything is closed. The later steps keep a transfer or
    // throttle flag only if CloseBench really ended it, so CloseAnswered reports only what the
    // close did.
    closeDone_ = {s.run.test_running, s.windows.seq_running, bool(link_.streamOwner),
                  throttleOpen()};
    if (s.run.test_running)
        EndOfTest();
    if (s.windows.seq_running)
        runHook(hooks.StopSequencer);
    tmrEndOfTest->stop();
    CloseMessage();
    // Nobody drives the bench any more: each throttle closes, and a table
    // transfer ends, before the stream stops.
    link_.CloseBench(false);
    closeDone_.transfer = closeDone_.transfer && !link_.streamOwner;
    closeDone_.throttle = closeDone_.throttle && !throttleOpen();
    // Disarmed: the live window goes, and with it the controller's stream.
    // A kept one stays, as after the stop, until the close goes on.
    if (s.windows.gauges_open && app_.cfg.keep_gauges < 1)
        gauges_.CloseGaugesWindow();
}

void RunControl::CloseAnswered(bool goesOn)
{
    // The exchange empties closeDone_, so a second answer reports nothing. Going on closes even a
    // kept gauges window. When cancelled with nothing done, the status bar is left alone.
    const CloseDone done = std::exchange(closeDone_, {});
    if (goesOn) {
        gauges_.CloseGaugesWindow();
        return;
    }
    QStringList what;
    if (done.test)
        what << QStringLiteral("test ended");
    if (done.sequence)
        what << QStringLiteral("sequence stopped");
    if (done.transfer)
        what << QStringLiteral("table transfer cut");
    if (done.throttle)
        what << QStringLiteral("throttle closed");
    if (!what.isEmpty() && hooks.StatusComment)
        hooks.StatusComment(QStringLiteral("Exit cancelled: ") + what.join(QStringLiteral(", ")) +
                            QLatin1Char('.'));
}

void RunControl::fillResults(int test)
{
    kv::chart::KVView38 &chart = *app_.chart;
    kv::common::SettingsState &cfg = app_.cfg;
    const kv::devicelink::DeviceLinkState &s = link_.state;
    const int row = test + 1;
    const std::int32_t length = s.rows.sample_pos;
    // Column 31 gets the row count, column 13 the measured ratio, column 32 the duration in
    // seconds with one decimal, and column 38 the errors line.
    tests_.setTextMatrix(row, 31, kv::common::plainInt(length));
    chart.setCount(length);
    // The ratio is measured only when useclamp is set and no ratio is configured or recalculation
    // is asked for. It is rounded half-even to two places, so 3.14159 gives 3.14. A zero result
    // leaves the cell as it was. The setting changes only when it was zero, so recalculation never
    // overwrites a configured ratio.
    if ((cfg.rpm_ratio == 0 || cfg.recalculate_ratio != 0) && cfg.useclamp != 0) {
        // A step test rewrote its rows: its ratio is the one its steps measured.
        const bool stepTest =
            cfg.test_type_mode == kv::common::kStepTestMode && automation_.stepTest;
        const float measured = stepTest ? automation_.stepTest->MeasuredRatio() : chart.Histo();
        const float r = kv::common::toSingle(kv::common::roundHalfEvenTo(measured, 2));
        if (r != 0) {
            tests_.setTextMatrix(row, 13, kv::common::paddedSingle(r));
            if (cfg.rpm_ratio == 0)
                kv::common::SetRpmRatio(app_, r);
        }
    }
    tests_.setTextMatrix(row, 32,
                         kv::common::FormatNum((length - s.run.start_row) / cfg.sample_rate, 1));
    const kv::devicelink::RxShared &rx = link_.decoder.shared;
    const QString errors = QStringLiteral("K:%1 D+:%2 D-:%3")
                               .arg(rx.count_k)
                               .arg(s.rows.count_dplus)
                               .arg(s.rows.count_dminus);
    // Noise, a failed check, rows bridged (noise before the start included)
    // or a row refused for running ahead of the time: the operator is told.
    // Rows filled or dropped to keep the channels in step are counted only.
    const bool noisy = rx.count_k > 0 || rx.noise_first_ms >= 0 || !s.bridge.spans.empty();
    // Firmware above 3 always gets the errors cell; older firmware gets it only when the test was
    // noisy.
    if (cfg.firmware_ver > 3 || noisy)
        tests_.setTextMatrix(row, 38, errors);
    if (noisy)
        tellLineErrors(tests_.TextMatrix(row, 1), errors);
    if (unstreamedPress_)
        tellUnstreamedStart(tests_.TextMatrix(row, 1));
    // The save follows the power computation, the coefficients and the grid refresh, so the file
    // holds the computed results. Its error is shown only after the end, through ReportLater.
    runHook(hooks.ActualizaColoresEnsayos);
    chart.HPcalculate();
    kv::analysis::ActCoeficientesEnsayo(context_);
    // The header takes the maxima from the refreshed grid.
    runHook(hooks.ActualizaGrid);
    if (cfg.autosave != 0 && hooks.SaveTestFile) {
        QString error;
        hooks.SaveTestFile(test, error);
        if (!error.isEmpty() && hooks.ReportLater)
            hooks.ReportLater(error);
    }
    chart.Refresh();
    runHook(hooks.ActualizaColoresEnsayos);
}

namespace
{

// One gives the singular phrase without a number; 3 gives "3 signs of noise on the line".
QString counted(std::int32_t n, const QString &one, const QString &many)
{
    return n == 1 ? one : QString::number(n) + QLatin1Char(' ') + many;
}

// What the link counted that left no row written over: named, as the
// counts in the errors line cannot.
QString unbridgedErrors(const kv::devicelink::RxShared &rx, std::int32_t refused)
{
    // Empty when neither count is above zero. The note about refused rows is added only when
    // `refused` (passed count_dminus) is zero.
    QStringList what;
    if (rx.noise_signs > 0)
        what << counted(rx.noise_signs, QStringLiteral("a sign of noise on the line"),
                        QStringLiteral("signs of noise on the line"));
    if (rx.frames_cut > 0)
        what << counted(rx.frames_cut, QStringLiteral("a parameter frame that never ended"),
                        QStringLiteral("parameter frames that never ended"));
    if (what.isEmpty())
        return {};
    QString text = what.join(QStringLiteral(" and "));
    if (refused == 0)
        text += QStringLiteral("; no row was refused or written over");
    return text;
}

} // namespace

void RunControl::tellLineErrors(const QString &name, const QString &errors)
{
    const kv::devicelink::DeviceLinkState &s = link_.state;
    const kv::devicelink::RxShared &rx = link_.decoder.shared;
    const double rowStep = link_.rowStepSeconds();
    // Converts a row to seconds after the start row, floored at 0: start row 100, row 350 and a
    // step of 0.01 s give 2.50.
    const auto second = [&s, rowStep](std::int32_t row) {
        return kv::common::FormatNum(std::max(0, row - s.run.start_row) * rowStep, 2);
    };
    const auto secondAt = [&s](std::int64_t ms) {
        return kv::common::FormatNum(std::max<std::int64_t>(0, ms - s.run.started_ms) / 1000.0, 2);
    };
    // The spans named are the rows noise left, as they were written.
    const auto &spans = s.bridge.spans;
    // Noise the counters missed is named as noise, not as zero counted errors.
    const bool anyCounted = rx.count_k > 0 || s.rows.count_dplus > 0 || s.rows.count_dminus > 0;
    QString text = (anyCounted ? QStringLiteral("The link counted errors during test ")
                            : QStringLiteral("The link received noise during test ")) +
                   name;
    // The last of two or more spans is joined with "and": three spans read ", from a s to b s,
    // from c s to d s and from e s to f s".
    for (std::size_t i = 0; i < spans.size(); ++i)
        text += QLatin1String(i == 0 || i + 1 < spans.size() ? ", from " : " and from ") +
                second(spans[i].first) + QStringLiteral(" s to ") + second(spans[i].second) +
                QStringLiteral(" s");
    // Without spans, the noise is placed by its times in ms after started_ms. Two stamps that
    // format alike read as one moment.
    if (spans.empty() && rx.noise_first_ms >= 0) {
        const QString first = secondAt(rx.noise_first_ms);
        const QString last = secondAt(rx.noise_last_ms);
        text += first == last ? QStringLiteral(", at ") + first
                              : QStringLiteral(", between ") + first + QStringLiteral(" s and ") +
                                    last;
        text += QStringLiteral(" s");
    }
    if (!spans.empty() || rx.noise_first_ms >= 0)
        text += QStringLiteral(" of it");
    if (anyCounted)
        text += QStringLiteral(" (") + errors + QLatin1Char(')');
    // With spans, the text explains how the bridged rows were filled. Otherwise, it names what was
    // counted without any rows being written over.
    if (!spans.empty()) {
        text +=
            QLatin1String(spans.size() == 1 ? ": its rows in that span"
                                            : ": its rows in those spans") +
            QStringLiteral(" run straight from the speeds taken before to those after, the other "
                           "channels holding the values taken before. Its maxima come from the "
                           "measured rows only: power and torque hold no value there, nor as far "
                           "as the smoothing takes those rows in.");
    } else {
        const QString what = unbridgedErrors(rx, s.rows.count_dminus);
        text += what.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + what + QLatin1Char('.');
    }
    if (hooks.ReportLater)
        hooks.ReportLater(text);
}

void RunControl::tellUnstreamedStart(const QString &name)
{
    const kv::devicelink::DeviceLinkState &s = link_.state;
    // Copied and reset first, so each unstreamed start is reported only once.
    const kv::chart::Arrival press = *unstreamedPress_;
    unstreamedPress_.reset();
    // Where the press was read in one burst with what followed it, it came
    // at most this long before the rows.
    const auto after = [&](std::int64_t ms) {
        return kv::common::FormatNum(double(s.run.started_ms - ms) / 1000, 2);
    };
    // Equal stamps give an exact delay; otherwise only an upper bound is known. With started_ms at
    // 12000 and the press at 11250, the text reads 0.75 s.
    const QString when = press.earliestMs == press.ms
                             ? after(press.ms) + QStringLiteral(" s after the start press")
                             : QStringLiteral("up to ") + after(press.earliestMs) +
                                   QStringLiteral(" s after the start press");
    // The roller speed comes from column 0 of the test's first row.
    const float roller = app_.chart->DataMatrix(s.run.start_row, 0);
    const QString text =
        QStringLiteral("Test ") + name +
        QStringLiteral(": the controller streamed nothing between the start press and the "
                       "program's request, so the test's rows begin ") +
        when + QStringLiteral(", with the roller at ") + kv::common::FormatNum(roller, 0) +
        QStringLiteral(" rpm; its run-up before them was not recorded.");
    if (hooks.ReportLater)
        hooks.ReportLater(text);
}

void RunControl::resultPopup(int test)
{
    if (app_.cfg.popup_message == 0 || !hooks.ShowPopup)
        return;
    // An axis name starting with 't' shows as seconds.
    QString x = app_.chart->Xname().toLower();
    if (x.startsWith(QLatin1Char('t')))
        x = QStringLiteral("s");
    const int row = test + 1;
    const kv::common::UnitsState &u = app_.units;
    // Cells 3 and 4 hold "value/x". The slash becomes the unit label plus " @", so with a label L,
    // "85.2/5400" reads "85.2L @5400" followed by the axis name.
    QString power = tests_.TextMatrix(row, 3);
    power.replace(QLatin1Char('/'), u.power_label + QStringLiteral(" @"));
    QString torque = tests_.TextMatrix(row, 4);
    torque.replace(QLatin1Char('/'), u.torque_label + QStringLiteral(" @"));
    hooks.ShowPopup(tests_.TextMatrix(row, 1) + QStringLiteral("\n ") + power + QLatin1Char(' ') +
                    x + QStringLiteral("\n ") + torque + QLatin1Char(' ') + x);
}

} // namespace kv::run
