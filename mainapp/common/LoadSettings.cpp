/*
 * Loads every application setting into the configuration state, the main window's state and the
 * chart control. The source is the settings store, or a configuration file being imported.
 * LoadSettings runs the section loaders in a fixed order while cargando is set. During an import,
 * a file's values are checked against ranges and against the model the controller reported. A
 * refused value is reported and the value in force stays. StartConfig opens the controller log,
 * then loads, then loads the relay settings.
 */
#include "SettingsLoadSave.h"

#include "CorrectionFactor.h"
#include "DeviceParams.h"
#include "DynoProfiles.h"
#include "MainHelpers.h"
#include "RatioRange.h"
#include "SettingsIo.h"
#include "platform/Paths.h"

#include "chartcontrol/model/ChartTypes.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kv::common
{
namespace
{

// Whole numbers 1..65535, so 0 is refused.
constexpr SettingRange kPort{"a network port", 1, 65535, true};
constexpr SettingRange kTestSamples{"a number of samples", 1000, kv::chart::kMaxTestSamples, true};
// Full scales of the roller and engine gauges: the speed as the
// configuration dialog's box takes it; a speed in rpm of 0 takes the
// channel's upper bound.
constexpr SettingRange kSpeedScale{"a full scale of speed", 10, 500, true};
// Unlike the speed scale, the rpm scale allows 0 and fractions.
constexpr SettingRange kRpmScale{"a full scale in rpm", 0, 100000};

// A configuration file's test folder is taken only where it exists here.
void loadTestFolder(App &app, SettingsIo &io)
{
    QString &folder = app.cfg.test_folder;
    const QString inForce = folder;
    io.load("main", "path", "", folder);
    // Outside an import, or for an unchanged, empty or existing folder, the value read is kept.
    // Only an import's new folder that is missing here is reverted.
    if (!app.settings.importing() || folder == inForce || folder.isEmpty() ||
        QDir(folder).exists())
        return;
    app.warning(QStringLiteral("The test folder %1 of the configuration file does not exist on "
                               "this computer: the test folder stays %2.")
                    .arg(folder, inForce));
    folder = inForce;
}

// With the model on Auto, a file's model sets only the one the program
// assumes until the controller speaks: once it announced its model, lines
// that would replace it are refused and the announced model stays.
void loadModel(App &app, SettingsIo &io)
{
    SettingsState &c = app.cfg;
    // The values read go to locals first, so a refusal can leave cfg untouched.
    std::int16_t automatic = c.auto_model;
    std::int16_t model = c.device_model;
    io.load("main", "auto_kvx", "1", automatic);
    io.load("main", "model", "1", model);
    // A refusal needs an import, Auto in force before the read (cfg, not the file), and a reported
    // model. A ControllerModel of 0 or below counts as none.
    const std::int16_t announced = app.settings.importing() && c.auto_model != 0 &&
                                           app.hooks.ControllerModel
                                       ? app.hooks.ControllerModel()
                                       : 0;
    // With model 4 announced, a file's model 4 is taken. A file's model 2 is refused, and so is
    // auto_kvx when the file turned Auto off.
    if (announced > 0 && model != announced) {
        const QString why = QStringLiteral("is not taken: the controller announced model %1, "
                                           "which the program writes for.")
                                .arg(announced);
        app.settings.refuse(QStringLiteral("main"), QStringLiteral("model"), why);
        if (automatic == 0)
            app.settings.refuse(QStringLiteral("main"), QStringLiteral("auto_kvx"), why);
        // Returning here also discards a file's auto_kvx that was not refused, so both fields stay
        // as they were.
        return;
    }
    c.auto_model = automatic;
    c.device_model = model;
}

void loadMain(App &app, SettingsIo &io)
{
    SettingsState &c = app.cfg;
    // dyno_name is touched only when present, and an empty value becomes the default name.
    if (!io.lacks("main", "dyno_name")) {
        io.load("main", "dyno_name", "", c.dyno_name);
        if (c.dyno_name.isEmpty())
            c.dyno_name = "VU325";
    }
    // des_default is reset on every load, not read.
    c.des_default = 1.01f;
    loadTestFolder(app, io);
    io.load("main", "firmware_ver", "", c.firmware_ver);
    io.load("main", "test_name", "TEST_001", c.test_name);
    io.load("main", "temperature", "25", c.temperature);
    io.load("main", "pressure", "1000", c.pressure);
    io.load("main", "humidity", "60", c.humidity);
    runHook(app.hooks.LoadWeatherSettings);
    io.load("main", "cc3", "-1", c.engine_cc);
    io.load("main", "ieq", "0", c.engine_inertia);
    io.load("main", "inertia", "4.6", c.roller_inertia);
    // Teeth beyond what the dialog and the controller take are capped, and
    // the operator is told before anything reckons with them.
    io.loadRanged("main", "teeth",
                  std::clamp(readNumber(io.get("main", "teeth", "110")), kRollerTeeth.least,
                             kRollerTeeth.most),
                  kRollerTeeth, c.roller_teeth);
    io.loadRanged("main", "diameter", 325, kRollerDiameter, c.roller_diameter);
    loadModel(app, io);
    // The prescaler depends on the model, so it follows the model's read.
    c.prescaler = CalcPrescaler(app, c.roller_teeth);
    // A file's ratio is held to what the set-up panel's box takes; a store
    // of an earlier build may hold ratios the controller cannot.
    const float ratioInForce = c.rpm_ratio;
    // A file's ratio is checked against kRpmRatioRange only while importing; the store's ratio is
    // checked against kTestRatioRange.
    io.loadRanged("main", "ratio", 0, app.settings.importing() ? kRpmRatioRange : kTestRatioRange,
                  c.rpm_ratio);
    // A file's 0 selects the clamp: the ratio in force stays until a
    // measurement gives one.
    if (FileRatioSelectsClamp(app))
        c.rpm_ratio = ratioInForce;
    // A ratio above kMaxRpmRatio, from either source, is capped with a warning that gives both
    // numbers.
    if (c.rpm_ratio > kMaxRpmRatio) {
        app.warning(QStringLiteral("The setting main/ratio = %1: the controller holds ratios up "
                                   "to %2; %2 is used.")
                        .arg(plainSingle(c.rpm_ratio), plainSingle(kMaxRpmRatio)));
        c.rpm_ratio = kMaxRpmRatio;
    }
    io.load("main", "simulateRPM", "0", c.simulate_rpm);
    io.load("main", "autosave", "1", c.autosave);
    io.load("main", "clear_comment", "0", c.clear_comment);
    io.load("main", "enable_road_simulation", "0", c.enable_road_simulation);
    io.load("main", "arrange", "1", c.arrange);
    c.keep_gauges = readInteger(io.direct("main", "keep_gauges_window", "0"));
    io.load("main", "max_tests", "15", c.max_tests);
    io.load("main", "max_speed", "300", c.max_speed, &kSpeedScale);
    io.load("main", "max_roller", "6000", c.max_roller, &kRpmScale);
    io.load("main", "max_engine_rpm", "14000", c.max_engine_rpm, &kRpmScale);
    io.load("main", "vehicle_dyno", "1", c.vehicle_dyno);
    io.load("main", "hp_engine", "1", c.hp_engine);
    io.load("main", "torque_mode", "1", c.torque_mode);
    // The label button follows the value loadChart returns: any nonzero value means pressed.
    app.frmMain.label_button_pressed =
        io.loadChart("main", "label", "1", prop(&KVView38::ShowLabel, &KVView38::setShowLabel))
            .toDouble() != 0;
    io.loadRanged("main", "max_test", 5000, kTestSamples, c.max_test_samples);
    io.load("main", "max_channels", "5", c.max_channels);
    io.load("main", "rpm_for_ratio", "6000", c.rpm_for_ratio);
    io.load("main", "losses_method", "0", c.losses_method);
    io.loadChart("main", "group_colours", "0",
                 prop(&KVView38::GroupChannelColors, &KVView38::setGroupChannelColors));
    bool &relays = app.frmMain.fraRelay_visible;
    // When io.number yields no value, the relay frame keeps its current visibility.
    if (const auto v = io.number("main", "PID_control_visible", "0", oneZero(relays)))
        relays = *v != 0;
    io.load("main", "latest_folder", "1", c.latest_folder);
    // overwrite_no_ask is reset on each load rather than read.
    c.overwrite_no_ask = 0;
    c.show_seq_status = readInteger(io.direct("sequencer", "ShowSequencerStatus", "1"));
    io.load("main", "secondary_test", "0", c.secondary_test);
    io.load("main", "DisableLoadCell", "0", c.disable_load_cell);
    io.load("main", "ShowInternalChannels", "0", c.show_internal_channels);
    io.load("main", "kv4_checksum", "0", c.frame_checksum);
    io.load("main", "DisableFeedback", "1", c.disable_feedback);
    io.load("main", "EnableInverted", "0", c.enable_inverted);
    io.loadChart("main", "algorithm_compatibility", "1",
                 prop(&KVView38::AlgorithmCompatibility, &KVView38::setAlgorithmCompatibility));
}

void loadRecordToPrint(App &app, SettingsIo &io)
{
    SettingsState &c = app.cfg;
    io.load("record", "interpolation", "1", c.rec_interpolation);
    io.load("record", "recalculate_ratio", "1", c.recalculate_ratio);
    io.load("record", "record_weather", "1", c.record_weather);
    io.load("record", "post_count", "10", c.post_count);
    runHook(app.hooks.UpdatePanels);

    io.loadChart("filter", "roller_filter", "3",
                 prop(&KVView38::RollerFilter, &KVView38::setRollerFilter));
    io.loadChart("filter", "filterA", "7", prop(&KVView38::FilterA, &KVView38::setFilterA));
    io.loadChart("filter", "LowPass2", "0", prop(&KVView38::LowPass2, &KVView38::setLowPass2));
    io.loadChart("filter", "glitchfilter", "1",
                 prop(&KVView38::GlitchFilter, &KVView38::setGlitchFilter));
    io.load("filter", "ThermoFilter", "15", c.thermo_filter);
    io.load("filter", "AnalogFilter", "0", c.analog_filter);

    io.load("PID", "brake_key", "1", c.pid_brake_key);
    io.load("PID", "InvertPgUp", "0", c.invert_pgup);
    io.load("PID", "rpm_step", "100", c.pid_rpm_step);

    io.load("print", "colores", "1", c.print_colores);
    io.load("print", "logo", "1", c.print_logo);
    io.load("print", "print_dyno_details", "1", c.print_dyno_details);
    io.load("print", "landscape", "0", c.print_landscape);
    io.load("print", "dark_print", "1", c.dark_print);
    io.load("print", "print_data_page", "1", c.print_data_page);
    io.load("print", "column4", "A", c.print_col_key[4]);
    io.load("print", "column5", "A", c.print_col_key[5]);
    io.load("print", "rpm_step", "1", c.print_rpm_step);
    // LoadPrintColumns runs after column4 and column5 are read into print_col_key.
    LoadPrintColumns(app);
}

// A network port of section TCP, which the control keeps as its 16-bit
// pattern.
void loadPort(App &app, SettingsIo &io, const QString &key, int def, std::int16_t socket)
{
    const QString section = QStringLiteral("TCP");
    // A port the source lacks leaves the control's socket untouched.
    if (io.lacks(section, key))
        return;
    if (!app.settings.importing()) {
        if (app.chart)
            app.chart->setSocket(socket,
                                 std::int16_t(std::uint16_t(io.ranged(section, key, def, kPort))));
        return;
    }
    // During an import, a refusal names the control's current port, read back unsigned; without a
    // chart it names the default.
    const int inForce = app.chart ? std::uint16_t(app.chart->Socket(socket)) : def;
    // A refused port, or no chart, leaves the socket unchanged.
    if (const auto port = ImportedNumber(app.settings, section, key, kPort, plainInt(inForce));
        port && app.chart)
        app.chart->setSocket(socket, std::int16_t(std::uint16_t(*port)));
}

void loadLinks(App &app, SettingsIo &io)
{
    SettingsState &c = app.cfg;
    MainWindowState &w = app.frmMain;
    io.load("COMMS", "Main_COMM", "1", c.main_comm);
    if (const auto v = io.number("COMMS", "reconnect", "1", oneZero(w.mnReconnect_checked)))
        w.mnReconnect_checked = *v != 0;
    io.load("COMMS", "disable_connection_window", "0", c.disable_connection_window);
    runHook(app.hooks.MainEnumComs);

    io.loadChart("TCP", "socket_type", "2", indexed(&KVView38::Socket, &KVView38::setSocket, 0));
    // RemoteHost is set only when the source has it.
    if (app.chart && !io.lacks("TCP", "RemoteHost"))
        app.chart->setRemoteHost(io.get("TCP", "RemoteHost", "localhost"));
    loadPort(app, io, QStringLiteral("TCP_port"), 31099, kv::chart::SC_TCP_port);
    loadPort(app, io, QStringLiteral("UDP_inPort"), 1818, kv::chart::SC_UDP_in_port);
    loadPort(app, io, QStringLiteral("UDP_outPort"), 1819, kv::chart::SC_UDP_out_port);
    // This runs after the ports, so an empty host with Main_COMM 0 always ends as localhost.
    if (app.chart && app.chart->RemoteHost().isEmpty() && c.main_comm == 0)
        app.chart->setRemoteHost(QStringLiteral("localhost"));
    w.mnCom0_created = true;
    w.mnCom0_visible = false;
    runHook(app.hooks.UpdateCOM0caption);

    // Any nonzero enable_COMMs, such as 2, shows the data-sources menu.
    w.mnDataSources_visible = readNumber(io.direct("COMMS", "enable_COMMs", "0")) != 0;
    // An option outside 1..3, such as 0 or 7, becomes 1. A missing or refused value leaves
    // optX_selected as it was.
    if (const auto v = io.number("main", "option", "1", plainInt(w.optX_selected))) {
        const int option = toInteger(*v);
        w.optX_selected = (option < 1 || option > 3) ? 1 : option;
    }
}

void loadScaleAndModes(App &app, SettingsIo &io)
{
    SettingsState &c = app.cfg;
    io.loadChart("scale", "autoscale", "1", prop(&KVView38::AutoScale, &KVView38::setAutoScale));
    io.loadChart("scale", "BlockScroll", "0",
                 prop(&KVView38::BlockScroll, &KVView38::setBlockScroll));
    runHook(app.hooks.UpdateManualButton);
    io.loadChart("scale", "percent", "0.9", prop(&KVView38::offsetY, &KVView38::setOffsetY));

    io.load("modes", "auto_rpm_start", "6000", c.auto_rpm_start);
    io.load("modes", "auto_rpm_stop", "9000", c.auto_rpm_stop);
    io.load("modes", "auto_rpm_threshold", "100", c.auto_rpm_threshold);
    io.load("modes", "auto_rpm_counter", "3", c.auto_rpm_counter);
    io.load("modes", "automode", "1", c.automode);
    io.load("modes", "stopmode", "0", c.stopmode);
    io.load("modes", "CloseThrottle", "1", c.close_throttle);
    io.load("modes", "Brake_end_of_test", "0", c.brake_end_of_test);
    io.load("modes", "decel_rate", "0", c.decel_rate);
    io.load("modes", "ramp_time", "10", c.ramp_time);
    io.load("modes", "Test_Type_Mode", "0", c.test_type_mode);
    runHook(app.hooks.LoadStepTestSettings);
    io.load("modes", "steady_inertia_rpm", "6000", c.steady_inertia_rpm);
    io.load("modes", "steady_inertia_on", "0", c.steady_inertia_on);
}

void loadMenu(App &app, SettingsIo &io)
{
    SettingsState &c = app.cfg;
    io.loadChart("menu", "average_hp", "0",
                 prop(&KVView38::EnableAverageHP, &KVView38::setEnableAverageHP));
    io.loadChart("menu", "avrpmini", "6000", prop(&KVView38::avRPMini, &KVView38::setAvRPMini));
    io.loadChart("menu", "avrpmend", "12000", prop(&KVView38::avRPMend, &KVView38::setAvRPMend));
    io.loadChart("menu", "avtimeini", "1", prop(&KVView38::avTimeIni, &KVView38::setAvTimeIni));
    io.loadChart("menu", "avtimeend", "5", prop(&KVView38::avTimeEnd, &KVView38::setAvTimeEnd));
    io.load("menu", "weather_correction", "1", c.weather_correction);
    io.load("menu", "correction", kIsoNorm, c.correction_norm);
    c.correction_norm = NormSpelling(c.correction_norm);
    io.load("menu", "fixed_factor", "1", c.fixed_factor);
    // cilindrada is Y/N text: only exactly "Y" sets add_engine_inertia, and a missing key leaves
    // it unchanged.
    if (!io.lacks("menu", "cilindrada"))
        c.add_engine_inertia = io.get("menu", "cilindrada", "Y") == QLatin1String("Y") ? 1 : 0;
    io.load("menu", "automatic_start", "0", c.automatic_start);
    io.load("menu", "automatic_stop", "0", c.automatic_stop);
    io.load("menu", "warmup", "1", c.warmup);
    io.load("menu", "popup_message", "1", c.popup_message);
    io.load("menu", "useclamp", "1", c.useclamp);
    // A file ratio of 0 turns a useclamp of 0 into -1, while an enabled useclamp stays.
    if (FileRatioSelectsClamp(app) && c.useclamp == 0)
        c.useclamp = -1;
    io.loadChart("menu", "enable_cell", "1",
                 prop(&KVView38::AddLoadCell, &KVView38::setAddLoadCell));
    // An empty language calls the chooser hook, and English is used if it still gives none. A
    // missing key keeps the current language.
    if (!io.lacks("menu", "language")) {
        io.load("menu", "language", "", c.language);
        if (c.language.isEmpty())
            runHook(app.hooks.ShowLanguageChooser);
        if (c.language.isEmpty())
            c.language = "English";
    }
    io.load("menu", "font", "", c.ui_font);
    // The losses check is set only for exactly 1, while hide_negative takes any nonzero value.
    app.frmMain.mnLosses_checked =
        io.loadChart("menu", "addlosses", "0", prop(&KVView38::AddLosses, &KVView38::setAddLosses))
            .toDouble() == 1;
    runHook(app.hooks.UpdateLossesSetting);
    app.frmMain.mnHideNegative_checked =
        io.loadChart("menu", "hide_negative", "0",
                     prop(&KVView38::HideNegative, &KVView38::setHideNegative))
            .toDouble() != 0;

    io.loadChart("losses", "add_static_losses", "0",
                 prop(&KVView38::AddStaticLosses, &KVView38::setAddStaticLosses));
    // unit_hp is read from section main, the other units from menu.
    io.load("main", "unit_hp", "0", c.unit_hp);
    io.load("menu", "unit_temp", "0", c.unit_temp);
    io.load("menu", "unit_pressure", "0", c.unit_pressure);
    io.load("menu", "unit_speed", "0", c.unit_speed);
    // Constants 0..14 are read only with a chart. Each value in force is the chart's current
    // constant, and a missing or refused entry leaves it.
    for (int i = 0; i <= 14 && app.chart; ++i)
        if (const auto v = io.number("constants", QString::number(i), "",
                                     plainSingle(app.chart->Constant(std::int16_t(i)))))
            app.chart->setConstant(i, toSingle(*v));
    io.load("menu", "channels", "0", c.enabled_channels);
}

void loadColumnWidths(App &app, SettingsIo &io)
{
    LoadColWidths(app);
    auto &widths = app.frmMain.grd_colwidth;
    // Each width falls back to what LoadColWidths set or left. Widths below 30 become 0: 25 gives
    // 0, and 30 stays 30.
    for (int i = 0; i < MainWindowState::kGridColumns; ++i)
        if (const auto v = io.number("frmMain", "grd_colwidth" + QString::number(i),
                                     QString::number(widths[i]), QString::number(widths[i]))) {
            const int w = toInteger(*v);
            widths[i] = w < 30 ? 0 : w;
        }
    // Columns 38 and 42 are zeroed whatever the source says.
    widths[38] = 0;
    widths[42] = 0;
}

} // namespace

void LoadColWidths(App &app)
{
    // Defaults apply only when the store lacks grd_colwidth0; otherwise the current widths are
    // left for loadColumnWidths.
    if (app.store.find(kAppSettings, "frmMain", "grd_colwidth0"))
        return;
    auto &w = app.frmMain.grd_colwidth;
    // Every column not assigned below is 0. The comma expressions assign left to right, and w[3] =
    // w[4] = 1700 sets both.
    w.fill(0);
    w[0] = 200, w[1] = 2500, w[2] = 0, w[3] = w[4] = 1700, w[7] = w[10] = 500;
    w[12] = 1000, w[13] = 600, w[22] = 2500, w[23] = 1600, w[40] = w[41] = 800;
}

bool FileRatioSelectsClamp(App &app)
{
    Settings &s = app.settings;
    const QString section = QStringLiteral("main"), key = QStringLiteral("ratio");
    // True only in an import whose file holds main/ratio, unrefused, reading as a plain 0: "0.0"
    // counts, "abc" does not.
    if (!s.importing() || !s.fileHolds(section, key) || s.refused(section, key))
        return false;
    // The file's raw text is parsed again because rpm_ratio may already have been replaced by the
    // ratio in force.
    const std::optional<double> ratio = PlainNumber(s.GetSettingEx(kAppSettings, section, key, {}));
    return ratio && *ratio == 0;
}

void LoadSettings(App &app)
{
    // cargando stays true through every loader and is cleared only after the load cell calibration
    // and device parameters.
    app.frmMain.cargando = true;
    SettingsIo io(app);
    loadMain(app, io);
    loadRecordToPrint(app, io);
    loadLinks(app, io);
    loadScaleAndModes(app, io);
    loadMenu(app, io);
    loadColumnWidths(app, io);
    LoadLoadCellCal(app);
    LoadDeviceParams(app);
    app.frmMain.cargando = false;
}

void StartConfig(App &app)
{
    // config.log is kept in the platform state folder.
    const QString path = QDir(QString::fromStdString(kv::platform::stateDir()))
                             .filePath(QStringLiteral("config.log"));
    // A log that cannot be opened only draws a warning, and the settings still load.
    if (!app.config_log.open(path))
        app.warning(QStringLiteral("Controller log %1 cannot be opened (%2).")
                        .arg(path, app.config_log.errorString()));
    LoadSettings(app);
    // Relay settings load after all other settings.
    runHook(app.hooks.LoadRelaySettings);
}

} // namespace kv::common
