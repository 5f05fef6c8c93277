// Channels of the auxiliary sources in the selected test.
#pragma once

#include <cstdint>

namespace kv::chart
{
class KVView38;
}
namespace kv::channels
{
class ChannelTable;
}
namespace kv::devicelink
{
struct LiveValues;
}

namespace kv::auxsources
{

// Adds channel `code` to the selected test with the channel table's
// settings, unless the test has it already.
void AddTestChannel(kv::channels::ChannelTable &channels, int code);
// Writes `value` at `sample` of the selected test's channel `code`; nothing
// for a sample outside the test or a channel it lacks.
void StoreSample(kv::chart::KVView38 &chart, int code, std::int32_t sample, float value);
// A reading of code `code`: at `sample` of the selected test (when there is
// a chart) and in the live values that gauges, alarms and scripts read.
void StoreReading(kv::chart::KVView38 *chart, kv::devicelink::LiveValues &live, int code,
                  std::int32_t sample, float value);

} // namespace kv::auxsources
