/*
 * Writes the application's settings, section by section, through one SettingsIo while a store
 * batch is open. SaveSettings calls the helpers in a fixed order, and each reads from app.cfg,
 * app.frmMain, app.channels or the chart. The chart's own properties go through io.chart, given a
 * getter and setter pair. Hooks write the weather, OBD, aux, step-test and relay settings at their
 * places in the sequence, and the device parameters come last. Nothing is written while
 * app.frmMain.cargando is set.
 */
#include "SettingsLoadSave.h"

#include "DeviceParams.h"
#include "SettingsIo.h"

namespace kv::common
{
namespace
{

using Form = SettingsIo::ChartForm;

// Writes the main section and the load-cell calibration. Each value goes to its section and key
// through the SettingsIo method chosen for it: put, padded, plain or putDirect.
void saveMain(App &app, SettingsIo &io)
{
    const SettingsState &c = app.cfg;
    const MainWindowState &w = app.frmMain;
    io.put("main", "dyno_name", c.dyno_name);
    io.put("main", "path", c.test_folder);
    io.padded("main", "firmware_ver", c.firmware_ver);
    io.padded("main", "enable_road_simulation", c.enable_road_simulation);
    io.put("main", "test_name", c.test_name);
    io.padded("main", "temperature", c.temperature);
    io.padded("main", "humidity", c.humidity);
    io.padded("main", "pressure", c.pressure);

    // The weather, OBD and aux hooks write their own settings here, between the air readings and
    // the comment.
    runHook(app.hooks.SaveWeatherSettings);
    runHook(app.hooks.SaveOBDSettings);
    runHook(app.hooks.SaveAuxSettings);
    // enable_COMMs holds whether the data-sources menu is shown, written as one or zero.
    io.putDirect("COMMS", "enable_COMMs", oneZero(w.mnDataSources_visible));

    io.put("main", "comment", c.test_comment);
    io.padded("main", "inertia", c.roller_inertia);
    io.padded("main", "ratio", c.rpm_ratio);
    io.plain("main", "simulateRPM", c.simulate_rpm);
    io.plain("main", "autosave", c.autosave);
    io.plain("main", "clear_comment", c.clear_comment);
    io.padded("main", "cc3", c.engine_cc);
    io.padded("main", "ieq", c.engine_inertia);
    io.padded("main", "teeth", c.roller_teeth);
    io.padded("main", "diameter", c.roller_diameter);
    io.padded("main", "prescaler", c.prescaler);
    io.plain("main", "arrange", c.arrange);
    io.plain("main", "auto_kvx", c.auto_model);
    io.padded("main", "model", c.device_model);
    io.padded("main", "max_tests", c.max_tests);
    io.padded("main", "max_speed", c.max_speed);
    io.padded("main", "max_roller", c.max_roller);
    io.padded("main", "max_engine_rpm", c.max_engine_rpm);
    io.plain("main", "vehicle_dyno", c.vehicle_dyno);
    io.plain("main", "hp_engine", c.hp_engine);
    io.plain("main", "torque_mode", c.torque_mode);
    // The chart keeps this value and the other io.chart values itself: prop pairs the getter with
    // the setter, and the form says how the value is written.
    io.chart("main", "label", Form::OneZero, prop(&KVView38::ShowLabel, &KVView38::setShowLabel));
    io.plain("main", "max_test", c.max_test_samples);
    io.plain("main", "max_channels", c.max_channels);
    io.plain("main", "losses_method", c.losses_method);
    io.chart("main", "group_colours", Form::Plain,
             prop(&KVView38::GroupChannelColors, &KVView38::setGroupChannelColors));
    // PID_control_visible follows whether the relay frame is shown; no cfg field holds it.
    io.put("main", "PID_control_visible", oneZero(w.fraRelay_visible));
    io.chart("main", "algorithm_compatibility", Form::Plain,
             prop(&KVView38::AlgorithmCompatibility, &KVView38::setAlgorithmCompatibility));
    io.plain("main", "latest_folder", c.latest_folder);
    io.plain("main", "ShowInternalChannels", c.show_internal_channels);
    io.plain("main", "kv4_checksum", c.frame_checksum);
    io.plain("main", "DisableFeedback", c.disable_feedback);
    io.plain("main", "EnableInverted", c.enable_inverted);
    // The load-cell calibration in force.
    io.padded("cell", "zero", c.lcell_zero);
    io.padded("cell", "scale", c.lcell_scale);
}

// The network side of the controller link: its type, address and ports.
void saveNetworkLink(App &app, SettingsIo &io)
{
    // The socket type is handed to io.chart before the chart is checked; indexed passes index 0 to
    // the getter and the setter.
    io.chart("TCP", "socket_type", Form::Plain,
             indexed(&KVView38::Socket, &KVView38::setSocket, 0));
    // Without a chart, neither the host nor the three ports is written.
    if (!app.chart)
        return;
    io.put("TCP", "RemoteHost", app.chart->RemoteHost());
    // A port above 32767 reads back negative from the control.
    const struct {
        const char *key;
        std::int16_t socket;
    } ports[] = {{"TCP_port", kv::chart::SC_TCP_port},
                 {"UDP_inPort", kv::chart::SC_UDP_in_port},
                 {"UDP_outPort", kv::chart::SC_UDP_out_port}};
    // Each port goes through std::uint16_t, so a negative reading becomes its port again: 40000
    // reads back as -25536 and is written as 40000.
    for (const auto &[key, socket] : ports)
        io.plain("TCP", key, int(std::uint16_t(app.chart->Socket(socket))));
}

// Writes the record, sequencer, filter, PID, print and link settings. The main COM port and the
// network link are written only when `link` is LinkChoice::Written; otherwise those keys are not
// written at all.
void saveRecordToLinks(App &app, SettingsIo &io, LinkChoice link)
{
    const SettingsState &c = app.cfg;
    const MainWindowState &w = app.frmMain;
    io.plain("record", "interpolation", c.rec_interpolation);
    io.plain("record", "recalculate_ratio", c.recalculate_ratio);
    io.plain("record", "record_weather", c.record_weather);
    io.plain("record", "post_count", c.post_count);
    io.plain("sequencer", "ShowSequencerStatus", c.show_seq_status);
    io.plain("main", "secondary_test", c.secondary_test);
    io.plain("main", "DisableLoadCell", c.disable_load_cell);

    io.chart("filter", "roller_filter", Form::Plain,
             prop(&KVView38::RollerFilter, &KVView38::setRollerFilter));
    io.chart("filter", "filterA", Form::Plain, prop(&KVView38::FilterA, &KVView38::setFilterA));
    io.chart("filter", "LowPass2", Form::Plain, prop(&KVView38::LowPass2, &KVView38::setLowPass2));
    io.chart("filter", "glitchfilter", Form::OneZero,
             prop(&KVView38::GlitchFilter, &KVView38::setGlitchFilter));
    io.plain("filter", "ThermoFilter", c.thermo_filter);
    io.plain("filter", "AnalogFilter", c.analog_filter);
    io.plain("PID", "brake_key", c.pid_brake_key);
    io.plain("PID", "InvertPgUp", c.invert_pgup);
    io.plain("PID", "rpm_step", c.pid_rpm_step);

    io.plain("print", "colores", c.print_colores);
    io.plain("print", "logo", c.print_logo);
    io.plain("print", "print_dyno_details", c.print_dyno_details);
    io.plain("print", "landscape", c.print_landscape);
    io.plain("print", "dark_print", c.dark_print);
    io.plain("print", "print_data_page", c.print_data_page);
    // Only columns 4 and 5 of print_col_key are written.
    io.put("print", "column4", c.print_col_key[4]);
    io.put("print", "column5", c.print_col_key[5]);
    io.plain("print", "rpm_step", c.print_rpm_step);

    if (link == LinkChoice::Written)
        io.plain("COMMS", "Main_COMM", c.main_comm);
    // reconnect follows the menu item's check mark, written as one or zero.
    io.put("COMMS", "reconnect", oneZero(w.mnReconnect_checked));
    io.padded("COMMS", "disable_connection_window", c.disable_connection_window);
    if (link == LinkChoice::Written)
        saveNetworkLink(app, io);
    io.plain("main", "rpm_for_ratio", c.rpm_for_ratio);
    // option is written only for a tab from 1 to 3, the range SettingMeanings gives it. With 0 or
    // any other value, the key is not written.
    if (w.optX_selected >= 1 && w.optX_selected <= 3)
        io.plain("main", "option", w.optX_selected);
}

// Writes the chart's scale settings: autoscale, the offset, scroll blocking, the axis maxima and
// each channel row's visibility.
void saveScale(App &app, SettingsIo &io)
{
    const ChannelRows &r = app.channels;
    io.chart("scale", "autoscale", Form::OneZero,
             prop(&KVView38::AutoScale, &KVView38::setAutoScale));
    // percent is the chart's offsetY, and it is written only when there is a chart.
    if (app.chart)
        io.put("scale", "percent", paddedSingle(app.chart->offsetY()));
    io.chart("scale", "BlockScroll", Form::Padded,
             prop(&KVView38::BlockScroll, &KVView38::setBlockScroll));
    // Negative items are the time and speed ranges; the others are rows.
    const struct {
        const char *key;
        int index;
        bool row;
    } maxima[] = {{"max_sec", -1, false},
                  {"max_pot", r.ch_idx_power, true},
                  {"max_par", r.ch_idx_torque, true},
                  {"min_rpm1", -2, false},
                  {"max_rpm1", -3, false},
                  {"min_rpm2", -4, false},
                  {"max_rpm2", -5, false},
                  {"max_rpm_motor", r.ch_idx_engine, true}};
    // Each axis goes through ScaleInfo with its index; the time and speed ranges always do, with
    // -1 to -5. For example, a ch_idx_power of -1 skips max_pot.
    for (const auto &[key, index, row] : maxima)
        if (!row || index >= 0) // a row the table lacks keeps its stored value
            io.chart("scale", key, Form::Padded,
                     indexed(&KVView38::ScaleInfo, &KVView38::setScaleInfo, index));
    if (!app.chart)
        return;
    // Each row's visibility goes to a key whose row number is padded to at least three digits: row
    // 7 gives scale_visible007, and row 1234 gives scale_visible1234.
    for (int row = 0; row < r.ch_count; ++row)
        io.putDirect("scale", QStringLiteral("scale_visible%1").arg(row, 3, 10, QLatin1Char('0')),
                     plainVariant(app.chart->gch(row, kv::chart::chscale_visible)));
}

// Writes the automatic modes, the test type, the steady inertia and the menu's choices, units and
// averaging bounds. addlosses is 1 only for an AddLosses of 1; 0, 2 or any other value writes 0,
// and without a chart the key is not written.
void saveModesAndMenu(App &app, SettingsIo &io)
{
    const SettingsState &c = app.cfg;
    io.padded("modes", "auto_rpm_start", c.auto_rpm_start);
    io.padded("modes", "auto_rpm_stop", c.auto_rpm_stop);
    io.padded("modes", "auto_rpm_threshold", c.auto_rpm_threshold);
    io.padded("modes", "auto_rpm_counter", c.auto_rpm_counter);
    io.plain("modes", "automode", c.automode);
    io.plain("modes", "stopmode", c.stopmode);
    io.plain("modes", "CloseThrottle", c.close_throttle);
    io.plain("modes", "Brake_end_of_test", c.brake_end_of_test);
    io.plain("modes", "decel_rate", c.decel_rate);
    io.padded("modes", "ramp_time", c.ramp_time);
    io.plain("modes", "Test_Type_Mode", c.test_type_mode);
    // The step-test hook writes its settings between the test type and the steady inertia.
    runHook(app.hooks.SaveStepTestSettings);
    io.padded("modes", "steady_inertia_rpm", c.steady_inertia_rpm);
    io.padded("modes", "steady_inertia_on", c.steady_inertia_on);

    io.chart("menu", "avrpmini", Form::Padded, prop(&KVView38::avRPMini, &KVView38::setAvRPMini));
    io.chart("menu", "avrpmend", Form::Padded, prop(&KVView38::avRPMend, &KVView38::setAvRPMend));
    io.chart("menu", "avtimeini", Form::Padded,
             prop(&KVView38::avTimeIni, &KVView38::setAvTimeIni));
    io.chart("menu", "avtimeend", Form::Padded,
             prop(&KVView38::avTimeEnd, &KVView38::setAvTimeEnd));
    io.chart("menu", "average_hp", Form::Plain,
             prop(&KVView38::EnableAverageHP, &KVView38::setEnableAverageHP));
    io.plain("menu", "weather_correction", c.weather_correction);
    // cilindrada holds Y or N, not one or zero.
    io.put("menu", "cilindrada", c.add_engine_inertia ? "Y" : "N");
    io.put("menu", "correction", c.correction_norm);
    io.padded("menu", "fixed_factor", c.fixed_factor);
    io.plain("menu", "automatic_start", c.automatic_start);
    io.plain("menu", "warmup", c.warmup);
    io.plain("menu", "popup_message", c.popup_message);
    io.plain("menu", "automatic_stop", c.automatic_stop);
    io.plain("menu", "useclamp", c.useclamp);
    io.chart("menu", "enable_cell", Form::OneZero,
             prop(&KVView38::AddLoadCell, &KVView38::setAddLoadCell));
    io.put("menu", "channels", c.enabled_channels);
    io.put("menu", "language", c.language);
    io.put("menu", "font", c.ui_font);
    // The menu's check: losses on the maxima only (mode 2) come from
    // `losses_method` with the menu unchecked.
    if (app.chart)
        io.put("menu", "addlosses", oneZero(app.chart->AddLosses() == 1 ? 1 : 0));
    io.chart("menu", "hide_negative", Form::OneZero,
             prop(&KVView38::HideNegative, &KVView38::setHideNegative));
    io.chart("losses", "add_static_losses", Form::OneZero,
             prop(&KVView38::AddStaticLosses, &KVView38::setAddStaticLosses));
    io.plain("menu", "unit_speed", c.unit_speed);
    io.plain("menu", "unit_temp", c.unit_temp);
    io.plain("menu", "unit_pressure", c.unit_pressure);
    // unit_hp is kept in the main section, which is where SettingMeanings checks it.
    io.plain("main", "unit_hp", c.unit_hp);
    io.padded("menu", "des", c.des_default);
}

// Writes each channel row's view under its code, such as 12_view for code 12. It then writes the
// main grid's column widths as grd_colwidth0 onward.
void saveViewsAndWidths(App &app, SettingsIo &io)
{
    if (app.chart)
        for (int row = 0; row < app.channels.ch_count; ++row) {
            const int code = app.chart->gch(row, kv::chart::chkey).toInt();
            // A code outside 0 to 255 is skipped; the check bounds the code before it indexes
            // ch_view.
            if (code >= 0 && code <= 255)
                io.putDirect("channels", QString::number(code) + "_view",
                             plainInt(app.channels.ch_view[code]));
        }
    const auto &widths = app.frmMain.grd_colwidth;
    // Every one of the kGridColumns widths is written, each as a plain int.
    for (int i = 0; i < MainWindowState::kGridColumns; ++i)
        io.putDirect("frmMain", "grd_colwidth" + QString::number(i), plainInt(widths[i]));
}

} // namespace

// Returns at once, writing nothing, while app.frmMain.cargando is set. Otherwise the batch lives
// until the end, so every helper, hook and SaveDeviceParams writes inside it, in the order below.
void SaveSettings(App &app, LinkChoice link)
{
    if (app.frmMain.cargando)
        return;
    SettingsStore::Batch batch(app.store);
    SettingsIo io(app);
    saveMain(app, io);
    saveRecordToLinks(app, io, link);
    saveScale(app, io);
    saveModesAndMenu(app, io);
    saveViewsAndWidths(app, io);
    // The relay hook and the device parameters run after every other section is written.
    runHook(app.hooks.SaveRelaySettings);
    SaveDeviceParams(app);
}

} // namespace kv::common
