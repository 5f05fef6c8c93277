// What the numbers of the settings a configuration file carries can mean,
// beyond what their stored type holds: a choice among a box's entries, a
// count, a mass or size above 0, a percent.
#pragma once

#include "SettingRange.h"

#include <QString>

#include <optional>

namespace kv::common
{

// The brake keys' speed step, as its boxes take it.
inline constexpr SettingRange kPidRpmStep{"a speed step in rpm", 1, 32767, true};

// The meaning of `key` of `section` (case ignored); nothing for a setting
// whose number means whatever its type holds.
std::optional<SettingRange> SettingMeaning(const QString &section, const QString &key);

} // namespace kv::common
