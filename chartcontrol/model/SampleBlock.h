// The sample block of test files: after the host's text header and one "#",
// each stored channel's samples in key order, little-endian float32 (16-bit
// integers times the channel's load factor in files before version 3.0).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace kv::chart
{

class ChartTest;

enum class LoadResult {
    Ok,
    OpenFailed,
    NoSampleBlock, // no "#": every stored channel is zero-filled
    Truncated,     // the block ends early: the rest is zero-filled
    TooLarge,      // a channel announces more than kMaxTestSamples: nothing is read
};

// Writes header, "#" and the samples to a temporary file and renames it
// into place; false on any failure, leaving an existing file untouched. A
// channel without samples of its own is written as zeros of its count.
bool SaveSamples(const ChartTest &test, const QString &path, const QByteArray &header);

// `stored`: the keys of the channels the block holds, as the file's header
// says; null: every channel the test itself would store.
LoadResult LoadSamples(ChartTest &test, const QString &path,
                       const std::vector<std::int16_t> *stored = nullptr);

} // namespace kv::chart
