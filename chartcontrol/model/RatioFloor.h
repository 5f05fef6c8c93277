// The slowest roller that measures an engine-to-roller ratio.
#pragma once

namespace kv::chart
{

// A roller at or below this speed (rpm) measures no ratio.
constexpr float kRatioFloorRpm = 100.0f;

} // namespace kv::chart
