// The playback file (PlaybackCsv): rows of time, engine speed and throttle
// read from a CSV file, the playback frequency they give, and the row a
// playback sends at a given elapsed time.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kv::automation
{

// Rows of a playback file: each row's time in seconds relative to the
// first positive time, its engine speed (rpm) and its throttle (%).
struct PlaybackRows {
    std::vector<float> time, rpm, throttle;
    std::size_t size() const { return time.size(); }
};

// What one playback file gives, or why it gives nothing.
struct PlaybackRead {
    PlaybackRows rows;
    float frequency = 0; // rows per second; 0 when `error` is set
    QString error;       // empty when the file is usable
};

// Reads the bytes of a playback file. `csv_sepparator` "," reads every
// field in double quotes separated by ","; anything else reads fields
// separated by ";" without quotes. A row whose fields are not written so,
// hold a number beyond a single, or a speed or throttle beyond what its
// parameter holds, is an error naming its line.
PlaybackRead ReadPlaybackCsv(std::string_view bytes, const QString &csv_sepparator);

// The targets a playback sends for one row.
struct PlaybackTarget {
    float rpm = 0;      // 210 CTRL_PID_REF
    float throttle = 0; // 212 CTRL_THR1
};

// The loaded playback: its rows, the row count and the frequency. A load
// that fails changes nothing: the file loaded before stays.
class CsvPlayback
{
public:
    static constexpr float kDefaultFreq = 200;

    // Loads a file; false with `error` (the text of the "OpenFile" warning)
    // when it cannot be used. An empty path does nothing and answers true.
    bool SeqLoadCSV(const QString &path, const QString &csv_sepparator, QString &error);
    // Same from bytes already read.
    bool Load(std::string_view bytes, const QString &csv_sepparator, QString &error);

    const PlaybackRows &rows() const { return rows_; }
    std::int32_t seq_csv_rows() const { return std::int32_t(rows_.size()); }
    float OriginalFreq = kDefaultFreq;
    // Length of the playback in seconds at the frequency (rows / frequency).
    double TotalSeconds() const;

    // Playback position: moves the cursor forward to the first row whose
    // time is not earlier than `elapsedMs` after the start and answers its
    // targets; nothing once no row is left (the playback has ended).
    std::optional<PlaybackTarget> TargetAt(std::int64_t elapsedMs);
    // Back to the first row, for the next start.
    void Rewind() { cursor_ = 0; }
    std::int32_t cursor() const { return cursor_; }

private:
    PlaybackRows rows_;
    std::int32_t cursor_ = 0;
};

} // namespace kv::automation
