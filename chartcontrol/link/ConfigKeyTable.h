// The controller's parameter keys 192..253 with their names, scales, limits
// and levels, and the frames built from them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv::chart
{

constexpr int kFirstConfigKey = 192;
constexpr int kLastConfigKey = 253;

// The stated maximum of the ratio keys (198, 230): the highest engine to
// roller speed ratio the controller holds.
constexpr float kRatioMost = 127;

struct ConfigKey {
    const char *text; // "" for keys without a name
    float scale;      // engineering units per raw unit
    float max;        // 0: derived from the scale
    short level;      // lowest model storing the key, 0 = not stored
};

// True for 192..253.
bool IsConfigKey(int key);

// The table row of a key in 192..253.
const ConfigKey &ConfigKeyTable(int key);

// XOR of the first `n` bytes; 0 for none.
std::uint8_t XorChecksum(const std::uint8_t *bytes, std::size_t n);

using ParameterFrame = std::array<std::uint8_t, 4>;

// Raw 16-bit value of `value` for a table key: value / scale in double
// precision, rounded to the nearest whole count (halves to even) and
// limited to what the controller reads as written: -32767..32767 for the
// ramp rate (the one key it reads signed), 0..65535 for keys whose maximum
// exceeds 32767, 0..32767 for the others. No key read unsigned is ever
// given a negative count.
int RawParameterValue(int key, float value);

// True when `value` fits a table key as written: value / scale within the
// raw range RawParameterValue limits to, and not above the key's stated
// maximum.
bool ParameterHolds(int key, double value);

// The values a table key holds as written, in its units (for messages).
struct ParameterSpan {
    double least, most;
};
ParameterSpan HeldSpan(int key);

// The value a table key holds for `value`, written at `decimals` decimals
// (all when negative): `value` rounded half to even to those decimals and
// kept within HeldSpan (its ends moved inward to such numbers), then the
// nearest whole count's value at those decimals. Sending the result again
// gives the same count.
double HeldValue(int key, double value, int decimals = -1);

// The four-byte frame carrying `value` for a table key.
ParameterFrame BuildParameterFrame(int key, float value);

// Engineering value of a raw device value: its low 16 bits, unsigned
// (signed for the ramp rate), times the key's scale; 0 outside the table.
float ConvertedCommand(int key, std::int32_t data);

// Name of a table key, "" for any other key.
const char *ConfigName(int key);

} // namespace kv::chart
