/*
 * Loads up to kAlarmCount alarm lines from the settings into a table and checks them against the
 * channel values, driving relays and parameter writes through hooks. Each entry has a warning
 * level, which latches until cleared or auto_clear is set, and an alarm level, which follows the
 * value on every check. The table ends at the first entry with code 0, so LoadAlarms zeroes every
 * code before filling it. Each hook is tested before its call, so any of them may be left unset.
 */
#include "Alarms.h"

#include "mainapp/channels/ChannelKey.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Settings.h"
#include "mainapp/common/SettingsStore.h"

#include <QStringList>

#include <algorithm>

namespace kv::gaugewin
{

using kv::common::kAppSettings;

namespace
{

// A field starting with 'H' trips upward; anything else, the empty field included, trips downward.
i16 direction(const QString &field)
{
    return field.startsWith(QLatin1Char('H')) ? 1 : -1;
}

// A level trips strictly beyond its limit in its direction.
bool tripped(i16 dir, float limit, float v)
{
    return (dir > 0 && v > limit) || (dir < 0 && v < limit);
}

} // namespace

// Fields are comma-separated: 0 is the channel key, 2 to 4 the warning direction, limit and
// action, and 5 to 7 the same for the alarm; field 1 is not read. Missing fields read as empty.
// The entry is filled even when false is returned.
bool ReadAlarmLine(const QString &line, AlarmEntry &entry)
{
    const QStringList f = line.split(QLatin1Char(','));
    const auto field = [&f](int i) { return i < f.size() ? f.at(i) : QString(); };
    if (field(0).isEmpty())
        return false;
    // Channel codes are bytes; a character the file codec lacks names no
    // channel.
    entry.code = i16(std::max(0, kv::channels::keyCode(field(0).at(0))));
    entry.warn_dir = direction(field(2));
    entry.warn_limit = kv::common::readSingle(field(3));
    entry.warn_action = kv::common::readInteger(field(4));
    entry.alarm_dir = direction(field(5));
    entry.alarm_limit = kv::common::readSingle(field(6));
    entry.alarm_action = kv::common::readInteger(field(7));
    return entry.code != 0;
}

void Alarms::LoadAlarms(kv::common::SettingsStore &store)
{
    const auto sw = [&store](const char *key) {
        return kv::common::readInteger(
            store.read(kAppSettings, kAlarmsSection, QLatin1String(key), QStringLiteral("0")));
    };
    alarm_enabled = sw("alarm_enabled");
    auto_clear = sw("auto_clear");
    no_warning = sw("no_warning");
    // Codes are zeroed so entries from an earlier, longer list do not survive a shorter one.
    for (AlarmEntry &e : alarm_table)
        e.code = 0;
    for (int i = 1; i <= kAlarmCount; ++i) {
        const QString line =
            store.read(kAppSettings, kAlarmsSection, QStringLiteral("alarm%1").arg(i));
        // The first missing line ends the list; any lines numbered after it are not read.
        if (line.isEmpty())
            break;
        ReadAlarmLine(line, alarm_table[i - 1]);
    }
}

void Alarms::CheckAlarms(const std::array<float, 256> &ch_value, i16 link_state)
{
    if (alarm_enabled == 0)
        return;
    if (link_state <= 3 && hooks.RequestRecord)
        hooks.RequestRecord();
    bool show = false, acted = false;
    for (AlarmEntry &e : alarm_table) {
        if (e.code == 0)
            break;
        // The mask keeps the index inside the 256 channel values.
        const float v = ch_value[std::size_t(e.code) & 0xFF];
        // A limit of 0 turns that level off.
        if (e.warn_limit != 0) {
            const i16 old = e.warn_state;
            const bool trip = tripped(e.warn_dir, e.warn_limit, v);
            // With auto_clear the latched warning is reset on every check, so it stays at -1 only
            // while the value is beyond its limit; without it, it stays until ClearWarnings.
            if (auto_clear != 0)
                e.warn_state = 0;
            if (e.warn_state == 0 && trip)
                e.warn_state = -1;
            // The action runs only on a change: a warning already latched at -1 that trips again
            // does not repeat it.
            if (e.warn_state != old) {
                AlarmAction(e.warn_action, e.warn_state);
                acted = true;
            }
            if (no_warning == 0 && trip)
                show = true;
        }
        if (e.alarm_limit != 0) {
            const i16 old = e.alarm_state;
            // Unlike the warning, the alarm state is worked out again from the value on every
            // call.
            e.alarm_state = 0;
            if (tripped(e.alarm_dir, e.alarm_limit, v)) {
                e.alarm_state = -1;
                show = true;
            }
            if (e.alarm_state != old) {
                AlarmAction(e.alarm_action, e.alarm_state);
                acted = true;
            }
        }
    }
    // Relays are broadcast once per check, after all entries, when any entry acted.
    if (acted && hooks.BroadcastRelays)
        hooks.BroadcastRelays();
    // The warning is hidden only when auto_clear is set; otherwise a shown warning stays up.
    if (show) {
        if (hooks.ShowWarning)
            hooks.ShowWarning();
    } else if (auto_clear != 0 && hooks.HideWarning) {
        hooks.HideWarning();
    }
}

void Alarms::AlarmAction(i16 action, i16 state)
{
    const auto relay = [this](int bit, bool on) {
        if (hooks.SetRelay)
            hooks.SetRelay(bit, on);
    };
    // Actions 1 and 2 run on every state change, the return to 0 included; 3 to 8 set a relay to
    // follow the state, e.g. action 3 sets bit 5 and action 8 bit 0. Other actions do nothing.
    switch (action) {
    case 1:
        relay(kIgnitionBit, false);
        break;
    case 2:
        if (hooks.SendParam)
            hooks.SendParam(kThrottleKey, 0);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        // Fan 1 is bit 5 down to Func 4 at bit 0.
        relay(8 - action, state != 0);
        break;
    default:
        break;
    }
}

// Resetting the latches calls no action, so a relay switched on by a warning stays on until a
// later change of state acts on it.
void Alarms::ClearWarnings()
{
    for (AlarmEntry &e : alarm_table)
        e.warn_state = 0;
}

} // namespace kv::gaugewin
