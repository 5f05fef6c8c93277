// Answers of a K-line engine unit for the fake FTDI device.
#pragma once

#include "FakeFtdiDevice.h"
#include "KLineTables.h"

#include <map>
#include <vector>

namespace kv::kline::test
{

using Bytes = kv::test::FakeFtdiDevice::Bytes;

// A response frame 80 F1 <source> <length> <data...> <checksum> of `size`
// bytes in all, with the given bytes at their frame positions.
inline Bytes responseFrame(std::size_t size, std::uint8_t source,
                           const std::map<std::size_t, std::uint8_t> &at)
{
    Bytes frame(size - 1, 0);
    frame[0] = 0x80;
    frame[1] = 0xF1;
    frame[2] = source;
    frame[3] = static_cast<std::uint8_t>(size - 5);
    for (const auto &[pos, byte] : at)
        frame[pos] = byte;
    return kv::test::FakeFtdiDevice::withChecksum(frame);
}

inline Bytes request(const auto &frame)
{
    return Bytes(frame.begin(), frame.end() - 1);
}

// The unit of protocol type 0: start communication, identifications and a
// 57-byte data record.
inline void playTypeZeroUnit(kv::test::FakeFtdiDevice &dev)
{
    using kv::test::FakeFtdiDevice;
    dev.setAnswer(FakeFtdiDevice::withChecksum(request(kStartCommunication)),
                  {0x80, 0xF1, 0x12, 0x03, 0xC1, 0xEA, 0x8F, 0xC0});
    dev.setAnswer(
        FakeFtdiDevice::withChecksum(request(kIdentification1)),
        responseFrame(12, 0x12,
                      {{4, 0x5A}, {5, 0x91}, {6, 'S'}, {7, 'N'}, {8, '4'}, {9, '2'}, {10, '!'}}));
    dev.setAnswer(FakeFtdiDevice::withChecksum(request(kIdentification2)),
                  responseFrame(9, 0x12, {{4, 0x5A}, {5, 0x9A}, {6, 'V'}, {7, '1'}}));
    dev.setAnswer(FakeFtdiDevice::withChecksum(request(kDataRequest0)),
                  responseFrame(57, 0x12,
                                {{4, 0x61},
                                 {5, 0x08},
                                 {6, 2},     // DTCs
                                 {17, 0x0F}, // rpm 0x0F00
                                 {18, 0x00},
                                 {19, 51},      // throttle
                                 {21, 160},     // coolant
                                 {24, 178},     // battery
                                 {26, 3},       // gear
                                 {50, 0x2F},    // driving mode 2, fan on
                                 {52, 0x20}})); // starter
}

} // namespace kv::kline::test
