// The step test (test type 6): the brake holds a target speed; once the
// filtered engine speed and load cell have settled, a set time of samples
// is recorded, their averages go into the test with the power, and the
// target rises by one step, until it passes the highest speed.
#pragma once

#include "mainapp/devicelink/StepTestSettings.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace kv::common
{
class App;
}
namespace kv::devicelink
{
class DeviceLink;
}
namespace kv::analysis
{
class TestGrid;
}

namespace kv::automation
{

class Automation;

// Reads and writes section step_test; values that would divide by zero
// (thresholds not above 0, a negative filter) take their defaults.
void LoadStepTestSettings(kv::common::App &app, kv::devicelink::StepTestSettings &s);
void SaveStepTestSettings(kv::common::App &app, const kv::devicelink::StepTestSettings &s);
// The samples recorded per step: rec_time x sample_rate, halves to even.
std::int32_t StepSamples(const kv::devicelink::StepTestSettings &s, double sample_rate);

// What the status window draws of a running step test.
struct StepTestStatus {
    bool running = false;     // a step test records into a running test
    std::int16_t step_target = 0;
    std::int32_t step = 0;    // steps recorded so far
    std::int32_t steps = 0;   // steps from the first to the highest speed
    bool step_stable = false;
    bool recording = false;
    double progress = 0;      // of the current step's recording, 0..1
    // Stability errors: 0 on target, +-0.5 at the picture's edges.
    float speed_error = 0, load_error = 0;
};

struct StepTestHooks {
    // The sequencer status window shown in its step-test form, and unloaded.
    std::function<void()> ShowStatus;
    std::function<void()> CloseStatus;
    // A warning for the operator, shown once the run's start has returned.
    std::function<void(const QString &text)> ReportLater;
};

class StepTest
{
public:
    StepTest(kv::common::App &app, kv::devicelink::DeviceLink &link,
             kv::devicelink::StepTestSettings &settings, kv::analysis::TestGrid &grid,
             Automation &automation);

    StepTestHooks hooks;

    void ResetStepTarget();
    void StartStepTest();
    // One sample at position `pos` of the running test; true while the
    // step records (the position then advances).
    bool ProcessStepTest(std::int32_t pos);
    void EndStepTest();
    // A step test records into the running test.
    bool active() const;
    // The engine-to-roller ratio of the steps recorded so far: their
    // measured engine and roller speeds, summed before the rows are
    // rewritten (0 while no step is recorded or the engine is not measured).
    float MeasuredRatio() const;

    StepTestStatus status() const;

    std::int16_t step_target = 0;
    float step_avg_rpm = 0, step_avg_load = 0, step_prev_avg_load = 0, step_load_change = 0;
    bool step_stable = false, step_was_stable = false;
    std::int32_t step_samples_left = 0;
    float step_sum_rpm = 0, step_sum_load = 0;
    float step_last_rpm = 0, step_last_load = 0;
    std::int32_t step_last_pos = 0;

private:
    // The engine speed the stability is judged on: the calculated one, or
    // the measured one while no ratio is known to calculate it with.
    float engineSpeed() const;
    // Looks up the test's roller and load cell columns.
    void findChannels();
    void dropRecording();
    void repeatLastRow(std::int32_t pos);
    void holdLastStep(std::int32_t pos);
    void judge();
    void endOfStep(std::int32_t pos);

    kv::common::App &app_;
    kv::devicelink::DeviceLink &link_;
    kv::devicelink::StepTestSettings &settings_;
    kv::analysis::TestGrid &grid_;
    Automation &automation_;
    std::int32_t recorded_ = 0; // samples recorded in the current step
    // Measured engine and roller speeds (both turning) of the current step's
    // recording, and of the steps recorded.
    double stepEngine_ = 0, stepRoller_ = 0;
    double ratioEngine_ = 0, ratioRoller_ = 0;
    std::int32_t stepSamples_ = 0;
    std::int32_t steps_ = 0;
    float speedError_ = 0, loadError_ = 0;
    bool running_ = false;
    bool finished_ = false; // the last step was recorded
    // The test's roller and load cell columns (-1: not recorded), looked up
    // at the start and after each step's power calculation.
    std::int16_t rpmCh_ = -1, loadCh_ = -1;
};

} // namespace kv::automation
