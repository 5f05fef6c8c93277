// Where a channel's samples stand in its test's time. The test's rows come
// at the test's rate with its pre-count of rows before the start; a channel
// recorded at a rate of its own holds, before the start, as many samples as
// those rows span at its rate, so its sample k lies (k - its pre-count) /
// its rate seconds from the start.
#pragma once

#include "chartcontrol/model/ChannelRecord.h"
#include "chartcontrol/model/TestDataT.h"

#include <algorithm>
#include <cstdint>

namespace kv::chart
{

struct SampleClock {
    std::int32_t freq = 1;        // the channel's samples per second
    std::int32_t precount = 0;    // its samples before the start
    std::int32_t rowFreq = 1;     // the test's rows per second
    std::int32_t rowPrecount = 0; // its rows before the start

    // Sample k is row k: the channel runs at the rows' rate, or at none of
    // its own.
    bool byRows() const { return freq == rowFreq || freq <= 0 || rowFreq <= 0; }

    // The sample the channel holds at row `row` (0 or later): the last one
    // taken at or before the row's time, within the 32-bit range.
    std::int32_t sampleAtRow(std::int64_t row) const
    {
        std::int64_t k = row;
        if (!byRows()) {
            const std::int64_t n = (row - rowPrecount) * freq;
            k = std::max<std::int64_t>(precount + n / rowFreq - (n % rowFreq < 0 ? 1 : 0), 0);
        }
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(k, INT32_MIN, INT32_MAX));
    }

    // Where sample k stands among the rows: a fraction between two rows
    // when it was taken between them.
    double rowOf(std::int64_t k) const
    {
        if (byRows())
            return static_cast<double>(k);
        return rowPrecount + static_cast<double>(k - precount) * rowFreq / freq;
    }
};

// The clock of channel `ch` of a test whose header is `header`.
inline SampleClock clockOf(const ChannelRecord &ch, const TestDataT &header)
{
    SampleClock c{ch.freq(), header.precount, header.freq0, header.precount};
    if (!c.byRows())
        c.precount = static_cast<std::int32_t>(ch.samplesOf(header.precount, header.freq0));
    return c;
}

} // namespace kv::chart
