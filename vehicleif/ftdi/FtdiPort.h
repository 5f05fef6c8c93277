// One FTDI USB serial converter. Both vehicle libraries use it; they differ
// only in the device description Open tries first.
#pragma once

#include "FtdiDriver.h"

#include <cstdint>
#include <string>

namespace kv::ftdi
{

class FtdiPort
{
public:
    // The generic description tried when the library's own is not found.
    static constexpr const char *kGenericDescription = "USB Serial Converter";

    explicit FtdiPort(std::string firstDescription, FtdiDriver &driver = libftdiDriver());
    // Does not close an open device: owners close it first.
    virtual ~FtdiPort() = default;
    FtdiPort(const FtdiPort &) = delete;
    FtdiPort &operator=(const FtdiPort &) = delete;

    void ListDevices();
    // Closes an open device; flag 0 stops there (3). Otherwise opens the
    // device by description and sets baud, 8N1, latency 1 ms, read time-out 1 ms.
    FtStatus Open(std::int16_t flag, std::uint32_t baud);
    FtStatus Close();
    FtStatus SetBaudRate(std::uint32_t baud);
    FtStatus Write(const std::uint8_t *data, std::uint32_t length);
    // The byte 0..255, or -1 when none arrived within the read time-out.
    std::int16_t ReadByte();
    FtStatus PurgeInput();
    FtStatus SetBreak(bool on);
    // 1 when the line status reports a received break.
    int BreakDetected();

    bool isOpen() const { return handle_ != nullptr; }

private:
    std::string firstDescription_;
    FtdiDriver &driver_;
    FtHandle handle_ = nullptr;
};

} // namespace kv::ftdi
