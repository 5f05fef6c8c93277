/*
 * Wraps one converter handle over an FtdiDriver. Open picks the device by description, trying the
 * library's own first and then the generic converter, and then configures it; the other calls pass
 * handle_ straight to the driver and return its status. handle_ is the only state and is null
 * while closed, so calls made without a successful open hand the driver a null handle. ListDevices
 * only produces diagnostic text.
 */
#include "FtdiPort.h"

#include "DebugOut.h"

#include <chrono>
#include <thread>
#include <utility>

namespace kv::ftdi
{
namespace
{

// Lower-case hex without leading zeros, built from the low nibble up; the do-while gives "0" for
// zero, and 0x1A0 gives "1a0".
std::string hex(std::uint32_t v)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v);
    return out;
}

} // namespace

FtdiPort::FtdiPort(std::string firstDescription, FtdiDriver &driver)
    : firstDescription_(std::move(firstDescription)), driver_(driver)
{
}

void FtdiPort::ListDevices()
{
    using vehicle::debugOut;
    std::uint32_t count = 0;
    if (driver_.createDeviceInfoList(count) != kFtOk)
        return;
    debugOut("Number of devices is " + std::to_string(count) + "\n");
    for (std::uint32_t i = 0; i < count; ++i) {
        FtdiDeviceInfo d;
        // An entry whose details fail is skipped, but it keeps its index in the numbering.
        if (driver_.getDeviceInfoDetail(i, d) != kFtOk)
            continue;
        debugOut("Dev " + std::to_string(i) + ":\n Flags = 0x" + hex(d.flags) + "\n Type  = 0x" +
                 hex(d.type) + "\n ID    = 0x" + hex(d.id) + "\n LocId = 0x" + hex(d.locationId) +
                 "\n SerialNumber = " + d.serialNumber + "\n Description  = " + d.description +
                 "\n ftHandle = 0x" +
                 hex(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(d.handle))) +
                 "\n");
    }
}

FtStatus FtdiPort::Open(std::int16_t flag, std::uint32_t baud)
{
    // Reopening always closes first, so the port never holds two handles; the result of that close
    // is dropped.
    if (handle_)
        Close();
    if (flag == 0)
        return kFtDeviceNotOpened;
    ListDevices();
    FtStatus st = driver_.openByDescription(firstDescription_, handle_);
    if (st != kFtOk) {
        // Cleared after each failed attempt, so a port that did not open stays null whatever the
        // driver left in handle_.
        handle_ = nullptr;
        st = driver_.openByDescription(kGenericDescription, handle_);
        if (st != kFtOk) {
            handle_ = nullptr;
            return st;
        }
    }
    // A failing setting returns with the device still open; a later Open or Close releases it.
    if ((st = SetBaudRate(baud)) != kFtOk)
        return st;
    // These arguments are the 8N1 framing the driver table describes.
    if ((st = driver_.setDataCharacteristics(handle_, 8, 0, 0)) != kFtOk)
        return st;
    if ((st = driver_.setLatencyTimer(handle_, 1)) != kFtOk)
        return st;
    // The 1 ms read time-out lets ReadByte return -1 almost at once when nothing is waiting.
    return driver_.setTimeouts(handle_, 1, 0);
}

FtStatus FtdiPort::Close()
{
    const FtStatus st = driver_.close(handle_);
    // Forgotten even when the driver's close fails, so isOpen is false afterwards.
    handle_ = nullptr;
    return st;
}

FtStatus FtdiPort::SetBaudRate(std::uint32_t baud)
{
    return driver_.setBaudRate(handle_, baud);
}

FtStatus FtdiPort::Write(const std::uint8_t *data, std::uint32_t length)
{
    std::uint32_t written = 0;
    return driver_.write(handle_, data, length, written);
}

std::int16_t FtdiPort::ReadByte()
{
    std::uint8_t b = 0;
    std::uint32_t got = 0;
    // The status is ignored; a failure or a time-out leaves got at 0, which yields -1.
    driver_.read(handle_, &b, 1, got);
    return got > 0 ? b : -1;
}

FtStatus FtdiPort::PurgeInput()
{
    return driver_.purge(handle_, kPurgeRx);
}

FtStatus FtdiPort::SetBreak(bool on)
{
    return on ? driver_.setBreakOn(handle_) : driver_.setBreakOff(handle_);
}

int FtdiPort::BreakDetected()
{
    std::uint32_t status = 0;
    driver_.getModemStatus(handle_, status);
    // A fixed 5 ms pause follows every poll; a failed poll leaves status 0 and reports no break.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return (status & kBreakInterruptBit) ? 1 : 0;
}

} // namespace kv::ftdi
