// The engine to roller speed ratio a setting holds (rpm_ratio; 0: none set).
#pragma once

#include "SettingRange.h"

namespace kv::common
{

constexpr float kMaxRpmRatio = 250;
constexpr SettingRange kRpmRatioRange{"an engine to roller speed ratio", 0, kMaxRpmRatio};

} // namespace kv::common
