// The engine-to-roller ratio of rows whose speeds were taken together at a
// steady speed.
#pragma once

#include <cstdint>

namespace kv::chart
{

class ChannelRecord;

// Rows `first` to `last` hold roller and engine samples at a steady speed
// (neither moves by more than 1 % of itself), the roller above the ratio's
// floor.
bool SteadyPairs(const ChannelRecord &roller, const ChannelRecord &engine, std::int32_t first,
                 std::int32_t last);

// The ratio of the second of rows up to `last` (the most frequent 0.01 bin
// of their engine over roller speeds) when they are steady pairs; 0 when
// they are not.
float SteadyRatio(const ChannelRecord &roller, const ChannelRecord &engine, std::int32_t last);

} // namespace kv::chart
