/*
 * Stands in for the FTDI driver, with one converter and an engine unit behind it, and all state
 * guarded by m_. Tests configure it and read its record; the code under test calls the driver
 * methods, most of which go through enter(), which logs the call and applies failStep.
 * openByDescription resets the line; setBreakOn and setBreakOff time the break on lineNow() and
 * wake the unit only for a low of 24 to 50 ms. write echoes each byte into the input and collects
 * it as the pending frame; purge discards the input, then answerPending queues the answer for an
 * exact frame match. read drains the input, first releasing timed input that clock_ says is due.
 */
#include "FakeFtdiDevice.h"

#include <algorithm>

namespace kv::test
{
namespace
{

using namespace kv::ftdi;

// Milliseconds from a to b as a double, negative when b is earlier, with sub-millisecond
// precision.
double msBetween(FakeFtdiDevice::Clock::time_point a, FakeFtdiDevice::Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

} // namespace

FakeFtdiDevice::Bytes FakeFtdiDevice::withChecksum(Bytes frame)
{
    // The sum wraps to its low byte: bytes 01 02 FF sum to 0x102, so 0x02 is appended.
    unsigned sum = 0;
    for (std::uint8_t b : frame)
        sum += b;
    frame.push_back(static_cast<std::uint8_t>(sum));
    return frame;
}

void FakeFtdiDevice::attach(const std::string &description)
{
    std::lock_guard l(m_);
    // The order of attach gives the index that getDeviceInfoDetail uses.
    attached_.push_back(description);
}

void FakeFtdiDevice::setAnswer(const Bytes &request, const Bytes &answer)
{
    std::lock_guard l(m_);
    // Keyed by the exact request bytes; setting the same request again replaces its answer.
    answers_[request] = answer;
}

void FakeFtdiDevice::queueInput(const Bytes &bytes)
{
    std::lock_guard l(m_);
    input_.insert(input_.end(), bytes.begin(), bytes.end());
}

std::vector<std::string> FakeFtdiDevice::calls() const
{
    std::lock_guard l(m_);
    return calls_;
}

std::vector<FakeFtdiDevice::Written> FakeFtdiDevice::written() const
{
    std::lock_guard l(m_);
    return written_;
}

std::size_t FakeFtdiDevice::reads() const
{
    std::lock_guard l(m_);
    return reads_;
}

std::string FakeFtdiDevice::openedDescription() const
{
    std::lock_guard l(m_);
    return opened_;
}

std::uint32_t FakeFtdiDevice::baud() const
{
    std::lock_guard l(m_);
    return baud_;
}

bool FakeFtdiDevice::isOpen() const
{
    std::lock_guard l(m_);
    return open_;
}

std::vector<std::thread::id> FakeFtdiDevice::openThreads() const
{
    std::lock_guard l(m_);
    return openThreads_;
}

std::vector<std::thread::id> FakeFtdiDevice::closeThreads() const
{
    std::lock_guard l(m_);
    return closeThreads_;
}

std::vector<double> FakeFtdiDevice::breakLowMs() const
{
    std::lock_guard l(m_);
    return lows_;
}

std::vector<double> FakeFtdiDevice::idleAfterBreakMs() const
{
    std::lock_guard l(m_);
    return idles_;
}

void FakeFtdiDevice::clearRecord()
{
    std::lock_guard l(m_);
    calls_.clear();
    written_.clear();
    lows_.clear();
    idles_.clear();
}

// Callers hold m_. An injected failure wins over a bad handle, and failStep must name the whole
// recorded text, such as "setLatencyTimer 16", to hit a call with arguments.
FtStatus FakeFtdiDevice::enter(const std::string &call, FtHandle handle)
{
    calls_.push_back(call);
    if (call == failing_)
        return kFtIoError;
    return handle == this && open_ ? kFtOk : kFtInvalidHandle;
}

FtStatus FakeFtdiDevice::createDeviceInfoList(std::uint32_t &count)
{
    std::lock_guard l(m_);
    calls_.push_back("createDeviceInfoList");
    count = static_cast<std::uint32_t>(attached_.size());
    return kFtOk;
}

FtStatus FakeFtdiDevice::getDeviceInfoDetail(std::uint32_t index, FtdiDeviceInfo &info)
{
    std::lock_guard l(m_);
    calls_.push_back("getDeviceInfoDetail");
    if (index >= attached_.size())
        return kFtDeviceNotFound;
    info.description = attached_[index];
    // Serial numbers follow the index, so the second converter is "FAKE1".
    info.serialNumber = "FAKE" + std::to_string(index);
    return kFtOk;
}

FtStatus FakeFtdiDevice::openByDescription(const std::string &description, FtHandle &handle)
{
    std::lock_guard l(m_);
    // Not through enter(): there is no handle yet, and failStep never fails an open.
    calls_.push_back("open " + description);
    // Only one open at a time; a second is refused until close.
    if (open_)
        return kFtDeviceNotOpened;
    if (std::find(attached_.begin(), attached_.end(), description) == attached_.end())
        return kFtDeviceNotFound;
    // Each open starts asleep, with no input and no half-sent frame.
    open_ = true;
    opened_ = description;
    awake_ = false;
    input_.clear();
    pending_.clear();
    openThreads_.push_back(std::this_thread::get_id());
    // The handle is this object's address, which enter() checks on later calls.
    handle = this;
    return kFtOk;
}

FtStatus FakeFtdiDevice::close(FtHandle handle)
{
    std::lock_guard l(m_);
    const FtStatus st = enter("close", handle);
    // Only a bad handle keeps the device open; an injected I/O error still closes it.
    if (st == kFtInvalidHandle)
        return st;
    open_ = false;
    closeThreads_.push_back(std::this_thread::get_id());
    return failClose_ ? kFtIoError : kFtOk;
}

FtStatus FakeFtdiDevice::setBaudRate(FtHandle handle, std::uint32_t baud)
{
    std::lock_guard l(m_);
    const FtStatus st = enter("setBaudRate", handle);
    // The baud rate is kept only when the call succeeds.
    if (st == kFtOk)
        baud_ = baud;
    return st;
}

FtStatus FakeFtdiDevice::setDataCharacteristics(FtHandle handle, std::uint8_t bits,
                                                std::uint8_t stopBits, std::uint8_t parity)
{
    std::lock_guard l(m_);
    return enter("setDataCharacteristics " + std::to_string(bits) + " " + std::to_string(stopBits) +
                     " " + std::to_string(parity),
                 handle);
}

FtStatus FakeFtdiDevice::setLatencyTimer(FtHandle handle, std::uint8_t ms)
{
    std::lock_guard l(m_);
    return enter("setLatencyTimer " + std::to_string(ms), handle);
}

FtStatus FakeFtdiDevice::setTimeouts(FtHandle handle, std::uint32_t readMs, std::uint32_t writeMs)
{
    std::lock_guard l(m_);
    return enter("setTimeouts " + std::to_string(readMs) + " " + std::to_string(writeMs), handle);
}

FtStatus FakeFtdiDevice::write(FtHandle handle, const std::uint8_t *data, std::uint32_t length,
                               std::uint32_t &written)
{
    std::unique_lock l(m_);
    written = 0;
    const FtStatus st = enter("write", handle);
    if (st != kFtOk)
        return st;
    const auto now = Clock::now();
    // The first byte after a break release measures the idle time, on the same clock as the break.
    if (waitingFirstByte_ && length > 0) {
        idles_.push_back(msBetween(breakOff_, lineNow()));
        waitingFirstByte_ = false;
    }
    const std::size_t first = written_.size();
    for (std::uint32_t i = 0; i < length; ++i) {
        written_.push_back({data[i], now, now});
        input_.push_back(data[i]); // the K-line echoes every byte
        pending_.push_back(data[i]);
    }
    // The delay is copied and slept with m_ released, so reads and other calls from other threads
    // go on meanwhile.
    const auto writeTime = writeTime_;
    l.unlock();
    if (writeTime.count() > 0)
        std::this_thread::sleep_for(writeTime);
    l.lock();
    const auto returned = Clock::now();
    // Only this call's bytes, starting at first, get the return time.
    for (std::size_t i = first; i < written_.size(); ++i)
        written_[i].returned = returned;
    written = length;
    return kFtOk;
}

FtStatus FakeFtdiDevice::read(FtHandle handle, std::uint8_t *buffer, std::uint32_t length,
                              std::uint32_t &got)
{
    // Reads bypass enter(): they are counted but not listed in calls(), and failStep cannot fail
    // them.
    got = 0;
    {
        std::lock_guard l(m_);
        if (handle != this || !open_)
            return kFtInvalidHandle;
        ++reads_;
        releaseDueInput();
        while (got < length && !input_.empty()) {
            buffer[got++] = input_.front();
            input_.pop_front();
        }
        // With a test clock an empty read moves it 1 ms and returns at once; without one it sleeps
        // 1 ms of real time outside the lock.
        if (got == 0 && clock_) {
            clock_->advance(1); // the converter's 1 ms read time-out
            return kFtOk;
        }
    }
    if (got == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return kFtOk;
}

FtStatus FakeFtdiDevice::purge(FtHandle handle, std::uint32_t)
{
    std::lock_guard l(m_);
    const FtStatus st = enter("purge", handle);
    if (st != kFtOk)
        return st;
    // Due timed input is released first and then discarded with the echo, so only the unit's
    // answer is left to read after a purge.
    releaseDueInput();
    input_.clear();
    answerPending();
    return kFtOk;
}

void FakeFtdiDevice::releaseDueInput()
{
    // timedInput_ is ordered by time, so the loop stops at the first entry not yet due; without
    // clock_ nothing is released.
    for (auto due = timedInput_.begin();
         clock_ && due != timedInput_.end() && due->first <= clock_->nowMs();
         due = timedInput_.erase(due))
        input_.insert(input_.end(), due->second.begin(), due->second.end());
}

FakeFtdiDevice::Clock::time_point FakeFtdiDevice::lineNow() const
{
    // Test-clock milliseconds become a time since the steady_clock epoch, comparable only with
    // other lineNow() values.
    if (lineClock_)
        return Clock::time_point(std::chrono::milliseconds(lineClock_->nowMs()));
    return Clock::now();
}

void FakeFtdiDevice::answerPending()
{
    // The unit answers a whole frame once the sender has let go of the line.
    if (pending_.empty())
        return;
    // The frame is consumed even when no answer follows.
    const Bytes request = pending_;
    pending_.clear();
    // An unwoken unit swallows the frame silently.
    if (!awake_)
        return;
    const auto it = answers_.find(request);
    // Only an exact whole-frame match answers; a partial or unknown frame gets nothing.
    if (it != answers_.end())
        input_.insert(input_.end(), it->second.begin(), it->second.end());
}

FtStatus FakeFtdiDevice::setBreakOn(FtHandle handle)
{
    std::lock_guard l(m_);
    const FtStatus st = enter("setBreakOn", handle);
    if (st == kFtOk)
        breakOn_ = lineNow();
    return st;
}

FtStatus FakeFtdiDevice::setBreakOff(FtHandle handle)
{
    std::lock_guard l(m_);
    const FtStatus st = enter("setBreakOff", handle);
    if (st != kFtOk)
        return st;
    breakOff_ = lineNow();
    const double low = msBetween(breakOn_, breakOff_);
    lows_.push_back(low);
    // ISO 14230-2 wake-up: 25 ms low, then 25 ms high. A busy machine may
    // hold the line a little longer than it meant to, but a break as long
    // as the whole wake-up pattern is no wake-up.
    awake_ = low >= 24.0 && low < 50.0;
    // The next write measures the idle after this release, and bytes sent before the break are no
    // longer part of a frame.
    waitingFirstByte_ = true;
    pending_.clear();
    return kFtOk;
}

FtStatus FakeFtdiDevice::getModemStatus(FtHandle handle, std::uint32_t &status)
{
    std::lock_guard l(m_);
    const FtStatus st = enter("getModemStatus", handle);
    // status is filled even when the call fails.
    status = modem_;
    return st;
}

} // namespace kv::test
