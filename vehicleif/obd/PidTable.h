// Names and scaling of the SAE J1979 mode 01 PIDs the library reads.
// Texts are Latin-1, as they cross the C interface ("\272" is the degree
// sign). Test files carry these names, so the table stays as it is,
// including its names that sit one PID lower than the standard's from 0x2D.
#pragma once

#include <cstdint>

namespace kv::obd
{

constexpr int kPidCount = 129; // rows 0..128
constexpr int kPidBattery = 128;

struct PidRow {
    std::uint8_t dataBytes;
    const char *name; // at most 34 characters
    const char *unit; // at most 3 characters; " " for none
    std::int32_t channelCode;
    float offset;
    float factor;
};

// Row of PID 0..127; rows past 0x4D are empty. PID 128 has no row.
const PidRow &pidRow(int pid);

// (raw + offset) x factor for PIDs 0..127, raw / 10 for PID 128, 0 otherwise.
float scalePid(int pid, std::int32_t raw);

} // namespace kv::obd
