/*
 * Builds the byte forms the simulated controller sends, always appending to the caller's buffer.
 * It covers 3-byte little-endian data frames, parameter items with an optional XOR check byte,
 * CR-terminated text lines, and the pair of frames that carry one roller period.
 */
#include "Wire.h"

#include <algorithm>

namespace kv::benchsim
{

std::uint8_t xorOf(const std::uint8_t *bytes, std::size_t n)
{
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < n; ++i)
        x ^= bytes[i];
    return x;
}

void appendData(Bytes &out, std::uint8_t key, long value)
{
    // Out-of-range values are clamped, not wrapped: -5 is sent as 0 and 70000 as 65535.
    const auto v = static_cast<std::uint16_t>(std::clamp(value, 0L, 65535L));
    out.insert(out.end(),
               {key, static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)});
}

void appendItem(Bytes &out, std::uint8_t key, std::uint16_t raw, bool checked)
{
    const std::uint8_t item[3] = {key, static_cast<std::uint8_t>(raw & 0xFF),
                                  static_cast<std::uint8_t>(raw >> 8)};
    out.insert(out.end(), item, item + 3);
    if (checked)
        out.push_back(xorOf(item, 3));
}

void appendLine(Bytes &out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\r');
}

void appendPeriod(Bytes &out, std::uint32_t ticks, std::uint8_t pulses)
{
    // Ticks are capped at 24 bits. The low 16 bits go into a ':' frame, and the top 8 go into a
    // ';' frame with the pulses; 0x123456 is sent as ':' 0x56 0x34, then ';' 0x12 pulses.
    ticks = std::min<std::uint32_t>(ticks, 0xFFFFFF);
    appendData(out, wire::kPeriodLow, ticks & 0xFFFF);
    out.insert(out.end(), {wire::kPeriodHigh, static_cast<std::uint8_t>(ticks >> 16), pulses});
}

} // namespace kv::benchsim
