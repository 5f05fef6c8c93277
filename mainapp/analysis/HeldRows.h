// How far a channel of the selected test holds values: power and torque end
// where the smoothing reaches (their position), every other channel at the
// test's count. The cursor, the report and the exports end there alike.
#pragma once

#include <cstdint>

namespace kv::chart
{
class KVView38;
}

namespace kv::analysis
{

// The rows of channel `ch` of the selected test that hold values, from row 0.
std::int32_t HeldRows(kv::chart::KVView38 &chart, std::int16_t ch);

} // namespace kv::analysis
