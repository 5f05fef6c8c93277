// What a controller parameter holds: every sender, the stored copy and the
// link bring a value through here before it is shown, kept or sent.
#pragma once

#include "SettingRange.h"

#include <cstdint>
#include <optional>

namespace kv::common
{

// `value` as the parameter `key` holds it on a controller of `model`,
// written at `decimals` decimals (all when negative): the nearest whole
// count of a table key, within what the key holds. The relays take a value
// outside 0..255 as 0 (every relay off); the teeth are capped at 255 only
// from model 4. An absent value, the load-cell scale (sent as its
// magnitude) and keys outside the table stay as given.
float HeldParam(std::int16_t key, float value, std::int16_t model, int decimals = -1);

// The decimals the configuration dialog's box of parameter `key` writes;
// -1 (all) for a key it has no box for.
int ParamBoxDecimals(int key);

// What a field sending parameter `key` takes in whole numbers (`meaning`
// names them in messages): what the key holds, less `offset`, which the
// field adds before sending; never below 0 for a key that starts at 0.
SettingRange HeldWholeRange(int key, const char *meaning, double offset = 0);

// What a box of parameter `key` takes as the operator wrote it (a
// configuration file's line is held to the same): what the key holds, in
// whole numbers for a key that counts (one unit a count); the teeth from 1,
// as the configuration dialog's box; the load-cell scale, which keeps its
// sign, anything but 0.
SettingRange ParamBoxRange(int key);

// How a controller of `model` keeps parameter `key`: not at all (a key of
// level 0 is the bench's state, never kept), as a key of its own, or by the
// teeth set-up ("X", below model 4: the teeth and the prescaler).
enum class ParamKept { No, ByKey, BySetUp };
ParamKept HowParamKept(int key, std::int16_t model);

// Whether a controller of `model` keeps parameter `key`, either way.
bool ParamStoredOn(int key, std::int16_t model);

// The value a controller of `model` keeps for parameter `key` whatever it
// is sent (model 5: prescaler 1, the second gains, the derivative time and
// the second throttle limits 0); nothing for a key it takes as sent.
std::optional<float> ModelForcedParam(std::int16_t model, int key);

} // namespace kv::common
