// Request frames and channel tables of the K-line engine units. Texts are
// Latin-1 ("\272" is the degree sign).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kv::kline
{

constexpr int kMaxChannels = 35;
constexpr int kFaultSlot = 34;
constexpr float kNotDelivered = -999999.0f;

struct ChannelRow {
    std::uint8_t position; // first data byte in the answer; 0 = not delivered
    std::uint8_t size;     // 1 or 2 (most significant first)
    const char *name;
    const char *unit; // " " for none
    float factor;
    float offset;
    std::uint8_t mask; // 0 none, 0x30 two-bit field, else a one-bit flag
};

// The last byte of each frame is replaced by the computed checksum.
constexpr std::array<std::uint8_t, 5> kStartCommunication{0x81, 0x12, 0xF1, 0x81, 0x05};
constexpr std::array<std::uint8_t, 7> kIdentification1{0x80, 0x12, 0xF1, 0x02, 0x1A, 0x91, 0x30};
constexpr std::array<std::uint8_t, 7> kIdentification2{0x80, 0x12, 0xF1, 0x02, 0x1A, 0x9A, 0x39};
constexpr std::array<std::uint8_t, 7> kDataRequest0{0x80, 0x12, 0xF1, 0x02, 0x21, 0x08, 0xAE};
constexpr std::array<std::uint8_t, 7> kDataRequest12{0x72, 0x07, 0x72, 0x10, 0x00, 0x11, 0xF4};

// The table of protocol type 0, 1 or 2; empty for any other type.
std::span<const ChannelRow> channelTable(int type);

} // namespace kv::kline
