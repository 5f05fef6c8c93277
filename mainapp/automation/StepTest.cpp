#include "StepTest.h"

#include "Automation.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/SettingsIo.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"
#include "chartcontrol/model/ChartTest.h"
#include "chartcontrol/model/ChartTypes.h"

#include <cmath>

namespace kv::automation
{
namespace
{

constexpr std::int16_t kCalcEngine = 53;
constexpr float kStableBand = 0.1f;
const QString kSection = QStringLiteral("step_test");

// The stability errors divide by the thresholds.
constexpr kv::common::SettingRange kThreshold{"a threshold", 0, 100000, false, true};
constexpr kv::common::SettingRange kRecTime{"a time in seconds", 0, 3600};

// A file's lowest speed above its highest (or above the highest in force)
// is refused by its line, and both speeds in force (`was`) stay.
void refuseSpeeds(kv::common::App &app, const QString &why,
                  const kv::devicelink::StepTestSettings &was)
{
    const QString stays = QStringLiteral("%1: %2 and %3 stay.")
                              .arg(why, kv::common::plainInt(was.step_min_rpm),
                                   kv::common::plainInt(was.step_max_rpm));
    // The lines that made the pair: those the file holds and the import took.
    for (const QString &key : {QStringLiteral("min_rpm"), QStringLiteral("max_rpm")})
        if (app.settings.fileHolds(kSection, key) && !app.settings.refused(kSection, key))
            app.settings.refuse(kSection, key, stays);
}

} // namespace

void LoadStepTestSettings(kv::common::App &app, kv::devicelink::StepTestSettings &s)
{
    const kv::devicelink::StepTestSettings defaults;
    kv::common::SettingsIo io(app);
    const kv::devicelink::StepTestSettings was = s;
    const kv::common::SettingRange speed = kv::devicelink::StepSpeedRange();
    io.loadRanged(kSection, QStringLiteral("min_rpm"), defaults.step_min_rpm, speed,
                  s.step_min_rpm);
    io.loadRanged(kSection, QStringLiteral("max_rpm"), defaults.step_max_rpm, speed,
                  s.step_max_rpm);
    if (const QString why = kv::devicelink::StepSpeedsOrder(s.step_min_rpm, s.step_max_rpm);
        !why.isEmpty()) {
        const kv::devicelink::StepTestSettings &kept = app.settings.importing() ? was : defaults;
        if (app.settings.importing())
            refuseSpeeds(app, why, was);
        else
            app.warning(QStringLiteral("The settings step_test/min_rpm and max_rpm: %1: %2 and %3 "
                                       "are used.")
                            .arg(why, kv::common::plainInt(defaults.step_min_rpm),
                                 kv::common::plainInt(defaults.step_max_rpm)));
        s.step_min_rpm = kept.step_min_rpm;
        s.step_max_rpm = kept.step_max_rpm;
    }
    io.loadRanged(kSection, QStringLiteral("rpm_step"), defaults.step_rpm_step,
                  kv::devicelink::kStepRpmRange, s.step_rpm_step);
    // On import a value beyond these is refused and the one in force stays;
    // one the store holds gives way to its default.
    io.load(kSection, QStringLiteral("rec_time"), QStringLiteral("0"), s.step_rec_time, &kRecTime);
    io.load(kSection, QStringLiteral("cell_threshold"), QStringLiteral("20"), s.step_cell_threshold,
            &kThreshold);
    io.load(kSection, QStringLiteral("rpm_threshold"), QStringLiteral("200"), s.step_rpm_threshold,
            &kThreshold);
    io.load(kSection, QStringLiteral("filter"), QStringLiteral("20"), s.step_filter,
            &kv::devicelink::kStepFilterRange);
    if (!(s.step_cell_threshold > 0))
        s.step_cell_threshold = defaults.step_cell_threshold;
    if (!(s.step_rpm_threshold > 0))
        s.step_rpm_threshold = defaults.step_rpm_threshold;
    if (s.step_filter < 0)
        s.step_filter = defaults.step_filter;
    if (!(s.step_rec_time >= 0))
        s.step_rec_time = defaults.step_rec_time;
}

void SaveStepTestSettings(kv::common::App &app, const kv::devicelink::StepTestSettings &s)
{
    kv::common::SettingsIo io(app);
    io.plain(kSection, QStringLiteral("min_rpm"), s.step_min_rpm);
    io.plain(kSection, QStringLiteral("max_rpm"), s.step_max_rpm);
    io.plain(kSection, QStringLiteral("rpm_step"), s.step_rpm_step);
    io.plain(kSection, QStringLiteral("rec_time"), s.step_rec_time);
    io.plain(kSection, QStringLiteral("cell_threshold"), s.step_cell_threshold);
    io.plain(kSection, QStringLiteral("rpm_threshold"), s.step_rpm_threshold);
    io.plain(kSection, QStringLiteral("filter"), s.step_filter);
}

std::int32_t StepSamples(const kv::devicelink::StepTestSettings &s, double sample_rate)
{
    return kv::common::toLong(double(s.step_rec_time) * sample_rate);
}

StepTest::StepTest(kv::common::App &app, kv::devicelink::DeviceLink &link,
                   kv::devicelink::StepTestSettings &settings, kv::analysis::TestGrid &grid,
                   Automation &automation)
    : app_(app), link_(link), settings_(settings), grid_(grid), automation_(automation)
{
}

void StepTest::ResetStepTarget()
{
    step_target = settings_.step_min_rpm;
    const auto by = link_.sentBy(kv::devicelink::Sender::Sequence);
    link_.SendParamValue(kv::chart::CTRL_PID_REF, settings_.step_min_rpm);
    link_.SendParamValue(kv::chart::CTRL_MODE, 1);
}

void StepTest::StartStepTest()
{
    ResetStepTarget();
    if (app_.chart)
        app_.chart->setTest(kv::chart::TD_Inertia, 0);
    findChannels();
    grid_.setTextMatrix(1, 29, QStringLiteral("0"));
    kv::common::runHook(hooks.ShowStatus);

    // The filters start from what the bench shows now; nothing is judged
    // stable or recorded yet. No step has averages yet: the first step's
    // line starts at its own.
    const auto &v = link_.state.live.ch_value;
    step_avg_rpm = engineSpeed();
    step_avg_load = step_prev_avg_load = v[kv::chart::CH_LCELL];
    step_load_change = 0;
    step_last_rpm = step_last_load = 0;
    // The first step's rows follow the pre-trigger, which stays as measured.
    step_last_pos = link_.state.rows.frame_pos - 1;
    step_stable = step_was_stable = false;
    step_samples_left = 0;
    recorded_ = 0;
    ratioEngine_ = ratioRoller_ = 0;
    steps_ = 0;
    running_ = true;
    finished_ = false;
    stepSamples_ = StepSamples(settings_, app_.cfg.sample_rate);
    if (stepSamples_ <= 0 && hooks.ReportLater)
        hooks.ReportLater(QStringLiteral("Step test: the recording time per step (rec_time) "
                                         "is 0, so no step will be recorded. Set it in the "
                                         "PID monitor."));
}

bool StepTest::active() const
{
    return running_ && app_.cfg.test_type_mode == kv::common::kStepTestMode &&
           link_.state.run.test_running;
}

float StepTest::engineSpeed() const
{
    const auto &v = link_.state.live.ch_value;
    return app_.cfg.rpm_ratio != 0 ? v[kCalcEngine] : v[kv::chart::CH_ENGINE];
}

float StepTest::MeasuredRatio() const
{
    return ratioEngine_ > 0 && ratioRoller_ > 0 ? float(ratioEngine_ / ratioRoller_) : 0.0f;
}

void StepTest::judge()
{
    step_was_stable = step_stable;
    speedError_ = (float(step_target) - step_avg_rpm) / settings_.step_rpm_threshold;
    loadError_ = step_load_change / settings_.step_cell_threshold;
    step_stable = std::fabs(speedError_) < kStableBand && std::fabs(loadError_) < kStableBand;
}

bool StepTest::ProcessStepTest(std::int32_t pos)
{
    if (finished_ && app_.cfg.test_type_mode == kv::common::kStepTestMode &&
        link_.state.run.test_running) {
        repeatLastRow(pos);
        return true;
    }
    if (!active())
        return false;
    const kv::devicelink::LiveValues &live = link_.state.live;
    const auto &v = live.ch_value;
    const float f = settings_.step_filter >= 0 ? settings_.step_filter : 0;
    step_avg_rpm = (f * step_avg_rpm + engineSpeed()) / (f + 1);
    step_avg_load = (f * step_avg_load + v[kv::chart::CH_LCELL]) / (f + 1);
    step_load_change = step_avg_load - step_prev_avg_load;
    step_prev_avg_load = step_avg_load;
    if (settings_.step_rpm_threshold > 0 && settings_.step_cell_threshold > 0)
        judge();
    else
        step_was_stable = step_stable = false;

    if (!step_stable) {
        if (recorded_ > 0)
            dropRecording();
        step_samples_left = 0;
        return false;
    }
    if (!step_was_stable) {
        step_samples_left = stepSamples_;
        step_sum_rpm = step_sum_load = 0;
        stepEngine_ = stepRoller_ = 0;
        recorded_ = 0;
        return false;
    }
    if (step_samples_left <= 0)
        return false;

    // The measured speeds: the roller's live value may still hold the
    // previous step for the display.
    const float roller = live.roller_measured;
    const float engine = v[kv::chart::CH_ENGINE];
    step_sum_rpm += roller;
    step_sum_load += v[kv::chart::CH_LCELL];
    if (engine > 0 && roller > 0) {
        stepEngine_ += engine;
        stepRoller_ += roller;
    }
    ++recorded_;
    holdLastStep(pos);
    if (--step_samples_left == 0)
        endOfStep(pos);
    return true;
}

void StepTest::findChannels()
{
    kv::chart::KVView38 *chart = app_.chart;
    rpmCh_ = chart ? chart->FindCh(kv::chart::CH_ROLLER) : std::int16_t(-1);
    loadCh_ = chart ? chart->FindCh(kv::chart::CH_LCELL) : std::int16_t(-1);
}

// A recording cut short (stability lost, or the test ended) is dropped:
// the rows go back to where it began.
void StepTest::dropRecording()
{
    kv::devicelink::RowCounters &rows = link_.state.rows;
    rows.frame_pos = rows.sample_pos = step_last_pos + 1;
    recorded_ = 0;
}

// The post-stop rows after the last step repeat its last row: the test
// ends on that step, and the smoothing of its power has rows after it.
void StepTest::repeatLastRow(std::int32_t pos)
{
    kv::chart::KVView38 *chart = app_.chart;
    if (!chart || pos < 1)
        return;
    const int channels = chart->Test(kv::chart::TD_Channels).toInt();
    for (std::int16_t ch = 0; ch < channels; ++ch)
        chart->setDataMatrix(pos, ch, chart->DataMatrix(pos - 1, ch));
}

// A recorded sample shows the previous step's averages: live and in the
// test at `pos`.
void StepTest::holdLastStep(std::int32_t pos)
{
    // Before the first step ends, the live values and the rows keep what
    // was measured.
    if (steps_ == 0)
        return;
    auto &v = link_.state.live.ch_value;
    v[kv::chart::CH_ROLLER] = step_last_rpm;
    v[kv::chart::CH_LCELL] = step_last_load;
    kv::chart::KVView38 *chart = app_.chart;
    if (!chart)
        return;
    if (rpmCh_ >= 0)
        chart->setDataMatrix(pos, rpmCh_, step_last_rpm);
    if (loadCh_ >= 0)
        chart->setDataMatrix(pos, loadCh_, step_last_load);
}

void StepTest::endOfStep(std::int32_t pos)
{
    ratioEngine_ += stepEngine_;
    ratioRoller_ += stepRoller_;
    // Averages over the samples this step recorded.
    step_sum_rpm /= float(recorded_);
    step_sum_load /= float(recorded_);
    recorded_ = 0;
    if (steps_ == 0) {
        step_last_rpm = step_sum_rpm;
        step_last_load = step_sum_load;
    }
    if (kv::chart::KVView38 *chart = app_.chart) {
        const std::int32_t span = pos - step_last_pos;
        for (std::int32_t i = step_last_pos + 1; i <= pos; ++i) {
            const float t = span > 0 ? float(i - step_last_pos) / float(span) : 1.0f;
            if (rpmCh_ >= 0)
                chart->setDataMatrix(i, rpmCh_, step_last_rpm + (step_sum_rpm - step_last_rpm) * t);
            if (loadCh_ >= 0)
                chart->setDataMatrix(i, loadCh_,
                                     step_last_load + (step_sum_load - step_last_load) * t);
        }
        // The step's own row: the rows before it are drawn.
        chart->model().ResolveTest().stepRows.add(pos, pos);
        chart->HPcalculate();
        findChannels(); // the calculation may add channels before them
    }
    step_last_pos = pos;
    step_last_rpm = step_sum_rpm;
    step_last_load = step_sum_load;
    ++steps_;
    step_target = kv::common::toInteger(double(step_target) + settings_.step_rpm_step);
    // A target past Max is never sent: the test ends there.
    if (step_target <= settings_.step_max_rpm) {
        const auto by = link_.sentBy(kv::devicelink::Sender::Sequence);
        link_.SendParamValue(kv::chart::CTRL_PID_REF, step_target);
        return;
    }
    finished_ = true;
    EndStepTest();
    automation_.SeqRequestStop();
}

void StepTest::EndStepTest()
{
    if (app_.cfg.test_type_mode != kv::common::kStepTestMode)
        return;
    // A step the end of the test cuts short leaves no rows.
    if (running_ && recorded_ > 0 && link_.state.run.test_running)
        dropRecording();
    running_ = false;
    kv::common::runHook(hooks.CloseStatus);
}

StepTestStatus StepTest::status() const
{
    StepTestStatus s;
    s.running = running_ && link_.state.run.test_running;
    s.step_target = step_target;
    s.step = steps_;
    const int stepRpm = settings_.step_rpm_step;
    s.steps = stepRpm > 0 && settings_.step_max_rpm >= settings_.step_min_rpm
                  ? (settings_.step_max_rpm - settings_.step_min_rpm) / stepRpm + 1
                  : 1;
    s.step_stable = step_stable;
    s.recording = step_samples_left > 0;
    s.progress = s.recording && stepSamples_ > 0 ? double(recorded_) / stepSamples_ : 0;
    s.speed_error = speedError_;
    s.load_error = loadError_;
    return s;
}

} // namespace kv::automation
