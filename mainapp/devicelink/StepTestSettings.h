// The step test's settings (section step_test): the test set-up panel edits
// the speeds, the PID monitor the recording time, thresholds and filter;
// the step test reads them all.
#pragma once

#include <cstdint>

namespace kv::devicelink
{

// The step between two engine speeds, in RPM.
constexpr int kStepRpmLeast = 50, kStepRpmMost = 2000;

struct StepTestSettings {
    std::int16_t step_min_rpm = 2000;
    std::int16_t step_max_rpm = 6000;
    std::int16_t step_rpm_step = 500;
    float step_rec_time = 0;
    float step_cell_threshold = 20;
    float step_rpm_threshold = 200;
    std::int16_t step_filter = 20;
};

} // namespace kv::devicelink
