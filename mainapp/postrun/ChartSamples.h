// A test's samples in and out of the chart control, as plain arrays for
// the post-run arithmetic.
#pragma once

#include <vector>

namespace kv::chart
{
class KVView38;
}

namespace kv::postrun
{

// The samples channel `ch` of the selected test holds, at most `count`.
std::vector<float> ownSamples(kv::chart::KVView38 &chart, int ch, int count);

// The value channel `ch` of the selected test holds at each of its first
// `rows` rows: a channel of its own rate gives the sample it held at the
// row's time. Ends at the first row past the channel's last sample.
std::vector<float> rowSamples(kv::chart::KVView38 &chart, int ch, int rows);

// `count` samples of channel `ch` of the selected test; 0 past the
// channel's own count.
std::vector<float> channelSamples(kv::chart::KVView38 &chart, int ch, int count);

// Writes the values back from sample 0 on (past the channel's count
// nothing is written).
void storeSamples(kv::chart::KVView38 &chart, int ch, const std::vector<float> &values);

} // namespace kv::postrun
