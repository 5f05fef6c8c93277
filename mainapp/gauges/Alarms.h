// The channel alarms: up to ten entries, each watching one live channel
// against a warning level and an alarm level. Loaded from section "alarms"
// of the settings (read directly, never through a configuration file) and
// evaluated once per run-timer tick.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace kv::common
{
class SettingsStore;
}

namespace kv::gaugewin
{

using i16 = std::int16_t;

inline const QString kAlarmsSection = QStringLiteral("alarms");
constexpr int kAlarmCount = 10;

struct AlarmEntry {
    i16 code = 0; // 0: empty entry, the evaluation stops here
    i16 warn_dir = 0;
    float warn_limit = 0;
    i16 warn_action = 0;
    i16 warn_state = 0; // -1 set, 0 clear
    i16 alarm_dir = 0;
    float alarm_limit = 0;
    i16 alarm_action = 0;
    i16 alarm_state = 0;
};

// What an evaluation pass reaches outside the table.
struct AlarmHooks {
    // Relay bit 0..7 on or off (the device link's relay word).
    std::function<void(int bit, bool on)> SetRelay;
    std::function<void(i16 key, float value)> SendParam;
    // The controller is not streaming: ask it for one record ("D") and
    // refresh the auxiliary sources without writing a sample.
    std::function<void()> RequestRecord;
    // An action ran: tell the advanced configuration window the relay word
    // when it is open.
    std::function<void()> BroadcastRelays;
    // A level is tripped: refresh and show the warning window and the
    // status panel "warning".
    std::function<void()> ShowWarning;
    // Nothing tripped with automatic clearing: hide both.
    std::function<void()> HideWarning;
};

class Alarms
{
public:
    // Relay bits of the actions 3..8 (Fan 1, Fan 2, Func 1..4).
    static constexpr int kIgnitionBit = 7;
    static constexpr i16 kThrottleKey = 212; // CTRL_THR1

    void LoadAlarms(kv::common::SettingsStore &store);
    // One pass over the table with the live values.
    void CheckAlarms(const std::array<float, 256> &ch_value, i16 link_state);
    void AlarmAction(i16 action, i16 state);
    // The warning window's Clear: every warning state off, no action.
    void ClearWarnings();

    std::array<AlarmEntry, kAlarmCount> alarm_table{};
    i16 alarm_enabled = 0, auto_clear = 0, no_warning = 0;
    AlarmHooks hooks;
};

// One stored alarm line into an entry (the states are left as they are);
// false when its channel field is empty.
bool ReadAlarmLine(const QString &line, AlarmEntry &entry);

} // namespace kv::gaugewin
