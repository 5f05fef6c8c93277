// The calls of the FTDI driver that FtdiPort makes, as one small table of
// virtual functions. The real table drives libftdi1; tests put a fake device
// in its place. Results are the driver's status codes (0 = success).
#pragma once

#include <cstdint>
#include <string>

namespace kv::ftdi
{

using FtHandle = void *;
using FtStatus = std::uint32_t;

constexpr FtStatus kFtOk = 0;
constexpr FtStatus kFtInvalidHandle = 1;
constexpr FtStatus kFtDeviceNotFound = 2;
constexpr FtStatus kFtDeviceNotOpened = 3;
constexpr FtStatus kFtIoError = 4;

constexpr std::uint32_t kPurgeRx = 1;
constexpr std::uint32_t kBreakInterruptBit = 0x1000; // line status, break received

struct FtdiDeviceInfo {
    std::uint32_t flags = 0;
    std::uint32_t type = 0;
    std::uint32_t id = 0;
    std::uint32_t locationId = 0;
    std::string serialNumber;
    std::string description;
    FtHandle handle = nullptr;
};

class FtdiDriver
{
public:
    virtual ~FtdiDriver() = default;
    virtual FtStatus createDeviceInfoList(std::uint32_t &count) = 0;
    virtual FtStatus getDeviceInfoDetail(std::uint32_t index, FtdiDeviceInfo &info) = 0;
    virtual FtStatus openByDescription(const std::string &description, FtHandle &handle) = 0;
    virtual FtStatus close(FtHandle handle) = 0;
    virtual FtStatus setBaudRate(FtHandle handle, std::uint32_t baud) = 0;
    // 8 data bits, 1 stop bit, no parity is the only framing the libraries use.
    virtual FtStatus setDataCharacteristics(FtHandle handle, std::uint8_t bits,
                                            std::uint8_t stopBits, std::uint8_t parity) = 0;
    virtual FtStatus setLatencyTimer(FtHandle handle, std::uint8_t ms) = 0;
    virtual FtStatus setTimeouts(FtHandle handle, std::uint32_t readMs, std::uint32_t writeMs) = 0;
    virtual FtStatus write(FtHandle handle, const std::uint8_t *data, std::uint32_t length,
                           std::uint32_t &written) = 0;
    virtual FtStatus read(FtHandle handle, std::uint8_t *buffer, std::uint32_t length,
                          std::uint32_t &got) = 0;
    virtual FtStatus purge(FtHandle handle, std::uint32_t mask) = 0;
    virtual FtStatus setBreakOn(FtHandle handle) = 0;
    virtual FtStatus setBreakOff(FtHandle handle) = 0;
    virtual FtStatus getModemStatus(FtHandle handle, std::uint32_t &status) = 0;
};

// The driver over libftdi1 (one per process part that links it).
FtdiDriver &libftdiDriver();

} // namespace kv::ftdi
