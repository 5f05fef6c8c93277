/*
 * Maps a setting's section and key to the range its number may take, for checking values read from
 * a configuration file. The table is built once, on the first call to meanings(), with both names
 * lowercased. SettingMeaning lowercases its arguments to look them up, so case never matters.
 * Column widths of frmMain are matched by the start of their key before the table is searched. A
 * setting found in neither place gets nothing back.
 */
#include "SettingMeanings.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <map>
#include <utility>

namespace kv::common
{
namespace
{

// kFlag takes only 0 or 1; because whole is set, 0.5 is refused.
constexpr SettingRange kFlag{"an off (0) or on (1) choice", 0, 1, true};
constexpr SettingRange kCount{"a count", 0, 32767, true};
constexpr SettingRange kPortNumber{"a port number", 0, 32767, true};
constexpr SettingRange kEngineSpeed{"a speed in rpm", 0, 100000};
constexpr SettingRange kSeconds{"a time in seconds", 0, 3600};
constexpr SettingRange kStages{"a number of filter stages", 0, 100, true};
// An input filter's weight of the value before, as its box takes it.
constexpr SettingRange kInputFilter{"a filter weight", 0, 32767, true};
// kInertia refuses 0 itself through aboveLeast, while ieq, below, takes 0.
constexpr SettingRange kInertia{"an inertia in kg m2", 0, 10000, false, true};
constexpr SettingRange kColumnWidth{"a column width", 0, 32767, true};

// Describes a box's entries as whole numbers from `least` to `most`, both included: choice("a
// tab", 1, 3) takes 1, 2 or 3.
SettingRange choice(const char *meaning, int least, int most)
{
    return {meaning, double(least), double(most), true};
}

using Name = std::pair<QString, QString>;

const std::map<Name, SettingRange> &meanings()
{
    // The lambda runs once, on the first call, and the static keeps the table for every later
    // call.
    static const std::map<Name, SettingRange> table = [] {
        std::map<Name, SettingRange> t;
        // Both names are lowercased before storing. emplace keeps the first range added for a
        // name, so a later duplicate is dropped.
        const auto add = [&t](const char *section, const char *key, const SettingRange &range) {
            t.emplace(
                Name(QString::fromLatin1(section).toLower(), QString::fromLatin1(key).toLower()),
                range);
        };
        // Every one of these main keys is a 0 or 1 choice.
        for (const char *key :
             {"simulateRPM",   "autosave",        "clear_comment",   "enable_road_simulation",
              "arrange",       "auto_kvx",        "vehicle_dyno",    "hp_engine",
              "label",         "losses_method",   "group_colours",   "PID_control_visible",
              "latest_folder", "secondary_test",  "DisableLoadCell", "ShowInternalChannels",
              "kv4_checksum",  "DisableFeedback", "EnableInverted",  "algorithm_compatibility"})
            add("main", key, kFlag);
        add("main", "temperature", {"an air temperature in \u00b0C", -60, 100});
        add("main", "pressure", {"an air pressure in mbar", 500, 1200});
        add("main", "humidity", {"a relative humidity in %", 0, 100});
        // The range starts at -1, which the meaning text gives as no capacity.
        add("main", "cc3", {"an engine capacity in cc (-1 none)", -1, 32767, true});
        add("main", "ieq", {"an inertia in kg m2", 0, 10000});
        add("main", "inertia", kInertia);
        add("main", "model", choice("a controller model", 1, 6));
        // 0 keeps every test.
        add("main", "max_tests", {"a number of tests", 0, 32767, true});
        add("main", "torque_mode", choice("a torque mode", 0, 2));
        add("main", "max_channels", {"a number of channels", 0, 255, true});
        add("main", "rpm_for_ratio", kEngineSpeed);
        add("main", "option", choice("a tab", 1, 3));
        add("main", "unit_hp", choice("a power and torque unit", 0, 3));
        add("main", "firmware_ver", kCount);
        for (const char *key : {"interpolation", "recalculate_ratio", "record_weather"})
            add("record", key, kFlag);
        add("record", "post_count", {"a number of rows", 0, 20, true});
        add("filter", "roller_filter", kStages);
        // The post-run tools window sets 0 and 1 too.
        add("filter", "filterA", {"a number of filter stages", 0, 19, true});
        add("filter", "LowPass2", kFlag);
        add("filter", "glitchfilter", kFlag);
        add("filter", "ThermoFilter", kInputFilter);
        add("filter", "AnalogFilter", kInputFilter);
        add("PID", "brake_key", choice("a brake key", 0, 2));
        add("PID", "InvertPgUp", kFlag);
        add("PID", "rpm_step", kPidRpmStep);
        for (const char *key : {"colores", "logo", "print_dyno_details", "landscape", "dark_print"})
            add("print", key, kFlag);
        add("print", "print_data_page", choice("a data page", 0, 2));
        add("print", "rpm_step", choice("an rpm step", 0, 3));
        add("COMMS", "Main_COMM", kPortNumber);
        add("COMMS", "reconnect", kFlag);
        add("COMMS", "disable_connection_window", kFlag);
        add("TCP", "socket_type", choice("a socket type", 0, 2));
        add("scale", "autoscale", kFlag);
        add("scale", "BlockScroll", kFlag);
        // percent is a share and need not be whole: it runs from 0.1 to 1, so 0.5 is held and 0 is
        // not.
        add("scale", "percent", {"a share of the chart height", 0.1, 1});
        // The set-up panel puts its own speed in place of 0.
        add("modes", "auto_rpm_start", {"a speed in rpm", 1, 100000});
        add("modes", "auto_rpm_stop", {"a speed in rpm", 1, 100000});
        add("modes", "auto_rpm_threshold", kEngineSpeed);
        // The sample counter starts at 1, unlike auto_rpm_threshold, which takes 0.
        add("modes", "auto_rpm_counter", {"a number of samples", 1, 32767, true});
        add("modes", "automode", choice("an automatic mode", 0, 1));
        add("modes", "stopmode", choice("a stop mode", 0, 2));
        add("modes", "CloseThrottle", kFlag);
        add("modes", "Brake_end_of_test", kFlag);
        add("modes", "ramp_time", {"a time in seconds", 1, 3600});
        add("modes", "Test_Type_Mode", choice("a test type", 0, 6));
        add("modes", "steady_inertia_rpm", {"a speed in rpm", 0, 32767, true});
        add("modes", "steady_inertia_on", kFlag);
        for (const char *key :
             {"average_hp", "weather_correction", "automatic_start", "automatic_stop", "warmup",
              "popup_message", "enable_cell", "addlosses", "hide_negative"})
            add("menu", key, kFlag);
        add("menu", "avrpmini", kEngineSpeed);
        add("menu", "avrpmend", kEngineSpeed);
        add("menu", "avtimeini", kSeconds);
        add("menu", "avtimeend", kSeconds);
        // fixed_factor must be above 0 and at most 10: 0.95 is held, 0 is not.
        add("menu", "fixed_factor", {"a correction factor", 0, 10, false, true});
        // useclamp takes -1, 0 or 1.
        add("menu", "useclamp", choice("a clamp choice", -1, 1));
        add("menu", "unit_temp", choice("a temperature unit", 0, 1));
        add("menu", "unit_pressure", choice("a pressure unit", 0, 1));
        add("menu", "unit_speed", choice("a speed unit", 0, 1));
        add("losses", "add_static_losses", kFlag);
        add("weather", "weathermode", choice("a weather source", 0, 2));
        add("weather", "weather_com", kPortNumber);
        add("weather", "retry_connect", kFlag);
        add("weather", "show_simulation", kFlag);
        add("weather", "ws_corr_temp", {"a temperature correction in \u00b0C", -100, 100});
        add("weather", "ws_corr_humi", {"a humidity correction in %", -100, 100});
        add("weather", "ws_corr_pres", {"a pressure correction in mbar", -1000, 1000});
        // The load cell's calibration is counts of its controller keys; the
        // scale keeps its sign, and one of 0 measures nothing.
        const double zero = kv::chart::HeldSpan(kv::chart::CTRL_LC_ZERO).most;
        // Both bounds come from HeldSpan of the controller key table, so a calibration the
        // controller cannot hold is refused.
        const double scale = kv::chart::HeldSpan(kv::chart::CTRL_LC_SCALE).most;
        add("cell", "zero", {"a count of the load cell's zero", 0, zero, true});
        // The scale runs from -most to most, in whole numbers, without 0. With a most of 1000, it
        // takes -1000 to -1 or 1 to 1000.
        SettingRange counts{"a count of the load cell's scale", -scale, scale, true};
        counts.notZero = true;
        add("cell", "scale", counts);
        return t;
    }();
    return table;
}

} // namespace

std::optional<SettingRange> SettingMeaning(const QString &section, const QString &key)
{
    // Any frmMain key starting with grd_colwidth, such as GRD_COLWIDTH12, is a column width. This
    // is checked before the table, with case ignored.
    if (section.compare(QLatin1String("frmMain"), Qt::CaseInsensitive) == 0 &&
        key.startsWith(QLatin1String("grd_colwidth"), Qt::CaseInsensitive))
        return kColumnWidth;
    // The lowercased pair must match an entry exactly.
    const auto it = meanings().find(Name(section.toLower(), key.toLower()));
    // When nothing is found, the number means whatever its stored type holds.
    if (it == meanings().end())
        return std::nullopt;
    return it->second;
}

} // namespace kv::common
