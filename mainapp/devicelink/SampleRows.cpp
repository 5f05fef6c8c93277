// Data frames into live values, and the 0.02 s sample rows of the test.
#include "DeviceLink.h"

#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Units.h"
#include "mainapp/common/UsageLog.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartTest.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kv::devicelink
{
namespace
{

using kv::chart::KVView38;
using kv::common::toLong;

// Data keys: 48 is the roller and the first grid row, 49 the engine, 53 the calculated engine
// speed and 73 the load cell.
constexpr std::int16_t kRoller = 48;
constexpr std::int16_t kEngine = 49;
constexpr std::int16_t kCalcEngine = 53;
constexpr std::int16_t kLoadCell = 73;
// Idle rows and frames wrap in a ring of 50 rows, row counters stop at 1000, and rows are 0.02 s
// apart.
constexpr std::int32_t kRing = 50;
constexpr std::int32_t kMaxCount = 1000;
constexpr double kRowStep = 0.02;

// Keys 65 to 72 take the thermo filter, and keys 74 to 81 take the analog filter.
bool isThermo(int key)
{
    return key >= 65 && key <= 72;
}

bool isAnalog(int key)
{
    return key >= 74 && key <= 81;
}

// Saturates at kMaxCount, so a counter at 1000 stays at 1000.
void countUp(std::int32_t &counter)
{
    if (counter < kMaxCount)
        ++counter;
}

} // namespace

float DeviceLink::channelFactor(std::int16_t row) const
{
    return app_.chart->gch(row, kv::chart::chfactor).toFloat();
}

// A row below 0 means there is no grid row, and the value is left unclamped.
float DeviceLink::limitToMaxv(std::int16_t row, float v) const
{
    return row < 0 ? v : std::min(v, app_.chart->gch(row, kv::chart::chmaxv).toFloat());
}

// Rows come from roller periods only when interpolation is on and the firmware is 3 or later;
// otherwise each roller frame makes one row.
bool DeviceLink::periodRows() const
{
    return app_.cfg.rec_interpolation != 0 && app_.cfg.firmware_ver >= 3;
}

// Returns whether rows may be written. Idle writes go with the selection at -1. A running test
// with no test object goes to test 0, if any test is loaded. Otherwise the loaded test that holds
// the running one is selected, and the result is false when no loaded test does.
bool DeviceLink::selectTarget()
{
    KVView38 &chart = *app_.chart;
    if (!state.run.test_running) {
        chart.setTestsel(-1);
        return true;
    }
    if (state.run.running_test == nullptr) {
        chart.setTestsel(0);
        return chart.testcount() > 0;
    }
    for (std::int16_t i = 0; i < chart.testcount(); ++i) {
        if (chart.model().loadedTest(i) == state.run.running_test) {
            chart.setTestsel(i);
            return true;
        }
    }
    return false;
}

void DeviceLink::ProcessSample(std::int16_t key, std::int16_t low, std::int16_t high)
{
    // Keys above 128 are dropped, while the special keys -2, -3 and -4 go on.
    if (app_.chart == nullptr || key > 128)
        return;
    // Amid noise a frame may be noise itself: nothing is taken, and the rows
    // are bridged from the last clean values once the roller is taken again.
    if (decoder.noisy()) {
        // Lost period frames are flagged, so the next period taken bridges the gap.
        if (key == -2 || key == -3)
            state.period.periods_dropped = true;
        return;
    }
    KVView38 &chart = *app_.chart;
    const kv::common::SettingsState &cfg = app_.cfg;
    RowCounters &rows = state.rows;
    LiveValues &live = state.live;
    const bool running = state.run.test_running;

    // The running test is selected only for the writes; the screen's
    // selection comes back afterwards.
    const std::int16_t shownTest = chart.testsel();
    rowsWritable_ = selectTarget();
    // Runs on every return below, but restores the screen's selection only while a test runs.
    struct Restore {
        KVView38 &chart;
        std::int16_t test;
        bool active;
        ~Restore()
        {
            if (active)
                chart.setTestsel(test);
        }
    } restore{chart, shownTest, running};

    // While the channel-list lock is active, every frame pushes its end kChannelListLockMs past
    // this frame's arrival.
    if (state.link.chlist_lock > 0)
        state.link.chlist_lock = decoder.arrivalMs() + kChannelListLockMs;
    // On the roller frame of every 20th row, the relay timers run. While a test runs with
    // test_sequencer 0, the status also shows, and its visibility alternates: row 20 gives 20 > 15
    // (shown), row 40 gives 10 (hidden) and row 80 gives 20 (shown).
    if (key == kRoller && rows.sample_pos % 20 == 0) {
        kv::common::runHook(hooks.RelayTimers);
        if (running && state.run.test_sequencer == 0)
            showRecordingStatus(rows.sample_pos % 30 > 15);
    }
    // Two bytes make the value: high 3 and low 16 give 784.
    std::int32_t value = high * 256 + low;
    // Idle counters stay within the 50-row ring.
    if (!running) {
        rows.frame_pos %= kRing;
        rows.sample_pos %= kRing;
    }
    // Without a test to write to, the sources refresh only the live values.
    if (key == kEngine && hooks.LeerValoresAux)
        hooks.LeerValoresAux(rowsWritable_ ? rows.frame_pos : -1);
    // Firmware 1 board temperature is value / 2 - 273, weighted 5 to 1 with the old reading and
    // never below 0: an old 21 and a value of 600 give (105 + 27) / 6 = 22.
    if (key == -4 && cfg.firmware_ver == 1) {
        live.board_temp = (5 * live.board_temp + (value / 2.0f - 273)) / 6;
        if (live.board_temp < 0)
            live.board_temp = 0;
    }
    // What stands after the roller's frame and its period is clean unless
    // a sign of noise follows within the lead.
    if (periodRows()) {
        // Key -2 brings the period's low word; key -3 brings its upper part and the pulse count,
        // which completes a period.
        if (key == -2) {
            state.period.period_low_word = value;
        } else if (key == -3) {
            periodInterpolation(low, high);
            keepCleanPoint();
        }
    }
    if (key < 0)
        return;
    const std::int16_t row = chart.FindGch(key);
    // A frame of a channel the controller does not send is noise.
    if (row < 0 || !controllerStreams(key))
        return;
    const std::int16_t chCount = app_.channels.ch_count;
    // Grid rows below ch_count are the program's channels, and only these take a raw value.
    if (row < chCount) {
        live.ch_raw[key] = value;
        if (key == kLoadCell) {
            live.lcell_raw = value;
            // For the load cell, the zero offset is removed first: raw 40000 with a zero of 32768
            // leaves 7232. The torque then moves 1/16 of the way toward value × scale / 65536.
            value = toLong(value - static_cast<double>(cfg.lcell_zero));
            live.load_cell_torque =
                (15 * live.load_cell_torque + value * cfg.lcell_scale / 65536.0f) / 16;
        }
        // A zero factor would make every value of the channel zero, so 0.1 takes its place.
        if (channelFactor(row) == 0)
            chart.setGch(row, kv::chart::chfactor, 0.1f);
    }
    if (key == kRoller)
        rollerFrame(value);
    // Each frame starts from the measured roller speed, which the averaging below may replace.
    live.roller_rpm = live.roller_measured;
    if (key == kEngine)
        engineFrame(value, row);
    else if (key > kEngine && row < chCount)
        otherChannel(key, value, row);
    if (state.windows.frmRatio_open)
        return;
    // Device model 1 averages the roller speed over engine frames. Traced from zero counters: the
    // first frame's sum is cleared, frames 2 to 5 sum four speeds, and frame 5 sets roller_rpm to
    // their mean; frames 6 to 9 then repeat this.
    if (key == kEngine && cfg.device_model == 1) {
        live.engine_frame_sum = toLong(live.engine_frame_sum + double{live.roller_rpm});
        if (live.engine_frame_count > 3) {
            live.roller_rpm = static_cast<float>(live.engine_frame_sum) / live.engine_frame_count;
            live.engine_frame_count = 0;
        }
        if (live.engine_frame_count == 0)
            live.engine_frame_sum = 0;
        ++live.engine_frame_count;
    }
    // Values are written only to a writable test that still has room.
    if (rowsWritable_ && row < chCount && rows.sample_pos < cfg.max_test_samples)
        writeFrameValue(key, row);
    if (key == kRoller)
        keepCleanPoint();
    // Only the roller frame goes on to the gauges and the per-row duties.
    if (row != 0)
        return;
    if (state.windows.gauges_open)
        kv::common::runHook(hooks.UpdateGauges);
    rollerFrameDuties();
}

void DeviceLink::showRecordingStatus(bool recVisible)
{
    if (!hooks.RecordingStatus)
        return;
    QString text =
        app_.lang_text(81) + QStringLiteral("... ") + QString::number(state.rows.sample_pos);
    const RunFlags &run = state.run;
    // The ratio note shows when the controller asked for the ratio tool at or after this test's
    // start; a negative time means it never asked.
    if (run.ratio_asked_ms >= 0 && run.ratio_asked_ms >= run.started_ms)
        text += QStringLiteral(" - The controller asks for the ratio tool: open it (F7) "
                               "once the test has ended.");
    hooks.RecordingStatus(text, recVisible);
}

void DeviceLink::writeFrameValue(std::int16_t key, std::int16_t row)
{
    KVView38 &chart = *app_.chart;
    RowCounters &rows = state.rows;
    if (row == 0) {
        // Without a step-test hook, every roller frame counts as kept.
        const bool kept = !hooks.ProcessStepTest || hooks.ProcessStepTest(rows.frame_pos);
        // Outside a step test, the roller frame only moves the frames on one row, because
        // StoreSampleRow has already advanced the rows. In a step test the rows advance here, and
        // only for kept frames.
        if (!stepTestHoldsRows()) {
            ++rows.frame_pos;
        } else if (kept) {
            nextRow();
            ++rows.frame_pos;
        }
    }
    // While noise leaves rows to bridge, the values wait for its last row.
    if ((row > 0 || app_.cfg.firmware_ver < 3) && !bridging()) {
        const std::int16_t ch = chart.FindCh(key);
        if (ch >= 0 && ownRate(ch))
            writeOwnRateSample(ch, key);
        else if (ch >= 0)
            chart.setDataMatrix(rows.frame_pos, ch, state.live.ch_value[key]);
        // frame_written marks the last row that holds channel values, which FillMissingSample
        // copies from.
        if (row > 0)
            rows.frame_written = rows.frame_pos;
    }
}

bool DeviceLink::ownRate(std::int16_t ch) const
{
    if (!state.run.test_running)
        return false;
    const kv::chart::ChartTest &test = app_.chart->model().ResolveTest();
    const kv::chart::ChannelRecord *record = test.channelAt(ch);
    // A channel at a rate other than the test's base rate keeps its own sample places.
    return record != nullptr && record->freq() > 0 && record->freq() != test.header.freq0;
}

void DeviceLink::writeOwnRateSample(std::int16_t ch, std::int16_t key)
{
    kv::chart::ChartTest &test = app_.chart->model().ResolveTest();
    kv::chart::ChannelRecord &record = *test.channelAt(ch);
    const std::int32_t freq0 = test.header.freq0;
    // Where the rows stand in the channel's samples, and how many samples
    // one row spans.
    const auto due = std::int32_t(record.samplesOf(state.rows.frame_pos, freq0));
    // Rounded up, so a rate of 200 over a base of 50 gives 4 samples per row.
    const std::int32_t perRow = std::max(1, (record.freq() + freq0 - 1) / std::max(freq0, 1));
    // Kept per key; a value below 0 means no sample has been placed yet.
    std::int32_t &next = ownRateNext_[std::size_t(key)];
    // Each sample takes the next place while the rows keep pace within a
    // row's samples; one far ahead of them is dropped, and places the rows
    // left behind hold the last sample.
    if (next < 0) {
        next = due;
    } else if (due - next > perRow) {
        const float held = record.RawAt(next - 1);
        for (; next < due; ++next)
            app_.chart->setDataMatrix(next, ch, held);
    } else if (next - due > perRow) {
        return;
    }
    app_.chart->setDataMatrix(next, ch, state.live.ch_value[key]);
    ++next;
}

void DeviceLink::rollerFrameDuties()
{
    RunFlags &run = state.run;
    // After a stop, roller frames count down to the end of the test, and no automatic stop is
    // judged meanwhile.
    if (run.post_count_left != 0) {
        if (--run.post_count_left == 0) {
            run.stop_armed = false;
            kv::common::runHook(hooks.EndOfTest);
        }
        return;
    }
    automaticStop();
}

void DeviceLink::ResetAutoStop()
{
    // Reloads the count of roller frames for which a stop condition must hold.
    state.run.auto_stop_count = app_.cfg.auto_rpm_counter;
}

bool DeviceLink::AutoStopCountdown()
{
    // With a count of 3, the fourth call in a row returns true.
    if (state.run.auto_stop_count > 0) {
        --state.run.auto_stop_count;
        return false;
    }
    return true;
}

void DeviceLink::automaticStop()
{
    const kv::common::SettingsState &cfg = app_.cfg;
    RunFlags &run = state.run;
    // Judged only during a test, with automatic stop on or in test type 2.
    if (!run.test_running || (cfg.test_type_mode != 2 && cfg.automatic_stop == 0))
        return;
    const std::int32_t v = state.live.auto_value;
    const auto requestStop = [this] { kv::common::runHook(hooks.SeqRequestStop); };
    switch (cfg.stopmode) {
    case 2:
    case 1: {
        // Mode 1 stops once v stays above auto_rpm_stop for the counted frames, and mode 2 once it
        // stays below auto_rpm_start; one frame that breaks the condition starts the count again.
        const bool holds = cfg.stopmode == 2 ? v < cfg.auto_rpm_start : v > cfg.auto_rpm_stop;
        if (!holds)
            ResetAutoStop();
        else if (AutoStopCountdown())
            requestStop();
        return;
    }
    case 0:
        // Mode 0 arms once v stays above auto_rpm_stop, then stops when v falls below
        // auto_rpm_stop less 50, or less 1000 with automode: with 5000 and no automode, that is
        // below 4950.
        if (v <= cfg.auto_rpm_stop)
            ResetAutoStop();
        else if (AutoStopCountdown())
            run.stop_armed = true;
        if (run.stop_armed && v < cfg.auto_rpm_stop - (cfg.automode != 0 ? 1000 : 50))
            requestStop();
        return;
    // Other stop modes never stop automatically.
    default:
        return;
    }
}

void DeviceLink::rollerFrame(std::int32_t value)
{
    const kv::common::SettingsState &cfg = app_.cfg;
    LiveValues &live = state.live;
    if (periodRows()) {
        // With period rows, the roller frame matters only at 0. The speed goes to 0, the phase
        // restarts, the next period's rows are skipped, and one zero row is stored.
        if (value == 0) {
            state.period.row_phase = 0;
            live.roller_rpm = 0;
            state.period.skip_period_rows = true;
            StoreSampleRow();
        }
    } else {
        double v = value;
        // Firmware 1 sends a period. Values above 65530 mean standstill; otherwise speed = 2 ×
        // floor(rpm_constant / value), so 100000 over 400 gives 500.
        if (cfg.firmware_ver == 1) {
            if (value > 65530)
                v = 0;
            else if (value != 0)
                v = 2 * std::floor(app_.units.rpm_constant / v);
        }
        live.ch_value[kRoller] = static_cast<float>(channelFactor(0) * v);
        live.roller_rpm = live.ch_value[kRoller];
        bridgeRollerFrames();
        StoreSampleRow();
    }
    DropExtraSample();
    // Reaching max_test_samples ends the test.
    if (state.run.test_running && state.rows.sample_pos >= cfg.max_test_samples)
        kv::common::runHook(hooks.EndOfTest);
    // The hour meter ticks once every 50 rows while the roller turns.
    if (live.ch_value[kRoller] > 0 && state.rows.sample_pos % kRing == 0)
        kv::common::HourMeterTick(app_);
}

void DeviceLink::engineFrame(std::int32_t value, std::int16_t row)
{
    const kv::common::SettingsState &cfg = app_.cfg;
    LiveValues &live = state.live;
    // Firmware 1 engine values are multiplied by 10.
    if (cfg.firmware_ver == 1)
        value *= 10;
    live.ch_value[kEngine] = limitToMaxv(row, channelFactor(row) * value);
    // With simulation on, a zero engine value becomes rpm_ratio × roller speed.
    if (cfg.simulate_rpm != 0 && value == 0)
        live.ch_value[kEngine] = cfg.rpm_ratio * live.roller_rpm;
    const double x = cfg.automode != 0 ? double{cfg.rpm_ratio} * live.roller_rpm
                                       : double{live.roller_rpm} *
                                             kv::common::RollerSpeedFactor(app_, cfg.vehicle_dyno,
                                                                           cfg.roller_diameter);
    // auto_value moves 4/5 of the way toward x, so an old 50 and an x of 100 give 90. x is ratio ×
    // roller speed with automode, else roller speed × RollerSpeedFactor.
    live.auto_value = toLong((4 * x + live.auto_value) / 5);
}

void DeviceLink::otherChannel(std::int16_t key, std::int32_t value, std::int16_t row)
{
    const kv::common::SettingsState &cfg = app_.cfg;
    LiveValues &live = state.live;
    // With firmware 1, key 65 adds the board temperature to its value.
    if (cfg.firmware_ver == 1 && key == 65)
        value = toLong(double{live.board_temp} + value);
    float v = limitToMaxv(row, channelFactor(row) * value);
    v = app_.chart->Evaluate(row, v);
    float &out = live.ch_value[key];
    // A filter of N weights the old value N to 1: N = 3, old 20 and new 24 give 21.
    if (isThermo(key))
        out = (cfg.thermo_filter * out + v) / (cfg.thermo_filter + 1);
    else if (isAnalog(key))
        out = (cfg.analog_filter * out + v) / (cfg.analog_filter + 1);
    else
        out = v;
}

void DeviceLink::periodInterpolation(std::int32_t low, std::int16_t high)
{
    kv::common::SettingsState &cfg = app_.cfg;
    RollerPeriod &p = state.period;
    p.period_pulses = high;
    if (cfg.device_clock == 0)
        kv::common::UpdateRpmConstant(app_);
    // The -3 frame's low byte is the period's top part: low 1 and a low word of 34464 give 100000
    // clock ticks, and with a clock of 1000000, dt is 0.1 s.
    const double period = double(low) * 65536 + p.period_low_word;
    const double dt = period / cfg.device_clock;
    const std::int64_t at = decoder.arrivalMs();
    const std::int64_t lastAt = std::exchange(p.last_period_ms, at);
    // Both are updated before the check below, so a rejected period still clears the dropped flag
    // and moves last_period_ms.
    const bool bridge = std::exchange(p.periods_dropped, false) && lastAt >= 0;
    // Periods that are not positive, are 2 s or more, are NaN, or have no pulses are not taken.
    if (!(dt > 0 && dt < 2 && p.period_pulses > 0))
        return;
    const double teeth = cfg.roller_teeth == 0 ? 1 : cfg.roller_teeth;
    const double prescaler = cfg.prescaler == 0 ? 1 : cfg.prescaler;
    // 4 pulses in 0.1 s with 8 teeth and prescaler 1 give 4 / 0.1 / 8 × 60 = 300.
    const double rpm = p.period_pulses / dt / (teeth / prescaler) * 60;
    // The first period of a stream runs from no speed before it: its rows
    // hold its own.
    if (std::exchange(p.stream_begins, false))
        p.last_period_rpm = rpm;
    // Periods lost to noise: the rows run straight from the last speed
    // taken to this one over the time that passed.
    const double span = bridge ? std::max(dt, (at - lastAt) / 1000.0) : dt;
    // The speed runs linearly from the last period's speed over the span.
    const double slope = (rpm - p.last_period_rpm) / span;
    // The first period of a test may have begun before its start: its rows
    // before the start are the pre-trigger's.
    const RunFlags &run = state.run;
    const bool first = run.test_running && state.rows.sample_pos == run.start_row;
    // When the period began, on the arrival clock.
    const double periodFromMs = double(at) - span * 1000;
    if (bridging() && !p.skip_period_rows) {
        std::int32_t n = 0;
        // Counts the rows the loop below stores: span 0.1 and phase 0.01 give 6.
        while (n * kRowStep < span + p.row_phase)
            ++n;
        state.bridge.rows = state.bridge.rows_left = n;
    }
    double t = 0;
    // Rows fall at 0.02 s steps, each at t - row_phase into the period, and row_phase keeps the
    // spacing across periods. Span 0.05 and phase 0 put rows at 0, 0.02 and 0.04, leave t at 0.06
    // and the phase at -0.01, so the next row falls 0.01 s into the next period.
    for (int i = 0; (t = i * kRowStep) < span + p.row_phase; ++i) {
        state.live.roller_rpm = static_cast<float>((t - p.row_phase) * slope + p.last_period_rpm);
        // Skipped rows still carry the speed forward.
        if (p.skip_period_rows)
            continue;
        // A row dated before started_ms, within a 1 µs tolerance, belongs to the pre-trigger.
        if (first && periodFromMs + (t - p.row_phase) * 1000 + 1e-6 < double(run.started_ms))
            preTriggerRow();
        else
            StoreSampleRow();
    }
    p.last_period_rpm = rpm;
    p.row_phase = p.row_phase + span - t;
    p.skip_period_rows = false;
}

void DeviceLink::StoreSampleRow()
{
    KVView38 &chart = *app_.chart;
    const kv::common::SettingsState &cfg = app_.cfg;
    RowCounters &rows = state.rows;
    const std::int16_t rollerRow = app_.channels.ch_idx_roller;
    LiveValues &live = state.live;
    live.roller_measured = live.ch_value[kRoller] = limitToMaxv(rollerRow, live.roller_rpm);
    const bool writable = !state.windows.frmRatio_open && state.link.link_state >= 4 &&
                          rowsWritable_ && rows.sample_pos < cfg.max_test_samples &&
                          !rowAheadOfTime();
    // A refused row still refreshes the calculated engine speed, without writing it.
    if (!writable) {
        calculatedEngineSpeed(-1);
        return;
    }
    chart.setDataMatrix(rows.sample_pos, 0, live.roller_rpm);
    const bool held = stepTestHoldsRows();
    // Bridging rows are filled by bridgeRow; otherwise frames that fell behind are caught up,
    // except while a step test holds the rows.
    if (bridging())
        bridgeRow();
    else if (!held)
        FillMissingSample();
    calculatedEngineSpeed(rows.sample_pos);
    if (!held)
        nextRow();
}

void DeviceLink::preTriggerRow()
{
    KVView38 &chart = *app_.chart;
    LiveValues &live = state.live;
    live.roller_measured = live.ch_value[kRoller] =
        limitToMaxv(app_.channels.ch_idx_roller, live.roller_rpm);
    // The pre-trigger ends just before start_row.
    const std::int32_t last = state.run.start_row - 1;
    if (!rowsWritable_ || last < 0 || state.windows.frmRatio_open)
        return;
    // The oldest row goes; the others hold their values.
    const int channels = chart.Test(kv::chart::TD_Channels).toInt();
    for (std::int16_t ch = 0; ch < channels; ++ch) {
        if (ownRate(ch))
            continue;
        for (std::int32_t r = 0; r < last; ++r)
            chart.setDataMatrix(r, ch, chart.DataMatrix(r + 1, ch));
    }
    // Only the roller column takes the new row; the other channels at last keep their value.
    chart.setDataMatrix(last, 0, live.roller_rpm);
    calculatedEngineSpeed(last);
}

void DeviceLink::calculatedEngineSpeed(std::int32_t pos)
{
    if (!state.windows.calc_engine_rpm)
        return;
    LiveValues &live = state.live;
    live.ch_value[kCalcEngine] = app_.cfg.rpm_ratio * live.roller_rpm;
    live.ch_raw[kCalcEngine] = toLong(live.ch_value[kCalcEngine]);
    // A pos below 0 updates only the live value.
    if (pos < 0)
        return;
    KVView38 &chart = *app_.chart;
    if (const std::int16_t ch = chart.FindCh(kCalcEngine); ch >= 0)
        chart.setDataMatrix(pos, ch, live.ch_value[kCalcEngine]);
}

bool DeviceLink::rowAheadOfTime()
{
    const RunFlags &run = state.run;
    if (!run.test_running || run.started_ms < 0 || stepTestHoldsRows())
        return false;
    // With start_row 0, sample_pos 99 and 0.02 s rows, the row stands at 2000 ms. If less than
    // 2000 ms minus the tolerance has passed since the start, the row is refused and counted.
    const double rowMs = (state.rows.sample_pos + 1 - run.start_row) * rowStepSeconds() * 1000;
    if (rowMs <= double(decoder.arrivalMs() - run.started_ms) + kRowTimeToleranceMs)
        return false;
    countUp(state.rows.count_dminus);
    noteRefusedRow();
    return true;
}

bool DeviceLink::controllerStreams(std::int16_t key) const
{
    const QString &list = state.identity.device_channels;
    // The roller is always streamed, and a list of one character or less allows every key; the
    // list's first character is not read as a key.
    return key == kRoller || list.size() <= 1 ||
           list.indexOf(QChar(kv::platform::channelKeyChar(key)), 1) > 0;
}

bool DeviceLink::stepTestHoldsRows() const
{
    return state.run.test_running && app_.cfg.test_type_mode == kv::common::kStepTestMode;
}

void DeviceLink::nextRow()
{
    KVView38 &chart = *app_.chart;
    const kv::common::SettingsState &cfg = app_.cfg;
    RowCounters &rows = state.rows;
    const bool running = state.run.test_running;
    // Process gets -1 when idle.
    chart.Process(rows.sample_pos, running ? 0 : -1);
    calculatedLiveValues();
    chart.setInfo(0, kv::chart::chpos, rows.sample_pos);
    ++rows.sample_pos;
    if (!running) {
        rows.sample_pos %= kRing;
        return;
    }
    // Every 50 rows during a test, the ratio is checked and the chart refreshed.
    if (rows.sample_pos % kRing != 0)
        return;
    // A ratio of 0 means none is set, so the measured ratio is shown instead.
    if (cfg.rpm_ratio == 0) {
        const float ratio = MeasuredRatio();
        if (ratio != 0) {
            if (app_.frmMain.optX_selected == 3)
                chart.setXratio(ratio);
            if (hooks.HistoRatio)
                hooks.HistoRatio(ratio);
        }
    }
    chart.Refresh();
}

void DeviceLink::calculatedLiveValues()
{
    KVView38 &chart = *app_.chart;
    // During a test, values are read behind the filter delay: FilterA 2 and LowPass2 1 read 5 rows
    // back.
    const std::int32_t k = state.run.test_running ? state.rows.sample_pos -
                                                        chart.FilterA() * (chart.LowPass2() + 1) - 1
                                                  : state.rows.sample_pos;
    if (k <= 0)
        return;
    // Every row: the channels are read directly, not item by item.
    const kv::chart::ChartTest &test = chart.model().ResolveTest();
    for (int ch = 0; ch < test.channelCount(); ++ch) {
        const kv::chart::ChannelRecord &record = *test.channelAt(ch);
        const int key = record.key();
        if (key < 0 || key > 255)
            continue;
        // Power and torque are in every test, as the channels marked so are.
        const bool everyTest = key == kv::chart::CH_POWER || key == kv::chart::CH_TORQUE ||
                               (record.calculatedCode() & 32) != 0;
        // A row without a value (written over noise) leaves the last one shown.
        if (!everyTest || std::isnan(record.RawAt(k)))
            continue;
        state.live.ch_value[key] = record.factor * record.RawAt(k);
        // Raw is 0 for values read from the test.
        state.live.ch_raw[key] = 0;
    }
}

void DeviceLink::FillMissingSample()
{
    KVView38 &chart = *app_.chart;
    RowCounters &rows = state.rows;
    std::int32_t ahead = rows.sample_pos - rows.frame_pos;
    // In the idle ring the frames wrap first: rows at 49 are not ahead of frames at 0.
    if (!state.run.test_running && ahead > 20)
        ahead -= kRing;
    // Runs only with firmware 4 or later, and only when the rows are ahead of the frames.
    if (app_.cfg.firmware_ver < 4 || ahead <= 0)
        return;
    // The row the frames skip holds the last row they wrote: the one they
    // stand at, or the one before when the roller frame has moved them on.
    const std::int32_t from = rows.frame_written == rows.frame_pos - 1 && rows.frame_written >= 0
                                  ? rows.frame_written
                                  : rows.frame_pos;
    const int channels = chart.Test(kv::chart::TD_Channels).toInt();
    // A channel at a rate of its own fills its own places.
    for (std::int32_t pos = from + 1; pos <= rows.frame_pos + 1; ++pos)
        for (std::int16_t ch = 1; ch < channels; ++ch)
            if (!ownRate(ch))
                chart.setDataMatrix(pos, ch, chart.DataMatrix(from, ch));
    rows.frame_written = from + 1;
    ++rows.frame_pos;
    countUp(rows.count_dplus);
}

void DeviceLink::DropExtraSample()
{
    RowCounters &rows = state.rows;
    if (app_.cfg.firmware_ver < 4)
        return;
    // Frames more than 2 rows ahead of the rows lose one row: sample 10 and frame 13 give -3, so
    // the frame steps back to 12.
    std::int32_t d = rows.sample_pos - rows.frame_pos;
    // Uses the same ring wrap as FillMissingSample.
    if (d > 20)
        d -= kRing;
    if (d < -2) {
        --rows.frame_pos;
        countUp(rows.count_dminus);
    }
}

void DeviceLink::noteRefusedRow()
{
    // A refused row marks an error at the frame's arrival only during a test.
    if (!state.run.test_running)
        return;
    decoder.shared.markError(decoder.arrivalMs());
}

} // namespace kv::devicelink
