// The step test's settings (section step_test): the test set-up panel edits
// the speeds, the PID monitor the recording time, thresholds and filter;
// the step test reads them all. What the speeds may be is decided here, for
// the settings' load and the panel's fields alike.
#pragma once

#include "mainapp/common/SettingRange.h"

#include <QString>

#include <cstdint>

namespace kv::devicelink
{

// The step between two engine speeds, in RPM.
constexpr int kStepRpmLeast = 50, kStepRpmMost = 2000;
constexpr kv::common::SettingRange kStepRpmRange{"a step of engine speed in RPM", kStepRpmLeast,
                                                 kStepRpmMost};

// The filter stages of the stability check: the PID monitor's box takes
// no fewer than 5.
constexpr kv::common::SettingRange kStepFilterRange{"a number of filter stages", 5, 100, true};

// What an engine speed set point means, in messages.
inline constexpr const char *kEngineSpeed = "an engine speed in RPM";

// The lowest and the highest speed: engine speeds from 1 RPM up to the
// largest whole speed the controller's speed target holds.
kv::common::SettingRange StepSpeedRange();

// Why `lowest` and `highest` cannot be a step test's speeds together (the
// lowest above the highest); empty when they can.
QString StepSpeedsOrder(double lowest, double highest);

struct StepTestSettings;

// Why the typed `text` cannot be the lowest (`lowest`) or the highest speed
// of `s` beside the other one `s` keeps; empty when it can.
QString StepSpeedRefusal(const StepTestSettings &s, bool lowest, const QString &text);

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
