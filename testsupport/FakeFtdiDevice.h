// An in-process FTDI driver with one fake converter behind it, standing in
// for libftdi1 in tests. It records every call, echoes written bytes as a
// K-line interface does, and plays an engine unit: after a fast
// initialisation (a break of about 25 ms, then release) it answers the
// start communication frame, and afterwards the request frames it was given.
#pragma once

#include "FtdiDriver.h"

#include "platform/MonoClock.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kv::test
{

class FakeFtdiDevice final : public ftdi::FtdiDriver
{
public:
    using Bytes = std::vector<std::uint8_t>;
    using Clock = std::chrono::steady_clock;

    struct Written {
        std::uint8_t byte;
        Clock::time_point at;       // the write was called
        Clock::time_point returned; // and returned
    };

    // Descriptions of the attached converters; none by default.
    void attach(const std::string &description);
    // The engine unit answers `request` (a whole frame) with `answer`.
    void setAnswer(const Bytes &request, const Bytes &answer);
    // Bytes queued for reading at once (no request needed).
    void queueInput(const Bytes &bytes);
    // A read that finds nothing spends its 1 ms time-out on `clock` (moves
    // it on) instead of waiting in real time.
    void spendReadTimeoutsOn(platform::TestClock *clock)
    {
        std::lock_guard l(m_);
        clock_ = clock;
    }
    // Breaks, and the time from a release to the next byte, are timed on
    // `clock` instead of in real time.
    void timeTheLineOn(platform::TestClock *clock)
    {
        std::lock_guard l(m_);
        lineClock_ = clock;
    }
    // Bytes readable once that clock reads `atMs`.
    void queueInputAt(std::int64_t atMs, const Bytes &bytes)
    {
        std::lock_guard l(m_);
        timedInput_.emplace(atMs, bytes);
    }
    void failClose(bool fail)
    {
        std::lock_guard l(m_);
        failClose_ = fail;
    }
    void failStep(const std::string &call)
    {
        std::lock_guard l(m_);
        failing_ = call;
    }
    // Each write returns this long after it was called, as on a busy machine.
    void setWriteTime(std::chrono::microseconds time)
    {
        std::lock_guard l(m_);
        writeTime_ = time;
    }
    void setModemStatus(std::uint32_t s)
    {
        std::lock_guard l(m_);
        modem_ = s;
    }

    // What the code under test did.
    std::vector<std::string> calls() const;
    std::vector<Written> written() const;
    // Reads asked of the converter (each waits at most its 1 ms time-out).
    std::size_t reads() const;
    std::string openedDescription() const;
    std::uint32_t baud() const;
    bool isOpen() const;
    std::vector<std::thread::id> openThreads() const;
    std::vector<std::thread::id> closeThreads() const;
    // Length of each break (line low), and the time from its release to
    // the next byte written.
    std::vector<double> breakLowMs() const;
    std::vector<double> idleAfterBreakMs() const;
    void clearRecord();

    // Appends the checksum (low byte of the sum) to a frame.
    static Bytes withChecksum(Bytes frame);

    ftdi::FtStatus createDeviceInfoList(std::uint32_t &count) override;
    ftdi::FtStatus getDeviceInfoDetail(std::uint32_t index, ftdi::FtdiDeviceInfo &info) override;
    ftdi::FtStatus openByDescription(const std::string &description,
                                     ftdi::FtHandle &handle) override;
    ftdi::FtStatus close(ftdi::FtHandle handle) override;
    ftdi::FtStatus setBaudRate(ftdi::FtHandle handle, std::uint32_t baud) override;
    ftdi::FtStatus setDataCharacteristics(ftdi::FtHandle handle, std::uint8_t bits,
                                          std::uint8_t stopBits, std::uint8_t parity) override;
    ftdi::FtStatus setLatencyTimer(ftdi::FtHandle handle, std::uint8_t ms) override;
    ftdi::FtStatus setTimeouts(ftdi::FtHandle handle, std::uint32_t readMs,
                               std::uint32_t writeMs) override;
    ftdi::FtStatus write(ftdi::FtHandle handle, const std::uint8_t *data, std::uint32_t length,
                         std::uint32_t &written) override;
    ftdi::FtStatus read(ftdi::FtHandle handle, std::uint8_t *buffer, std::uint32_t length,
                        std::uint32_t &got) override;
    ftdi::FtStatus purge(ftdi::FtHandle handle, std::uint32_t mask) override;
    ftdi::FtStatus setBreakOn(ftdi::FtHandle handle) override;
    ftdi::FtStatus setBreakOff(ftdi::FtHandle handle) override;
    ftdi::FtStatus getModemStatus(ftdi::FtHandle handle, std::uint32_t &status) override;

private:
    // Records the call; the status a failing or handle-less call returns.
    ftdi::FtStatus enter(const std::string &call, ftdi::FtHandle handle);
    void answerPending();
    // Moves the timed input that is due into the input.
    void releaseDueInput();
    // Now, on the clock that times the line.
    Clock::time_point lineNow() const;

    mutable std::mutex m_;
    std::vector<std::string> attached_;
    std::map<Bytes, Bytes> answers_;
    std::deque<std::uint8_t> input_;
    std::multimap<std::int64_t, Bytes> timedInput_;
    platform::TestClock *clock_ = nullptr;
    platform::TestClock *lineClock_ = nullptr;
    Bytes pending_;
    bool awake_ = false;
    bool open_ = false;
    bool failClose_ = false;
    std::string failing_;
    std::uint32_t modem_ = 0;
    std::chrono::microseconds writeTime_{0};
    std::string opened_;
    std::uint32_t baud_ = 0;
    std::vector<std::string> calls_;
    std::vector<Written> written_;
    std::size_t reads_ = 0;
    std::vector<std::thread::id> openThreads_, closeThreads_;
    Clock::time_point breakOn_{}, breakOff_{};
    bool waitingFirstByte_ = false;
    std::vector<double> lows_, idles_;
};

} // namespace kv::test
