// The lines of a configuration file, and the files an import test makes of
// an export: every number it holds written plainly, or spoiled one way.
#pragma once

#include "mainapp/common/FileText.h"
#include "mainapp/common/ImportedNumber.h"
#include "mainapp/common/NumberText.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kv::config::test
{

struct CfgLine {
    QString section, key, value;
    bool operator==(const CfgLine &) const = default;
};

// The lines of `after` that differ from `before`'s, one a line ("" when the
// files hold the same).
inline std::string changedLines(const std::vector<CfgLine> &before,
                                const std::vector<CfgLine> &after)
{
    std::string changed;
    for (std::size_t n = 0; n < std::max(before.size(), after.size()); ++n) {
        const CfgLine was = n < before.size() ? before[n] : CfgLine{};
        const CfgLine is = n < after.size() ? after[n] : CfgLine{};
        if (!(was == is))
            changed += QStringLiteral("%1/%2 \"%3\" -> %4/%5 \"%6\"\n")
                           .arg(was.section, was.key, was.value, is.section, is.key, is.value)
                           .toStdString();
    }
    return changed;
}

inline std::vector<CfgLine> readCfg(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<CfgLine> lines;
    for (const QString &line :
         kv::common::fromFileBytes(f.readAll()).split("\r\n", Qt::SkipEmptyParts)) {
        const QStringList fields = line.split("\t|");
        EXPECT_EQ(fields.size(), 4) << line.toStdString();
        if (fields.size() == 4)
            lines.push_back({fields[1], fields[2], fields[3]});
    }
    return lines;
}

inline void writeCfg(const QString &path, const std::vector<CfgLine> &lines)
{
    QString text;
    for (const CfgLine &l : lines)
        text += "kv1_38\t|" + l.section + "\t|" + l.key + "\t|" + l.value + "\r\n";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(kv::common::toFileBytes(text));
}

// The lines the export writes for the store alone, which an import names
// and does not take: the test comment, the profiles, the prescaler the teeth and the model
// give, the gauge scales, the sequencer's status window, the OBD-II options
// read at start-up, the controller keys it does not store (the throttles,
// the mode, the relays: the bench's state).
inline bool keptByTheProgram(const CfgLine &l)
{
    if (l.section == "KVX_data")
        for (int key = kv::chart::kFirstConfigKey; key <= kv::chart::kLastConfigKey; ++key)
            if (QLatin1String(kv::chart::ConfigName(key)) == l.key)
                return kv::chart::ConfigKeyTable(key).level <= 0;
    static const QStringList storeOnly = {"main|comment",
                                          "main|prescaler",
                                          "main|number_dynos",
                                          "menu|des",
                                          "sequencer|ShowSequencerStatus",
                                          "scale|max_sec",
                                          "scale|max_pot",
                                          "scale|max_par",
                                          "scale|min_rpm1",
                                          "scale|max_rpm1",
                                          "scale|min_rpm2",
                                          "scale|max_rpm2",
                                          "scale|max_rpm_motor",
                                          "OBDII|com_filter",
                                          "OBDII|com_baud",
                                          "OBDII|show_simulation",
                                          "OBDII|show_WIFI",
                                          "OBDII|interpolation"};
    return storeOnly.contains(l.section + '|' + l.key) || l.section.startsWith("dyno");
}

// The lines an import reads that hold a number: settings that hold text are
// left out, even where their text is a number, and so are the lines the
// program keeps to itself.
inline std::vector<CfgLine> numberLines(const std::vector<CfgLine> &lines)
{
    static const QStringList texts = {"menu|channels"};
    std::vector<CfgLine> numbers;
    for (const CfgLine &l : lines)
        if (kv::common::PlainNumber(l.value) && !texts.contains(l.section + '|' + l.key) &&
            !keptByTheProgram(l))
            numbers.push_back(l);
    return numbers;
}

// A value no setting takes: a comma decimal, text, characters after the
// number, nothing, a number beyond what any setting holds.
struct Spoiled {
    const char *name;
    std::function<QString(const QString &)> value;
};
inline const std::vector<Spoiled> &spoiledValues()
{
    static const std::vector<Spoiled> kinds = {
        {"comma decimal",
         [](const QString &v) {
             const QString t = v.trimmed();
             return t.contains('.') ? QString(t).replace('.', ',') : t + ",5";
         }},
        {"text", [](const QString &) { return QStringLiteral("abc"); }},
        {"characters after", [](const QString &v) { return v.trimmed() + "x"; }},
        {"empty", [](const QString &) { return QString(); }},
        {"beyond", [](const QString &) { return QStringLiteral("1e39"); }},
    };
    return kinds;
}

// Values beyond what a line's setting means though its type holds them: a
// choice that does not exist, a fraction for a whole count, a mass or size
// of 0 or less, a percent over 100, a count its controller key cannot hold,
// a value a model 5 controller replaces by its own. Empty for a line the
// table does not know.
inline QStringList beyondMeaning(const CfgLine &l)
{
    using namespace kv::chart;
    if (l.section == "KVX_data") {
        for (int key = kFirstConfigKey; key <= kLastConfigKey; ++key) {
            if (QLatin1String(ConfigName(key)) != l.key)
                continue;
            const double most = HeldSpan(key).most;
            static const int forcedToZero[] = {CTRL_KPR,        CTRL_TIR,      CTRL_TDR,
                                               CTRL_DERIV_TIME, CTRL_THR2_MIN, CTRL_THR2_MAX};
            if (key == CTRL_PRESCALER)
                return {"4", "16"};
            if (std::find(std::begin(forcedToZero), std::end(forcedToZero), key) !=
                std::end(forcedToZero))
                return {kv::common::plainDouble(most / 2), kv::common::plainDouble(most)};
            return {kv::common::plainDouble(most * 2 + 1)};
        }
        return {};
    }
    if (l.section == "constants") // a formula's number: whatever a Single holds
        return {"1e39"};
    static const std::map<QString, QStringList> values = [] {
        std::map<QString, QStringList> t;
        const auto add = [&t](const char *section, const QStringList &keys,
                              const QStringList &bad) {
            for (const QString &key : keys)
                t[QString::fromLatin1(section) + '|' + key] = bad;
        };
        const QStringList flag = {"2", "0.5", "-1"};
        add("main",
            {"simulateRPM",   "autosave",        "clear_comment",   "enable_road_simulation",
             "arrange",       "auto_kvx",        "vehicle_dyno",    "hp_engine",
             "label",         "losses_method",   "group_colours",   "PID_control_visible",
             "latest_folder", "secondary_test",  "DisableLoadCell", "ShowInternalChannels",
             "kv4_checksum",  "DisableFeedback", "EnableInverted",  "algorithm_compatibility"},
            flag);
        add("main", {"firmware_ver"}, {"5.5", "-1"});
        add("main", {"temperature"}, {"99999999", "-100"});
        add("main", {"pressure"}, {"99999999", "0", "-5"});
        add("main", {"humidity"}, {"101", "-1", "99999999"});
        add("main", {"cc3"}, {"-2", "5.5"});
        add("main", {"ieq"}, {"99999999", "-5"});
        add("main", {"inertia"}, {"99999999", "0", "-5"});
        add("main", {"teeth"}, {"256", "5.5", "0"});
        add("main", {"diameter"}, {"0", "-325"});
        add("main", {"ratio"}, {"-1"});
        add("main", {"model"}, {"7", "0", "5.5"});
        add("main", {"max_tests"}, {"-1", "5.5"}); // 0 keeps every test
        add("main", {"max_speed"}, {"0", "40000"});
        add("main", {"max_roller", "max_engine_rpm"}, {"-1", "99999999", "5.5"});
        add("main", {"torque_mode"}, {"3", "-1", "1.5"});
        add("main", {"max_test"}, {"999", "5000.5"});
        add("main", {"max_channels"}, {"256", "5.5", "-1"});
        add("main", {"rpm_for_ratio"}, {"99999999", "-1"});
        add("main", {"option"}, {"4", "0", "1.5"});
        add("main", {"unit_hp"}, {"4", "-1", "0.5"});
        add("record", {"interpolation", "recalculate_ratio", "record_weather"}, flag);
        add("record", {"post_count"}, {"21", "-1", "5.5"});
        add("filter", {"roller_filter"}, {"101", "-1", "5.5"});
        add("filter", {"ThermoFilter", "AnalogFilter"}, {"32768", "-1", "5.5"});
        add("filter", {"filterA"}, {"100", "-1", "5.5"});
        add("filter", {"LowPass2", "glitchfilter"}, flag);
        add("PID", {"brake_key"}, {"3", "-1", "0.5"});
        add("PID", {"InvertPgUp"}, flag);
        add("PID", {"rpm_step"}, {"0", "5.5", "-100"});
        add("print", {"colores", "logo", "print_dyno_details", "landscape", "dark_print"}, flag);
        add("print", {"print_data_page"}, {"3", "-1", "0.5"});
        add("print", {"rpm_step"}, {"4", "-1", "0.5"});
        add("COMMS", {"Main_COMM"}, {"-1", "5.5"});
        add("COMMS", {"reconnect", "disable_connection_window"}, flag);
        add("TCP", {"socket_type"}, {"3", "-1", "1.5"});
        add("TCP", {"TCP_port", "UDP_inPort", "UDP_outPort"}, {"0", "65536", "80.5"});
        add("scale", {"autoscale", "BlockScroll"}, flag);
        add("scale", {"percent"}, {"99999999", "1.5", "-0.1"});
        add("modes", {"auto_rpm_start", "auto_rpm_stop", "auto_rpm_threshold"},
            {"99999999", "-1", "5.5"});
        add("modes", {"auto_rpm_counter"}, {"0", "5.5"});
        add("modes", {"automode"}, {"2", "-1", "0.5"});
        add("modes", {"stopmode"}, {"99999999", "3", "-1"});
        add("modes", {"CloseThrottle", "Brake_end_of_test", "steady_inertia_on"}, flag);
        add("modes", {"decel_rate"}, {"5.5", "32768"});
        add("modes", {"ramp_time"}, {"99999999", "-1"});
        add("modes", {"Test_Type_Mode"}, {"99999999", "7", "-1"});
        add("modes", {"steady_inertia_rpm"}, {"-1", "5.5"});
        add("step_test", {"min_rpm", "max_rpm"}, {"0", "16384", "2000.5"});
        add("step_test", {"rpm_step"}, {"0", "-500", "100.5"});
        add("step_test", {"rec_time"}, {"-2", "99999999"});
        add("step_test", {"cell_threshold", "rpm_threshold"}, {"0", "-1"});
        add("step_test", {"filter"}, {"-3", "5.5", "101"});
        add("menu",
            {"average_hp", "weather_correction", "automatic_start", "automatic_stop", "warmup",
             "popup_message", "enable_cell", "addlosses", "hide_negative"},
            flag);
        add("menu", {"avrpmini", "avrpmend"}, {"99999999", "-1"});
        add("menu", {"avtimeini", "avtimeend"}, {"99999999", "-1"});
        add("menu", {"fixed_factor"}, {"99999999", "0", "-1"});
        add("menu", {"useclamp"}, {"2", "-2", "0.5"});
        add("menu", {"unit_temp", "unit_pressure", "unit_speed"}, {"2", "-1", "0.5"});
        add("losses", {"add_static_losses"}, flag);
        add("weather", {"weathermode"}, {"3", "-1", "0.5"});
        add("weather", {"weather_com"}, {"-1", "5.5"});
        add("weather", {"retry_connect", "show_simulation"}, flag);
        add("weather", {"ws_corr_temp", "ws_corr_humi", "ws_corr_pres"}, {"99999999", "-99999999"});
        add("cell", {"zero"}, {"99999999", "-1", "65536"});
        add("cell", {"scale"}, {"99999999", "-99999999", "65536"});
        return t;
    }();
    const auto it = values.find(l.section + '|' + l.key);
    return it == values.end() ? QStringList() : it->second;
}

// The lines with `value` made of each one's own.
inline std::vector<CfgLine> withValues(std::vector<CfgLine> lines,
                                       const std::function<QString(const QString &)> &value)
{
    for (CfgLine &l : lines)
        l.value = value(l.value);
    return lines;
}

// The import's report names line n + 1 for each of `lines`, and no other.
inline void expectEachLineRefused(const QString &report, const std::vector<CfgLine> &lines)
{
    const QStringList told = report.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(told.size(), qsizetype(lines.size())) << report.toStdString();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const QString head = QStringLiteral("Line %1 of the file: the setting %2/%3 = ")
                                 .arg(n + 1)
                                 .arg(lines[n].section, lines[n].key);
        EXPECT_EQ(told.filter(head).size(), 1) << head.toStdString();
    }
}

} // namespace kv::config::test
