// The numbers of a configuration file being imported, read as strictly as
// the dialog takes them: a value that is not a plain number, or that its
// setting cannot hold, is refused and the value in force stays. The store's
// own numbers keep the leading-number reading.
#pragma once

#include "SettingRange.h"

#include <QString>

#include <optional>

namespace kv::common
{

class Settings;

// The number `text` is when it is a plain decimal number with nothing but
// blanks around it ("5,5", "abc", "5x" and "" are none); nothing too for
// one beyond a double.
std::optional<double> PlainNumber(const QString &text);

// What a setting of each stored type holds: the integer types whole numbers.
inline constexpr SettingRange kIntegerHeld{"a whole number this setting holds", -32768, 32767,
                                           true};
inline constexpr SettingRange kLongHeld{"a whole number this setting holds", -2147483648.0,
                                        2147483647, true};
inline constexpr SettingRange kSingleHeld{"a number this setting holds", -3.4028234663852886e38,
                                          3.4028234663852886e38};

// The number of `key` of `section` in the file being imported, when it is
// plain and within `range`; nothing when the file lacks it, or when it is
// refused: the import's report then names its line and says that
// `inForce` stays.
std::optional<double> ImportedNumber(Settings &settings, const QString &section, const QString &key,
                                     const SettingRange &range, const QString &inForce);

} // namespace kv::common
