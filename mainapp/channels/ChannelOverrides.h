// The per-channel overrides of the settings store: section "channels", key
// = the code in hexadecimal followed by the suffix.
#pragma once

#include "chartcontrol/ChartTypes.h"

#include <QString>
#include <QVariant>

#include <array>

namespace kv::channels
{

inline const QString kChannelsSection = QStringLiteral("channels");

struct OverrideKey {
    const char *suffix;
    kv::chart::CHTYPE item;
    bool text;
};

// The keys a save writes, in its order; "_table" goes after "_enabled" and
// "_formula" is written only for calculated rows.
inline constexpr std::array<OverrideKey, 15> kOverrideKeys{{
    {"_unit", kv::chart::chunit, true},
    {"_factor", kv::chart::chfactor, false},
    {"_decs", kv::chart::chdecs, false},
    {"_vmax", kv::chart::chmaxv, false},
    {"_uppb", kv::chart::chuppb, false},
    {"_lowb", kv::chart::chlowb, false},
    {"_minzv", kv::chart::chminzv, false},
    {"_preset", kv::chart::chpreset, false},
    {"_volt", kv::chart::chvoltage, false},
    {"_freq", kv::chart::chfreq, false},
    {"_filter", kv::chart::chfilter, false},
    {"_group", kv::chart::chgroup, false},
    {"_enabled", kv::chart::chenabled, false},
    {"_calculated", kv::chart::chcalculated, false},
    {"_formula", kv::chart::chformula, true},
}};

// Items a reload gives back their new-record values before the row is
// filled, so overrides deleted since the last load do not linger.
struct ItemDefault {
    kv::chart::CHTYPE item;
    QVariant value;
};
inline const std::array<ItemDefault, 6> kReloadDefaults{{
    {kv::chart::chuppb, 0.0f},
    {kv::chart::chlowb, 0.0f},
    {kv::chart::chvoltage, 2.5f},
    {kv::chart::chfreq, 50},
    {kv::chart::chgroup, 0},
    {kv::chart::chinterpolate, 0},
}};

// A number for an item, in the item's type: singles, the 32-bit group, and
// 16-bit integers rounded half to even and clamped; filter stages 0..100,
// decimals 0..kMaxDecimals.
QVariant itemNumber(kv::chart::CHTYPE item, double value);

// "4A_unit".
QString overrideKey(int code, const char *suffix);

} // namespace kv::channels
