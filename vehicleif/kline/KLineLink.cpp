/*
 * Drives one K-line over an FTDI port. OpenPort records the open status that the library reads
 * later, and KLineFastInit pulses the line through the port's break. Send writes a request byte by
 * byte with its checksum, and Receive collects the answer until the line falls silent. Timing uses
 * marks_ in nanoseconds on the steady clock; each WaitSinceMark consumes mark 0, so a wait with no
 * fresh mark waits its full time from the moment it is called. answerLength, KLineCheckAnswer and
 * DecodeAnswer then validate a received frame and turn its bytes into channel values.
 */
#include "KLineLink.h"

#include "DebugOut.h"
#include "HexText.h"

#include "platform/MonoClock.h"

#include <charconv>
#include <chrono>
#include <thread>

namespace kv::kline
{
namespace
{

using vehicle::debugEnabled;
using vehicle::debugOut;
using vehicle::hexByte;

// The line's own pacing (byte gaps, the wake-up pulse) runs on the system's
// fine clock; the answer's deadlines read the program's clock.
std::int64_t nowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

KLineLink::KLineLink(ftdi::FtdiDriver &driver) : FtdiPort("Pelvarstonix K-Line Interface", driver)
{
}

ftdi::FtStatus KLineLink::OpenPort(int port)
{
    debugOut("OPEN PORT: ");
    const ftdi::FtStatus st = Open(static_cast<std::int16_t>(port), kBaud);
    openStatus_.store(st);
    return st;
}

void KLineLink::MarkTime(int slot)
{
    marks_[slot] = nowNs();
}

void KLineLink::WaitSinceMark(double ms)
{
    if (marks_[0] == 0)
        MarkTime(0);
    const std::int64_t until = marks_[0] + static_cast<std::int64_t>(ms * 1e6);
    while (nowNs() < until)
        std::this_thread::yield();
    // Clearing the mark makes the next wait start from its own call unless a MarkTime comes first.
    marks_[0] = 0;
}

ftdi::FtStatus KLineLink::SetLine(int level)
{
    return SetBreak(level == 0);
}

int KLineLink::KLineFastInit()
{
    // Each phase is timed from when the line has changed, so a slow driver
    // call never shortens it below 25 ms.
    MarkTime(1);
    if (SetLine(0) != ftdi::kFtOk)
        return 0;
    MarkTime(0);
    WaitSinceMark(25);
    if (SetLine(1) != ftdi::kFtOk)
        return 0;
    MarkTime(0);
    WaitSinceMark(25);
    char buf[32];
    // Logs the whole pulse time since mark 1 in seconds, about 0.050 when the driver calls are
    // quick.
    const auto r = std::to_chars(buf, buf + sizeof buf, (nowNs() - marks_[1]) / 1e9,
                                 std::chars_format::fixed, 6);
    debugOut(std::string(buf, r.ptr) + "\r\n");
    return 1;
}

ftdi::FtStatus KLineLink::Send(std::span<const std::uint8_t> frame)
{
    debugOut("Snd: ");
    unsigned sum = 0;
    const bool tracing = debugEnabled();
    std::string trace;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // The last byte is replaced by the low byte of the sum of all the bytes before it; for
        // kStartCommunication, 0x81+0x12+0xF1+0x81 = 0x205, so 0x05 is sent.
        const std::uint8_t b = i + 1 < frame.size() ? frame[i] : static_cast<std::uint8_t>(sum);
        if (const ftdi::FtStatus st = Write(&b, 1); st != ftdi::kFtOk)
            return st;
        // The gap runs from when the write returned, so a slow write never
        // shortens it.
        MarkTime(0);
        sum += frame[i];
        if (tracing)
            trace += hexByte(frame[i]) + " ";
        WaitSinceMark(1);
    }
    debugOut(trace);
    // Mark 0 was consumed by the last gap, so this waits a further 1 ms from now before the echo
    // is purged.
    WaitSinceMark(1);
    PurgeInput();
    return ftdi::kFtOk;
}

int KLineLink::Receive(Answer &answer)
{
    using kv::platform::nowMs;
    int count = 0;
    std::int64_t deadline = nowMs() + kAnswerWindowMs;
    const bool tracing = debugEnabled();
    std::string trace;
    WaitSinceMark(1);
    while (nowMs() < deadline) {
        // A negative result means no byte has arrived yet; the loop keeps polling until the
        // deadline.
        const int b = ReadByte();
        if (b < 0)
            continue;
        // Bytes past the 100-byte buffer are dropped but still extend the deadline, so a long
        // answer is read to its end.
        if (static_cast<std::size_t>(count) < answer.size())
            answer[static_cast<std::size_t>(count++)] = static_cast<std::uint8_t>(b);
        deadline = nowMs() + kAnswerSilenceMs;
        if (tracing)
            trace += (trace.empty() ? "\nRec: " : "") + hexByte(static_cast<unsigned>(b)) + " ";
    }
    if (!trace.empty())
        debugOut(trace + "\r\n");
    return count;
}

int answerLength(const std::uint8_t *a, int count)
{
    if (count < 4)
        return 0;
    // Example: the test unit's start answer 80 F1 12 03 C1 EA 8F C0 has length byte 3, so n = 8;
    // its first seven bytes sum to 0x3C0, and the checksum C0 matches.
    const int n = a[3] == 0x81 ? 5 : a[3] + 5;
    if (count < n)
        return 0;
    unsigned sum = 0;
    for (int i = 0; i < n - 1; ++i)
        sum += a[i];
    return static_cast<std::uint8_t>(sum) == a[n - 1] ? n : 0;
}

int KLineCheckAnswer(const std::uint8_t *a, int count)
{
    const bool valid = answerLength(a, count) > 0;
    debugOut(valid ? "OK\r\n" : "NOK!!!\r\n");
    // Returns all the bytes received, not the frame's length; exchange takes the length from
    // answerLength.
    return valid ? count : 0;
}

void DecodeAnswer(const std::uint8_t *answer, int count, std::span<const ChannelRow> table,
                  std::span<std::atomic<float>> values)
{
    for (std::size_t i = 0; i < table.size() && i < values.size(); ++i) {
        const ChannelRow &row = table[i];
        // Rows at position 0, and rows reaching past count, are marked not delivered; a two-byte
        // row at 37 needs a count of at least 39.
        if (row.position == 0 || row.position + row.size > count) {
            values[i].store(kNotDelivered);
            continue;
        }
        unsigned raw = answer[row.position];
        if (row.size == 2)
            raw = raw * 256 + answer[row.position + 1];
        // E.g. for byte 0x2F, the 0x30 field gives 0x20/16 = 2 and the 0x08 flag gives 1.
        if (row.mask == 0x30)
            raw = (raw & 0x30) / 16;
        else if (row.mask != 0)
            raw = (raw & row.mask) ? 1 : 0;
        // E.g. rpm bytes 0x0F00 give 3840 × 0.39215088 ≈ 1505.9, and coolant 160 gives 160 ×
        // 160/255 − 30 ≈ 70.4.
        values[i].store(static_cast<float>(raw) * row.factor + row.offset);
    }
}

} // namespace kv::kline
