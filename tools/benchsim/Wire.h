// Byte forms of what the controller sends: 3-byte data frames, parameter
// items and frames, text lines and the roller period frames.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kv::benchsim
{

using Bytes = std::vector<std::uint8_t>;

namespace wire
{
constexpr std::uint8_t kFrameStart = 254;
constexpr std::uint8_t kFrameEnd = 255;
constexpr std::uint8_t kPress = '#';
constexpr std::uint8_t kBoardTemp = '!';
constexpr std::uint8_t kPeriodLow = ':';
constexpr std::uint8_t kPeriodHigh = ';';
// The roller period keys of firmware 3 and below, read as ":" and ";".
constexpr std::uint8_t kOldPeriodLow = 'G';
constexpr std::uint8_t kOldPeriodHigh = 'H';
constexpr std::uint8_t kTableAck = 64;
constexpr std::uint8_t kSetting = '(';
constexpr std::uint8_t kEnquiry = ')';
constexpr std::uint8_t kRoller = '0';
constexpr std::uint8_t kEngine = '1';
constexpr std::uint8_t kFirstThermo = 'A';
constexpr std::uint8_t kLastThermo = 'H';
constexpr std::uint8_t kLoadCell = 'I';
constexpr std::uint8_t kFirstAnalog = 'J';
constexpr std::uint8_t kLastAnalog = 'Q';
// The analog input the throttle set-up window reads by default.
constexpr std::uint8_t kThrottleSensor = 'O';
constexpr std::uint8_t kPidTarget = '<';
constexpr std::uint8_t kBrakeOutput = '=';
// Thermocouple offsets, reported as single parameter items.
constexpr std::uint8_t kThermoOffset1 = 177;
constexpr std::uint8_t kThermoOffset2 = 178;
} // namespace wire

std::uint8_t xorOf(const std::uint8_t *bytes, std::size_t n);
inline std::uint8_t xorOf(const Bytes &bytes)
{
    return xorOf(bytes.data(), bytes.size());
}

// key, low, high of a value 0..65535 (clamped).
void appendData(Bytes &out, std::uint8_t key, long value);
// A parameter item, with its XOR as fourth byte when `checked`.
void appendItem(Bytes &out, std::uint8_t key, std::uint16_t raw, bool checked);
// The text and CR.
void appendLine(Bytes &out, std::string_view text);
// The two frames of one roller period: ticks (24 bits) and pulses.
void appendPeriod(Bytes &out, std::uint32_t ticks, std::uint8_t pulses);

} // namespace kv::benchsim
