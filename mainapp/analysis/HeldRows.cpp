/*
 * Counts the rows of a channel of the selected test that hold values. This is the test's count,
 * but for power and torque it is their position clamped to 0 through that count.
 */
#include "HeldRows.h"

#include "chartcontrol/KVView38.h"

#include <algorithm>

namespace kv::analysis
{

std::int32_t HeldRows(kv::chart::KVView38 &chart, std::int16_t ch)
{
    const std::int32_t count = std::max(chart.count(), 0);
    if (ch < 0)
        return count;
    const int key = chart.Info(ch, kv::chart::chkey).toInt();
    if (key != kv::chart::CH_POWER && key != kv::chart::CH_TORQUE)
        return count;
    return std::clamp(chart.Info(ch, kv::chart::chpos).toInt(), 0, count);
}

} // namespace kv::analysis
