// The K-line over an FTDI interface at 10400 baud: fast initialisation by a
// break, request frames sent a byte at a time 1 ms apart with their
// checksum, answers collected until the line falls silent.
#pragma once

#include "FtdiPort.h"
#include "KLineTables.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

namespace kv::kline
{

constexpr std::size_t kAnswerSize = 100;
using Answer = std::array<std::uint8_t, kAnswerSize>;

class KLineLink : public ftdi::FtdiPort
{
public:
    static constexpr std::uint32_t kBaud = 10400;
    // An answer must begin within the window and ends at a silence.
    static constexpr std::int64_t kAnswerWindowMs = 300;
    static constexpr std::int64_t kAnswerSilenceMs = 30;

    explicit KLineLink(ftdi::FtdiDriver &driver);

    // Opens the interface (port 0 only closes it); the status is kept.
    ftdi::FtStatus OpenPort(int port);
    ftdi::FtStatus openStatus() const { return openStatus_.load(); }
    // Port 1000 needs no device: the link counts as opened.
    void simulate() { openStatus_.store(ftdi::kFtOk); }
    // Sends the frame with its last byte replaced by the checksum, then
    // drops the interface's echo. Status of the first failing write, else 0.
    ftdi::FtStatus Send(std::span<const std::uint8_t> frame);
    // Bytes of one answer (at most the buffer's size; the rest is dropped),
    // timed on the program's monotonic clock.
    int Receive(Answer &answer);
    ftdi::FtStatus SetLine(int level);
    // ISO 14230-2 fast initialisation: 25 ms low, 25 ms high. 1 success.
    int KLineFastInit();

private:
    void MarkTime(int slot);
    // Busy-waits until `ms` have passed since mark 0 (marked now when unset).
    void WaitSinceMark(double ms);

    std::atomic<ftdi::FtStatus> openStatus_{0};
    std::array<std::int64_t, 2> marks_{}; // nanoseconds, 0 = none
};

// Length of the frame at the start of the answer (format, target, source,
// length, data, checksum) when it is complete and its checksum holds, else 0.
int answerLength(const std::uint8_t *answer, int count);
// The count when the answer is valid, else 0.
int KLineCheckAnswer(const std::uint8_t *answer, int count);

// Values of the table's rows from the `count` bytes of a validated frame;
// rows reaching past the answer are not delivered.
void DecodeAnswer(const std::uint8_t *answer, int count, std::span<const ChannelRow> table,
                  std::span<std::atomic<float>> values);

} // namespace kv::kline
