/*
 * Holds one raw 16-bit word per key from 192 to 253. A static table gives each key its unit scale,
 * the lowest model that stores it, and whether it is a named setting. setValue and value convert
 * between engineering units and raw counts through that scale. The constructor seeds the defaults
 * from the model and the bench profile. frame serializes the keys the model reports, in key order,
 * with an XOR check byte.
 */
#include "ParamTable.h"

#include <cmath>

namespace kv::benchsim
{
namespace
{

// Level 0 marks keys that every model reports.
struct KeyInfo {
    double scale;
    int level;
    bool named; // keys without a name are commands or tables, not settings
};

constexpr double k256 = 1.0 / 256;
constexpr double kPct255 = 100.0 / 255;
constexpr double kPct1023 = 100.0 / 1023;

// clang-format off
constexpr KeyInfo kKeys[key::kMax - key::kMin + 1] = {
    {1, 5, true},    {0.5, 0, true},  {kPct1023, 0, true}, {1, 4, true},     // 192..195
    {k256, 4, true}, {1, 4, true},    {k256, 4, true},     {0.5, 4, true},   // 196..199
    {0.5, 4, true},  {k256, 4, true}, {1, 4, true},        {1, 0, false},    // 200..203
    {1, 0, false},   {1, 0, true},    {1, 4, true},        {kPct1023, 4, true}, // 204..207
    {k256, 4, true}, {k256, 4, true}, {0.5, 4, true},      {1, 0, true},     // 208..211
    {kPct255, 0, true}, {kPct255, 4, true}, {kPct255, 4, true}, {kPct255, 0, true}, // 212..215
    {kPct255, 4, true}, {kPct255, 4, true}, {1, 4, true},  {1, 4, true},     // 216..219
    {1, 0, false},   {1, 0, false},   {k256, 0, true},     {k256, 4, true},  // 220..223
    {1, 0, true},    {0.5, 4, true},  {0.5, 4, true},      {1, 0, true},     // 224..227
    {k256, 4, true}, {0.5, 4, true},  {k256, 6, true},     {1, 0, false},    // 228..231
    {1, 0, false},   {1, 0, false},   {0.5, 1, true},      {0.1, 0, true},   // 232..235
    {0.5, 1, true},  {1, 1, true},    {1, 1, true},        {kPct1023, 6, true}, // 236..239
    {k256, 6, true}, {k256, 6, true}, {1, 0, false},       {1, 0, false},    // 240..243
    {k256, 6, true}, {k256, 6, true}, {k256, 6, true},     {k256, 6, true},  // 244..247
    {1, 0, false},   {1, 0, false},   {1, 6, true},        {1, 6, true},     // 248..251
    {1, 6, true},    {1, 0, true},                                           // 252..253
};
// clang-format on

const KeyInfo *infoOf(int key)
{
    // Out-of-range keys yield null, which scaleOf and levelOf turn into 0.
    if (key < key::kMin || key > key::kMax)
        return nullptr;
    return &kKeys[key - key::kMin];
}

} // namespace

ParamTable::ParamTable(int model, const Profile &profile) : model_(model)
{
    setValue(key::kConfigId, 4711);
    setValue(key::kRampRate, 100);
    setValue(195, 50);
    setValue(196, 0.5);
    // Model 5 and later always count with prescaler 1, whatever the profile says.
    setValue(key::kPrescaler, model >= 5 ? 1 : profile.prescaler);
    setValue(key::kRatio, profile.ratio);
    setValue(key::kMinRpm, profile.idleRpm);
    setValue(key::kMaxRpm, profile.maxRpm);
    setValue(201, 1);
    setValue(202, 50);
    setValue(key::kTeeth, profile.teeth);
    setValue(208, 2);
    setValue(key::kPidRef, profile.peakRpm);
    // Tuned limits just beyond the plate's stops: 0 % shuts it, 100 % opens it fully.
    const double step = scaleOf(key::kThrottleMin);
    setRaw(key::kThrottleMin,
           static_cast<std::uint16_t>(std::floor(profile.throttleClosedStop / step)));
    setRaw(key::kThrottleMax,
           static_cast<std::uint16_t>(std::ceil(profile.throttleOpenStop / step)));
    setValue(key::kLcZero, profile.loadCellZero);
    setValue(key::kLcScale, profile.loadCellScale);
    setValue(222, 1);
    setValue(229, 100);
    // Standard bench: 9000 / 3 = 3000, stored as raw 6000 at 0.5 per step.
    setValue(234, profile.maxRpm / profile.ratio);
}

double ParamTable::scaleOf(int key)
{
    const KeyInfo *info = infoOf(key);
    return info ? info->scale : 0;
}

int ParamTable::levelOf(int key)
{
    const KeyInfo *info = infoOf(key);
    return info ? info->level : 0;
}

std::uint16_t ParamTable::raw(int key) const
{
    return inRange(key) ? raw_[key - key::kMin] : 0;
}

void ParamTable::setRaw(int key, std::uint16_t raw)
{
    if (inRange(key))
        raw_[key - key::kMin] = raw;
}

double ParamTable::value(int key) const
{
    const std::uint16_t r = raw(key);
    // Only the ramp rate is read as signed: raw 0xFFFF gives -1 × 0.5 = -0.5.
    const double count = key == key::kRampRate ? static_cast<std::int16_t>(r) : r;
    return count * scaleOf(key);
}

void ParamTable::setValue(int key, double value)
{
    const double scale = scaleOf(key);
    // A zero scale means a key outside 192..253, which is ignored.
    if (scale == 0)
        return;
    // Rounds to the nearest count and keeps the low 16 bits, so a negative ramp rate becomes its
    // two's-complement word and values past 65535 wrap.
    const long r = std::lround(value / scale);
    setRaw(key, static_cast<std::uint16_t>(r & 0xFFFF));
}

bool ParamTable::inFrame(int key) const
{
    // Model 5 reports every named key: the program shows the level 6 keys
    // (AWD gain, options word) for it too.
    const KeyInfo *info = infoOf(key);
    // For example, model 3 reports named keys of levels 0 to 3, and model 4 also reports level 4.
    // Keys without a name are never reported.
    return info && info->named && (model_ >= 5 || info->level <= model_);
}

Bytes ParamTable::frame(bool badCheck) const
{
    Bytes out{wire::kFrameStart};
    for (int k = key::kMin; k <= key::kMax; ++k) {
        if (inFrame(k))
            appendItem(out, static_cast<std::uint8_t>(k), raw(k), false);
    }
    out.push_back(wire::kFrameEnd);
    // The check covers the start byte, every item and the end byte. Inverting it changes every
    // bit, so a requested bad check can never match by chance.
    const std::uint8_t check = xorOf(out);
    out.push_back(badCheck ? static_cast<std::uint8_t>(~check) : check);
    return out;
}

} // namespace kv::benchsim
