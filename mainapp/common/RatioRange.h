// The engine to roller speed ratio a setting holds (rpm_ratio; 0: none set).
#pragma once

#include "SettingRange.h"

#include "chartcontrol/link/ConfigKeyTable.h"

namespace kv::common
{

// The controller's ratio key holds no more.
constexpr float kMaxRpmRatio = kv::chart::kRatioMost;
constexpr SettingRange kRpmRatioRange{"an engine to roller speed ratio", 0, kMaxRpmRatio};
// A test's own ratio, which is never sent, and a ratio stored by an earlier
// build go this far.
constexpr float kMaxTestRatio = 250;
constexpr SettingRange kTestRatioRange{"an engine to roller speed ratio", 0, kMaxTestRatio};

} // namespace kv::common
