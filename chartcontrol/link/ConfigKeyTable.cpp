/*
 * Holds the fixed row of each parameter key 192..253 and converts between engineering values and
 * the controller's raw 16-bit counts. To send, value / scale is clamped to the key's raw range,
 * rounded and packed into a four-byte frame; to receive, the low 16 bits are multiplied by the
 * scale. ParameterHolds, HeldSpan and HeldValue apply the same raw range plus the stated max, so a
 * value can be checked or snapped before it is sent. Table lookups expect a key already in
 * 192..253.
 */
#include "ConfigKeyTable.h"

#include <algorithm>
#include <cmath>

namespace kv::chart
{
namespace
{

constexpr float kQ = 1.0f / 256.0f;      // 0.00390625
constexpr float kThr = 100.0f / 255.0f;  // 0.39215687
constexpr float kBrk = 100.0f / 1023.0f; // 0.09775171

// Indexed by key minus 192; a max of 0 leaves the limit to the raw range alone, as HeldSpan and
// ParameterHolds apply it.
constexpr ConfigKey kTable[kLastConfigKey - kFirstConfigKey + 1] = {
    {"Config ID", 1, 0, 5},           // 192
    {"Ramp Rate", 0.5f, 0, 0},        // 193
    {"Fixed Brake", kBrk, 100, 0},    // 194
    {"THR1 Open Rate", 1, 255, 4},    // 195
    {"TD", kQ, 127, 4},               // 196
    {"Prescaler", 1, 16, 4},          // 197
    {"Ratio", kQ, kRatioMost, 4},     // 198
    {"Min RPM", 0.5f, 0, 4},          // 199
    {"Max RPM", 0.5f, 0, 4},          // 200
    {"TI", kQ, 127, 4},               // 201
    {"THR1 Close Rate", 1, 255, 4},   // 202
    {"", 1, 0, 0},                    // 203
    {"", 1, 0, 0},                    // 204
    {"Mode", 1, 0, 0},                // 205
    {"Teeth", 1, 255, 4},             // 206
    {"Brake Offset", kBrk, 100, 4},   // 207
    {"KP", kQ, 127, 4},               // 208
    {"KPr", kQ, 127, 4},              // 209
    {"Target RPM", 0.5f, 0, 4},       // 210
    {"Relays", 1, 255, 0},            // 211
    {"THR1", kThr, 100, 0},           // 212
    {"THR1 Min", kThr, 100, 4},       // 213
    {"THR1 Max", kThr, 100, 4},       // 214
    {"THR2", kThr, 100, 0},           // 215
    {"THR2 Min", kThr, 100, 4},       // 216
    {"THR2 Max", kThr, 100, 4},       // 217
    {"LoadCell Zero", 1, 65535, 4},   // 218
    {"LoadCell Scale", 1, 65535, 4},  // 219
    {"", 1, 0, 0},                    // 220
    {"", 1, 0, 0},                    // 221
    {"Inertia Mult", kQ, 0, 0},       // 222
    {"TIr", kQ, 127, 4},              // 223
    {"Target Approx.", 1, 0, 0},      // 224
    {"Air Speed Min", 0.5f, 0, 4},    // 225
    {"Air Speed Max", 0.5f, 0, 4},    // 226
    {"Derivate Time", 1, 0, 0},       // 227
    {"TDr", kQ, 0, 4},                // 228
    {"Ramp Threshold", 0.5f, 0, 4},   // 229
    {"Ratio2", kQ, kRatioMost, 6},    // 230
    {"", 1, 0, 0},                    // 231
    {"", 1, 0, 0},                    // 232
    {"", 1, 0, 0},                    // 233
    {"Max Roller", 0.5f, 0, 1},       // 234
    {"Air Speed Test", 0.1f, 0, 0},   // 235
    {"Min Roller", 0.5f, 0, 1},       // 236
    {"4x4 Mode", 1, 2, 1},            // 237
    {"Teeth2", 1, 255, 1},            // 238
    {"Brake Panic", kBrk, 100, 6},    // 239
    {"KP2", kQ, 127, 6},              // 240
    {"KPr2", kQ, 127, 6},             // 241
    {"", 1, 0, 0},                    // 242
    {"", 1, 0, 0},                    // 243
    {"Ti2", kQ, 127, 6},              // 244
    {"Td2", kQ, 127, 6},              // 245
    {"TIr2", kQ, 127, 6},             // 246
    {"TDr2", kQ, 127, 6},             // 247
    {"", 1, 0, 0},                    // 248
    {"", 1, 0, 0},                    // 249
    {"LoadCell2 Zero", 1, 65535, 6},  // 250
    {"LoadCell2 Scale", 1, 65535, 6}, // 251
    {"KVx options", 1, 32767, 6},     // 252
    {"Config CRC", 1, 65535, 0},      // 253
};

constexpr int kRampRateKey = 193;

struct RawRange {
    double lo, hi;
};

// The controller reads every key unsigned but the ramp rate.
RawRange rawRange(int key)
{
    if (key == kRampRateKey)
        return {-32767.0, 32767.0};
    // Only the 65535 rows open the full unsigned range: LoadCell Zero gives 0..65535, while Teeth,
    // with max 255, gives 0..32767.
    return ConfigKeyTable(key).max > 32767.0f ? RawRange{0.0, 65535.0} : RawRange{0.0, 32767.0};
}

} // namespace

bool IsConfigKey(int key)
{
    return key >= kFirstConfigKey && key <= kLastConfigKey;
}

const ConfigKey &ConfigKeyTable(int key)
{
    return kTable[key - kFirstConfigKey];
}

std::uint8_t XorChecksum(const std::uint8_t *bytes, std::size_t n)
{
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < n; ++i)
        x ^= bytes[i];
    return x;
}

int RawParameterValue(int key, float value)
{
    const ConfigKey &k = ConfigKeyTable(key);
    const RawRange r = rawRange(key);
    // The stated max is not applied here: Fixed Brake 200 gives 200 / 0.09775171 = 2046 counts.
    const double q = static_cast<double>(value) / static_cast<double>(k.scale);
    // NaN can be neither clamped nor converted to int, so it sends 0.
    if (std::isnan(q))
        return 0;
    // Half to even: a whole count the float scale misses by its rounding
    // (100 / 0.39215687f is 254.99999...) is that count.
    return static_cast<int>(std::nearbyint(std::clamp(q, r.lo, r.hi)));
}

bool ParameterHolds(int key, double value)
{
    const ConfigKey &k = ConfigKeyTable(key);
    const RawRange r = rawRange(key);
    const double q = value / static_cast<double>(k.scale);
    // Fixed Brake 100.05 fails on its max of 100 although its count, about 1023.5, fits 0..32767.
    return q >= r.lo && q <= r.hi && (k.max == 0.0f || value <= static_cast<double>(k.max));
}

ParameterSpan HeldSpan(int key)
{
    const ConfigKey &k = ConfigKeyTable(key);
    const RawRange r = rawRange(key);
    const double scale = static_cast<double>(k.scale);
    // THR1: 32767 × 0.39215687 ≈ 12850 exceeds its max of 100, so the span is 0..100; Ramp Rate,
    // with max 0, gives -16383.5..16383.5.
    const double most = r.hi * scale;
    return {r.lo * scale, k.max == 0.0f ? most : std::min(most, static_cast<double>(k.max))};
}

double HeldValue(int key, double value, int decimals)
{
    ParameterSpan span = HeldSpan(key);
    double unit = 0;
    if (decimals >= 0) {
        unit = std::pow(10.0, decimals);
        // Ceil and floor move the ends inward to the decimals, so the rounded result can never
        // show a number outside the held range.
        span = {std::ceil(span.least * unit) / unit, std::floor(span.most * unit) / unit};
        value = std::nearbyint(value * unit) / unit;
    }
    value = std::clamp(value, span.least, span.most);
    // Snapping to a whole count: Fixed Brake 30 → 306.9 → 307 counts → 30.0098, which is 30.01 at
    // two decimals; 30.01 sent again gives 307.002, the same 307.
    const double count = RawParameterValue(key, static_cast<float>(value)) *
                         static_cast<double>(ConfigKeyTable(key).scale);
    // The count's value can land a hair past an end through the float scale, hence the second
    // clamp.
    return std::clamp(decimals < 0 ? count : std::nearbyint(count * unit) / unit, span.least,
                      span.most);
}

ParameterFrame BuildParameterFrame(int key, float value)
{
    const int raw = RawParameterValue(key, value);
    // Key 212 gives 0xD4 first, then the count, low byte first; a ramp rate of -6 counts goes as
    // 0xFA 0xFF.
    ParameterFrame f{static_cast<std::uint8_t>((key & 0x7F) | 0x80),
                     static_cast<std::uint8_t>(raw & 0xFF),
                     static_cast<std::uint8_t>((raw >> 8) & 0xFF), 0};
    // Covering the three bytes before it makes the XOR of all four bytes 0.
    f[3] = XorChecksum(f.data(), 3);
    return f;
}

float ConvertedCommand(int key, std::int32_t data)
{
    if (!IsConfigKey(key))
        return 0.0f;
    const auto low = static_cast<std::uint16_t>(data);
    // 0xFFFA reads as -6 × 0.5 = -3 for the ramp rate, but as 65530 counts for any other key.
    const float number = key == kRampRateKey ? static_cast<float>(static_cast<std::int16_t>(low))
                                             : static_cast<float>(low);
    return number * ConfigKeyTable(key).scale;
}

const char *ConfigName(int key)
{
    return IsConfigKey(key) ? ConfigKeyTable(key).text : "";
}

} // namespace kv::chart
