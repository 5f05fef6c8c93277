// The numbers a setting can mean (plain C++: the script reader checks
// against them too).
#pragma once

#include <cmath>

namespace kv::common
{

struct SettingRange {
    const char *meaning; // "a network port"
    double least, most;
    bool whole = false;      // only whole numbers
    bool aboveLeast = false; // `least` itself is not held
    bool notZero = false;    // 0 is not held
};

inline bool InRange(const SettingRange &range, double v)
{
    return (range.aboveLeast ? v > range.least : v >= range.least) && v <= range.most &&
           (!range.whole || v == std::floor(v)) && (!range.notZero || v != 0);
}

} // namespace kv::common
