// The controller's own parameter table, keys 192 to 253: raw 16-bit values
// as the program writes them, reported back in the "&" parameter frame.
#pragma once

#include "Profile.h"
#include "Wire.h"

#include <array>
#include <cstdint>

namespace kv::benchsim
{

namespace key
{
constexpr int kMin = 192;
constexpr int kMax = 253;
constexpr int kConfigId = 192;
constexpr int kRampRate = 193;
constexpr int kBrake = 194;
constexpr int kPrescaler = 197;
constexpr int kRatio = 198;
constexpr int kMinRpm = 199;
constexpr int kMaxRpm = 200;
constexpr int kRoadTable = 203;
constexpr int kBrakeTable = 204;
constexpr int kMode = 205;
constexpr int kTeeth = 206;
constexpr int kPidRef = 210;
constexpr int kThrottle = 212;
constexpr int kThrottleMin = 213;
constexpr int kThrottleMax = 214;
constexpr int kLcZero = 218;
constexpr int kLcScale = 219;
constexpr int kSecureMode = 221;
} // namespace key

class ParamTable
{
public:
    ParamTable(int model, const Profile &profile);

    // Engineering units per raw step; 0 outside 192..253.
    static double scaleOf(int key);
    // Lowest model that stores the key; 0 for keys that are not stored.
    static int levelOf(int key);

    bool inRange(int key) const { return key >= key::kMin && key <= key::kMax; }
    std::uint16_t raw(int key) const;
    void setRaw(int key, std::uint16_t raw);
    // raw × scale; the ramp rate is signed.
    double value(int key) const;
    void setValue(int key, double value);

    // Keys the parameter frame carries, in key order: the named keys the
    // model stores or shows.
    bool inFrame(int key) const;
    // 254, the items, 255 and the XOR check byte (inverted when `badCheck`).
    Bytes frame(bool badCheck = false) const;

private:
    int model_;
    std::array<std::uint16_t, key::kMax - key::kMin + 1> raw_{};
};

} // namespace kv::benchsim
