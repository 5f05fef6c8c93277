/*
 * Checks how LoadSettings, SaveSettings, StartConfig and SaveConstants move settings between the
 * per-application store, an export or import file, and the live state in app.cfg, app.frmMain and
 * the chart control. The fixture sets the hooks and channel rows so that an export of the defaults
 * yields exactly the lines of kDefaultExport. Exports open with SettingsBeginFile in mode 1 and
 * imports in mode 0, and each wrapped load or save is followed by SettingsEndFile. The warnings
 * list is checked for the messages shown to the operator.
 */
#include "mainapp/common/SettingsLoadSave.h"
#include "AppFixture.h"
#include "mainapp/common/FormulaConstants.h"

#include <QDir>
#include <QFile>

using namespace kv::common;
using kv::chart::chkey;
using kv::chart::chscale_visible;
using kv::common::test::AppTest;

namespace
{

// Every line an export of the defaults holds, in the write order.
const char *const kDefaultExport[] = {"main|dyno_name|VU325",
                                      "main|path|",
                                      "main|firmware_ver| 0",
                                      "main|enable_road_simulation| 0",
                                      "main|test_name|TEST_001",
                                      "main|temperature| 25",
                                      "main|humidity| 60",
                                      "main|pressure| 1000",
                                      "weather|hook|W",
                                      "OBDII|hook|O",
                                      "main|comment|",
                                      "main|inertia| 4.6",
                                      "main|ratio| 0",
                                      "main|simulateRPM|0",
                                      "main|autosave|1",
                                      "main|clear_comment|0",
                                      "main|cc3|-1",
                                      "main|ieq| 0",
                                      "main|teeth| 110",
                                      "main|diameter| 325",
                                      "main|prescaler| 16",
                                      "main|arrange|1",
                                      "main|auto_kvx|1",
                                      "main|model| 1",
                                      "main|max_tests| 15",
                                      "main|max_speed| 300",
                                      "main|max_roller| 6000",
                                      "main|max_engine_rpm| 14000",
                                      "main|vehicle_dyno|1",
                                      "main|hp_engine|1",
                                      "main|torque_mode|1",
                                      "main|label|1",
                                      "main|max_test|5000",
                                      "main|max_channels|5",
                                      "main|losses_method|0",
                                      "main|group_colours|0",
                                      "main|PID_control_visible|0",
                                      "main|algorithm_compatibility|1",
                                      "main|latest_folder|1",
                                      "main|ShowInternalChannels|0",
                                      "main|kv4_checksum|0",
                                      "main|DisableFeedback|1",
                                      "main|EnableInverted|0",
                                      "cell|zero| 32000",
                                      "cell|scale| 5000",
                                      "record|interpolation|1",
                                      "record|recalculate_ratio|1",
                                      "record|record_weather|1",
                                      "record|post_count|10",
                                      "sequencer|ShowSequencerStatus|1",
                                      "main|secondary_test|0",
                                      "main|DisableLoadCell|0",
                                      "filter|roller_filter|3",
                                      "filter|filterA|7",
                                      "filter|LowPass2|0",
                                      "filter|glitchfilter|1",
                                      "filter|ThermoFilter|15",
                                      "filter|AnalogFilter|0",
                                      "PID|brake_key|1",
                                      "PID|InvertPgUp|0",
                                      "PID|rpm_step|100",
                                      "print|colores|1",
                                      "print|logo|1",
                                      "print|print_dyno_details|1",
                                      "print|landscape|0",
                                      "print|dark_print|1",
                                      "print|print_data_page|1",
                                      "print|column4|A",
                                      "print|column5|A",
                                      "print|rpm_step|1",
                                      "COMMS|Main_COMM|1",
                                      "COMMS|reconnect|1",
                                      "COMMS|disable_connection_window| 0",
                                      "TCP|socket_type|2",
                                      "TCP|RemoteHost|localhost",
                                      "TCP|TCP_port|31099",
                                      "TCP|UDP_inPort|1818",
                                      "TCP|UDP_outPort|1819",
                                      "main|rpm_for_ratio|6000",
                                      "main|option|1",
                                      "scale|autoscale|1",
                                      "scale|percent| .9",
                                      "scale|BlockScroll| 0",
                                      "scale|max_sec| 30",
                                      "scale|max_pot| 200",
                                      "scale|max_par| 0",
                                      "scale|min_rpm1| 0",
                                      "scale|max_rpm1| 0",
                                      "scale|min_rpm2| 0",
                                      "scale|max_rpm2| 0",
                                      "scale|max_rpm_motor| 0",
                                      "modes|auto_rpm_start| 6000",
                                      "modes|auto_rpm_stop| 9000",
                                      "modes|auto_rpm_threshold| 100",
                                      "modes|auto_rpm_counter| 3",
                                      "modes|automode|1",
                                      "modes|stopmode|0",
                                      "modes|CloseThrottle|1",
                                      "modes|Brake_end_of_test|0",
                                      "modes|decel_rate|0",
                                      "modes|ramp_time| 10",
                                      "modes|Test_Type_Mode|0",
                                      "step_test|hook|S",
                                      "modes|steady_inertia_rpm| 6000",
                                      "modes|steady_inertia_on| 0",
                                      "menu|avrpmini| 6000",
                                      "menu|avrpmend| 12000",
                                      "menu|avtimeini| 1",
                                      "menu|avtimeend| 5",
                                      "menu|average_hp|0",
                                      "menu|weather_correction|1",
                                      "menu|cilindrada|Y",
                                      "menu|correction|ISO 1585",
                                      "menu|fixed_factor| 1",
                                      "menu|automatic_start|0",
                                      "menu|warmup|1",
                                      "menu|popup_message|1",
                                      "menu|automatic_stop|0",
                                      "menu|useclamp|1",
                                      "menu|enable_cell|1",
                                      "menu|channels|0",
                                      "menu|language|English",
                                      "menu|font|",
                                      "menu|addlosses|0",
                                      "menu|hide_negative|0",
                                      "losses|add_static_losses|0",
                                      "menu|unit_speed|0",
                                      "menu|unit_temp|0",
                                      "menu|unit_pressure|0",
                                      "main|unit_hp|0",
                                      "menu|des| 1.01",
                                      "KVX_data|Config ID| 5",
                                      "KVX_data|Config CRC| 0"};

// Prepares an App whose export of the defaults matches kDefaultExport. The three save hooks write
// a section/hook marker through SaveSettingEx, so they show up as lines in the file at the point
// where they run. SaveAuxSettings writes straight to the store and so leaves no line in the file.
class SettingsLoadSaveTest : public AppTest
{
protected:
    SettingsLoadSaveTest()
    {
        // Returns a hook bound to one section and value. During an export the marker lands in the
        // file, which is why weather|hook|W sits between the pressure and OBDII lines of the
        // expected export.
        const auto marker = [this](const char *section, const char *value) {
            return [this, section, value] {
                app.settings.SaveSettingEx("kv1_38", section, "hook", value);
            };
        };
        app.hooks.SaveWeatherSettings = marker("weather", "W");
        app.hooks.SaveOBDSettings = marker("OBDII", "O");
        app.hooks.SaveStepTestSettings = marker("step_test", "S");
        app.hooks.SaveAuxSettings = [this] { app.store.write("kv1_38", "COMMS", "EGA_com", "3"); };
        // Parameter 192 becomes the KVX_data Config ID line, which the expected export holds as 5.
        setCurrentParams(control, {{192, 5}}); // "Config ID"
        app.channels.ch_count = 2;
        // Live channels in key order; rows 0 and 1 are the table's.
        const std::int16_t keys[] = {48, 65, 66, 67, 68};
        for (std::int16_t row = 0; row < 5; ++row)
            control.setGch(row, chkey, keys[row]);
        // Row 1 gets its scale shown, and the save stores this as scale/scale_visible001 = 1.
        control.setGch(1, chscale_visible, 1);
        app.channels.ch_idx_power = 4;
        // The expected export lists scale|max_sec 30 and scale|max_pot 200, and 0 for the other
        // scale maxima.
        control.setScaleInfo(-1, 30.0f);
        control.setScaleInfo(0, 0.0f); // the torque and engine rows: no maximum
        control.setScaleInfo(4, 200.0f);
        // Channel 65 is marked as viewed. The save writes channels/65_view = 1 to the store, while
        // 48_view stays 0.
        app.channels.ch_view[65] = 1;
    }

    // Runs one full export into file and returns its lines. SettingsEndFile closes the export
    // before cfgLines reads the lines back.
    QStringList exportAll(const QString &file)
    {
        EXPECT_TRUE(app.settings.SettingsBeginFile(file, 1));
        SaveSettings(app);
        EXPECT_TRUE(app.settings.SettingsEndFile());
        return cfgLines(file);
    }
};

} // namespace

TEST_F(SettingsLoadSaveTest, EmptyStoreLoadsDefaultsAndExportsThemInOrder)
{
    // With nothing stored, controller parameters load as -999999, the no-value mark. Config ID
    // must therefore be set again before the export can match its line of 5.
    LoadSettings(app);
    EXPECT_EQ(currentParams(control)[192], -999999.0f) << "the store holds no controller key";
    setCurrentParams(control, {{192, 5}}); // the controller's id, read at the connect
    QStringList expected;
    for (const char *line : kDefaultExport)
        expected << line;
    // The lines are compared by position, so adding, removing or reordering a write in
    // SaveSettings breaks this test at the first shifted line.
    const QStringList lines = exportAll(path("all.cfg"));
    ASSERT_EQ(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;

    // Direct writes went to the store, not into the file.
    EXPECT_EQ(app.store.read("kv1_38", "COMMS", "enable_COMMs"), "0");
    EXPECT_EQ(app.store.read("kv1_38", "COMMS", "EGA_com"), "3");
    EXPECT_EQ(app.store.read("kv1_38", "scale", "scale_visible001"), "1");
    EXPECT_EQ(app.store.read("kv1_38", "channels", "65_view"), "1");
    EXPECT_EQ(app.store.read("kv1_38", "channels", "48_view"), "0");
    EXPECT_EQ(app.store.read("kv1_38", "frmMain", "grd_colwidth1"), "2500");
    // main/temperature is a wrapped setting: during an export it reaches only the file, so the
    // store still lacks it.
    EXPECT_FALSE(app.store.find("kv1_38", "main", "temperature"));
}

TEST_F(SettingsLoadSaveTest, DefaultsThatAreNotSaved)
{
    LoadSettings(app);
    const SettingsState &c = app.cfg;
    // These values come from the defaults but have no line in kDefaultExport.
    EXPECT_EQ(c.keep_gauges, 0);
    EXPECT_EQ(c.enable_inverted, 0);
    EXPECT_EQ(c.overwrite_no_ask, 0);
    EXPECT_FLOAT_EQ(c.lcell_zero, 32000);
    EXPECT_FLOAT_EQ(c.lcell_scale, 5000);
    EXPECT_EQ(control.Socket(2), 1818);
    EXPECT_EQ(control.Socket(3), 1819);
    EXPECT_EQ(control.AddStaticLosses(), 0);
    // All fifteen controller constants, 0 to 14, default to zero.
    for (std::int16_t i = 0; i <= 14; ++i)
        EXPECT_EQ(control.Constant(i), 0.0f);
    EXPECT_EQ(app.frmMain.optX_selected, 1);
    EXPECT_TRUE(app.frmMain.mnCom0_created);
    EXPECT_FALSE(app.frmMain.mnCom0_visible);
    EXPECT_TRUE(app.frmMain.label_button_pressed);
    EXPECT_FALSE(app.frmMain.mnDataSources_visible);
    EXPECT_FALSE(app.frmMain.cargando);
    // Column widths default to a layout: 200 for column 0, 1700 for column 3 and 800 for column
    // 41, while column 5 gets none and stays 0.
    const auto &w = app.frmMain.grd_colwidth;
    EXPECT_EQ(w[0], 200);
    EXPECT_EQ(w[3], 1700);
    EXPECT_EQ(w[41], 800);
    EXPECT_EQ(w[5], 0);
    // Only the store's settings count for direct reads, even during an import.
    app.store.write("kv1_38", "main", "keep_gauges_window", "-1");
    app.store.write("kv1_38", "sequencer", "ShowSequencerStatus", "0");
    home.writeFile("in.cfg", "kv1_38\t|sequencer\t|ShowSequencerStatus\t|1\r\n");
    // The file says ShowSequencerStatus 1 and the store says 0. The load still yields 0, so this
    // key comes from the store even though the export writes it to the file.
    app.settings.SettingsBeginFile(path("in.cfg"), 0);
    LoadSettings(app);
    app.settings.SettingsEndFile();
    EXPECT_EQ(app.cfg.keep_gauges, -1);
    EXPECT_EQ(app.cfg.show_seq_status, 0);
}

TEST_F(SettingsLoadSaveTest, HooksRunAtTheirPlaces)
{
    QStringList calls;
    // Each note appends its name, so calls ends up listing the hooks in the order StartConfig ran
    // them.
    const auto note = [&](const char *name) { return [&calls, name] { calls << name; }; };
    app.hooks.LoadWeatherSettings = note("weather");
    app.hooks.UpdatePanels = note("panels");
    app.hooks.MainEnumComs = note("enumcoms");
    app.hooks.UpdateCOM0caption = note("com0");
    app.hooks.UpdateManualButton = note("manual");
    app.hooks.LoadStepTestSettings = note("steptest");
    app.hooks.UpdateLossesSetting = note("losses");
    app.hooks.LoadRelaySettings = note("relays");
    // The chooser runs while cargando is still true, between the step-test and losses hooks. The
    // language it sets survives the rest of the start.
    app.hooks.ShowLanguageChooser = [&] {
        calls << "chooser";
        EXPECT_TRUE(app.frmMain.cargando);
        app.cfg.language = "Deutsch";
    };
    StartConfig(app);
    EXPECT_EQ(calls, QStringList({"weather", "panels", "enumcoms", "com0", "manual", "steptest",
                                  "chooser", "losses", "relays"}));
    EXPECT_EQ(app.cfg.language, "Deutsch");
    // StartConfig also opens config.log in the state folder and leaves it open.
    EXPECT_TRUE(app.config_log.isOpen());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(home.stateDir()) + "/config.log"));
}

TEST_F(SettingsLoadSaveTest, ConfigLogThatCannotBeOpenedIsReportedAndLoadingGoesOn)
{
    // A folder in place of config.log makes its open fail. StartConfig reports this as one warning
    // and still loads dyno_name from the store.
    QDir().mkpath(QString::fromStdString(home.stateDir()) + "/config.log");
    app.store.write("kv1_38", "main", "dyno_name", "Bench 2");
    StartConfig(app);
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_FALSE(app.config_log.isOpen());
    EXPECT_EQ(app.cfg.dyno_name, "Bench 2");
}

TEST_F(SettingsLoadSaveTest, FixUps)
{
    // Each stored value below is one the load does not take as it stands, so each shows how the
    // load adjusts it.
    app.store.write("kv1_38", "TCP", "RemoteHost", "");
    app.store.write("kv1_38", "menu", "cilindrada", "y");
    app.store.write("kv1_38", "main", "option", "7");
    app.store.write("kv1_38", "frmMain", "grd_colwidth0", "20");
    app.store.write("kv1_38", "frmMain", "grd_colwidth38", "900");
    app.store.write("kv1_38", "frmMain", "grd_colwidth42", "900");
    app.store.write("kv1_38", "frmMain", "grd_colwidth5", "1234");
    LoadSettings(app);
    EXPECT_EQ(control.RemoteHost(), ""); // port 1: stays empty
    // cilindrada is matched with case: y is not Y, so engine inertia is off and the next save
    // writes N.
    EXPECT_EQ(app.cfg.add_engine_inertia, 0);
    // The stored option 7 is not kept; the load falls back to 1.
    EXPECT_EQ(app.frmMain.optX_selected, 1);
    const auto &w = app.frmMain.grd_colwidth;
    // Stored widths of 20 for column 0 and 900 for columns 38 and 42 load as 0, while 1234 for
    // column 5 is kept.
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[38], 0);
    EXPECT_EQ(w[42], 0);
    EXPECT_EQ(w[5], 1234);
    EXPECT_EQ(w[1], 0); // widths were stored: no default layout
    SaveSettings(app);
    EXPECT_EQ(app.store.read("kv1_38", "menu", "cilindrada"), "N");

    // With Main_COMM at 0, the same empty RemoteHost is replaced by localhost on the next load.
    app.store.write("kv1_38", "COMMS", "Main_COMM", "0");
    LoadSettings(app);
    EXPECT_EQ(control.RemoteHost(), "localhost");
}

TEST_F(SettingsLoadSaveTest, NothingIsSavedWhileLoading)
{
    // While cargando is set, SaveSettings writes nothing, so no file for kv1_38 exists afterwards.
    app.frmMain.cargando = true;
    SaveSettings(app);
    EXPECT_FALSE(QFile::exists(app.store.filePath("kv1_38")));
}

TEST_F(SettingsLoadSaveTest, CarriedAndUnwrittenKeysKeepTheirStoredTexts)
{
    // Stored texts that differ from the defaults, one with a leading blank. A load followed by a
    // save must give back each text exactly, not a reformatted number.
    const std::pair<const char *, const char *> kept[] = {
        {"TCP|UDP_inPort", "5000"},    {"TCP|UDP_outPort", "5001"},
        {"main|EnableInverted", "1"},  {"main|max_channels", "9"},
        {"main|DisableLoadCell", "1"}, {"modes|steady_inertia_rpm", " 1234"}};
    for (const auto &[where, value] : kept) {
        const QStringList p = QString(where).split('|');
        app.store.write("kv1_38", p[0], p[1], value);
    }
    LoadSettings(app);
    SaveSettings(app);
    for (const auto &[where, value] : kept) {
        const QStringList p = QString(where).split('|');
        EXPECT_EQ(app.store.read("kv1_38", p[0], p[1]), value) << where;
    }
    // A key that was never stored gets its default text, with the leading blank that numbers
    // carry: " 1.01".
    EXPECT_EQ(app.store.read("kv1_38", "menu", "des"), " 1.01");
}

TEST_F(SettingsLoadSaveTest, NumbersOutsideTheirTypeAreClamped)
{
    // Each value lies past the type it loads into: 99999 above the 16-bit 32767, 1e10 above the
    // 32-bit 2147483647, -70000 below -32768, and 1e39 above the float maximum. Each becomes the
    // nearest end of its range.
    app.store.write("kv1_38", "main", "max_speed", "99999");
    app.store.write("kv1_38", "main", "max_roller", "1e10");
    app.store.write("kv1_38", "main", "cc3", "-70000");
    app.store.write("kv1_38", "main", "inertia", "1e39");
    LoadSettings(app);
    EXPECT_EQ(app.cfg.max_speed, 32767);
    EXPECT_EQ(app.cfg.max_roller, 2147483647);
    EXPECT_EQ(app.cfg.engine_cc, -32768);
    EXPECT_EQ(app.cfg.roller_inertia, std::numeric_limits<float>::max());
}

TEST_F(SettingsLoadSaveTest, PrescalerFollowsTheStoredModel)
{
    // With 30 teeth, model 5 gives a prescaler of 1 and model 4 gives 4. The prescaler follows the
    // model on each load rather than staying at the default 16.
    app.store.write("kv1_38", "main", "teeth", "30");
    app.store.write("kv1_38", "main", "model", "5");
    LoadSettings(app);
    EXPECT_EQ(app.cfg.prescaler, 1);
    app.store.write("kv1_38", "main", "model", "4");
    LoadSettings(app);
    EXPECT_EQ(app.cfg.prescaler, 4);
}

TEST_F(SettingsLoadSaveTest, ExportThenImportRestoresEveryWrappedSetting)
{
    // Without the marker hooks the export has no hook lines, so it carries only what SaveSettings
    // writes itself.
    app.hooks.SaveWeatherSettings = app.hooks.SaveOBDSettings = app.hooks.SaveStepTestSettings =
        nullptr;
    LoadSettings(app);
    setCurrentParams(control, {{192, 5}}); // the controller's id, read at the connect
    SettingsState &c = app.cfg;
    // The pipe in Bench|2 splits the value on import, so only Bench comes back.
    c.dyno_name = "Bench|2";
    c.temperature = 18.5f;
    c.engine_cc = 1200;
    c.max_roller = 7000;
    c.correction_norm = "DIN 70020";
    c.add_engine_inertia = 0;
    c.print_col_key[4] = "B";
    c.unit_hp = 2;
    app.frmMain.fraRelay_visible = true;
    app.frmMain.optX_selected = 3;
    control.setRollerFilter(5);
    control.setOffsetY(0.75f);
    const QStringList first = exportAll(path("a.cfg"));

    // A second App on the same store folder, with a fresh control. Its parameters should equal
    // their own start values, except Config ID, which the file sets to 5.
    App other(app.store.folder());
    kv::chart::KVView38 otherControl;
    other.chart = &otherControl;
    std::map<int, float> expectedParams = currentParams(otherControl);
    expectedParams[192] = 5.0f;
    ASSERT_TRUE(other.settings.SettingsBeginFile(path("a.cfg"), 0));
    LoadSettings(other);
    other.settings.SettingsEndFile();
    EXPECT_EQ(other.cfg.dyno_name, "Bench");
    EXPECT_FLOAT_EQ(other.cfg.temperature, 18.5f);
    EXPECT_EQ(other.cfg.engine_cc, 1200);
    EXPECT_EQ(other.cfg.max_roller, 7000);
    EXPECT_EQ(other.cfg.correction_norm, "DIN 70020");
    EXPECT_EQ(other.cfg.add_engine_inertia, 0);
    EXPECT_EQ(other.cfg.print_col_key[4], "B");
    EXPECT_EQ(other.cfg.unit_hp, 2);
    EXPECT_TRUE(other.frmMain.fraRelay_visible);
    EXPECT_EQ(other.frmMain.optX_selected, 3);
    EXPECT_EQ(otherControl.RollerFilter(), 5);
    EXPECT_FLOAT_EQ(otherControl.offsetY(), 0.75f);
    EXPECT_EQ(currentParams(otherControl), expectedParams);
}

// An import takes what its file holds and leaves every other setting as it
// is in force, whatever the store or the defaults say; a test folder that
// does not exist here is not taken, and the operator is told.
TEST_F(SettingsLoadSaveTest, ImportTakesWhatItsFileHoldsAndLeavesTheRest)
{
    LoadSettings(app);
    SettingsState &c = app.cfg;
    c.max_speed = 123;
    c.main_comm = 0;
    c.lcell_scale = 4998;
    c.add_engine_inertia = 0;
    // test_folder is set to a folder that exists, so the test can see that the refused path in the
    // file does not replace it.
    c.test_folder = QString::fromStdString(home.root());
    app.frmMain.fraRelay_visible = true;
    app.frmMain.optX_selected = 3;
    control.setConstant(3, 2.5f);
    control.setRemoteHost("10.0.0.7");
    control.setSocket(kv::chart::SC_UDP_in_port, 2000);
    // The file holds only max_roller and path. Every other value set above must survive the
    // import.
    home.writeFile("one.cfg", "kv1_38\t|main\t|max_roller\t| 7000\r\n"
                              "kv1_38\t|main\t|path\t|/nowhere/here\r\n");
    ASSERT_TRUE(app.settings.SettingsBeginFile(path("one.cfg"), 0));
    LoadSettings(app);
    app.settings.SettingsEndFile();
    EXPECT_EQ(c.max_roller, 7000);
    EXPECT_EQ(c.max_speed, 123);
    EXPECT_EQ(c.main_comm, 0);
    EXPECT_FLOAT_EQ(c.lcell_scale, 4998);
    EXPECT_EQ(c.add_engine_inertia, 0);
    EXPECT_EQ(c.test_folder, QString::fromStdString(home.root()));
    EXPECT_TRUE(app.frmMain.fraRelay_visible);
    EXPECT_EQ(app.frmMain.optX_selected, 3);
    EXPECT_FLOAT_EQ(control.Constant(3), 2.5f);
    EXPECT_EQ(control.RemoteHost(), "10.0.0.7");
    EXPECT_EQ(control.Socket(kv::chart::SC_UDP_in_port), 2000);
    ASSERT_EQ(warnings.size(), 1);
    // The one warning names the refused folder.
    EXPECT_TRUE(warnings[0].contains("/nowhere/here")) << warnings[0].toStdString();
}

TEST_F(SettingsLoadSaveTest, ImportWithoutParametersLeavesTheControllerCopy)
{
    // The file carries no KVX_data lines, so the import must leave every controller parameter as
    // set here, including 224 = 3.
    home.writeFile("p.cfg", "kv1_38\t|main\t|teeth\t| 60\r\n");
    app.store.write("kv1_38", "KVX_data", "Config ID", " 9");
    app.store.write("kv1_38", "KVX_data", "target approx.", "-999999");
    setCurrentParams(control, {{192, 5}, {224, 3}});
    std::map<int, float> expected = currentParams(control);
    ASSERT_TRUE(app.settings.SettingsBeginFile(path("p.cfg"), 0));
    LoadSettings(app);
    app.settings.SettingsEndFile();
    EXPECT_EQ(currentParams(control), expected);
    EXPECT_EQ(app.cfg.roller_teeth, 60);
    // From the store: "-999999" is no value, and so is a key it lacks.
    LoadSettings(app);
    // A plain load then reads Config ID from the stored " 9" as 9, and parameter 224, which held
    // 3, ends as -999999.
    expected[192] = 9.0f;
    expected[224] = -999999.0f;
    EXPECT_EQ(currentParams(control), expected);
}

TEST_F(SettingsLoadSaveTest, ExportCarriesAllConstantsAndChangedOnesReachTheStore)
{
    // Fifteen rows, all "0" with descriptions d0 to d14, and the control's constants also zero, so
    // only row 3 differs.
    std::array<ConstantRow, 15> rows;
    for (int i = 0; i < 15; ++i) {
        control.setConstant(static_cast<std::int16_t>(i), 0.0f);
        rows[i] = {"0", "d" + QString::number(i)};
    }
    rows[3] = {"1.5", "three"};
    ASSERT_TRUE(app.settings.SettingsBeginFile(path("k.cfg"), 1));
    SaveConstants(app, rows);
    app.settings.SettingsEndFile();
    const QStringList lines = cfgLines(path("k.cfg"));
    // An export writes a value line and a description line for every constant, changed or not: 15
    // × 2 = 30 lines. Values carry a leading blank.
    ASSERT_EQ(lines.size(), 30);
    EXPECT_EQ(lines[0], "constants|0| 0");
    EXPECT_EQ(lines[1], "constants|desc0|d0");
    EXPECT_EQ(lines[6], "constants|3| 1.5");
    EXPECT_EQ(lines[7], "constants|desc3|three");
    // The changed constant reaches the control and the store even though the save went to a file,
    // while the unchanged constant 0 never reaches the store.
    EXPECT_EQ(control.Constant(3), 1.5f);
    EXPECT_EQ(app.store.read("kv1_38", "constants", "3"), " 1.5");
    EXPECT_EQ(app.store.read("kv1_38", "constants", "desc3"), "three");
    EXPECT_FALSE(app.store.find("kv1_38", "constants", "0"));

    // Outside an export only changed values are written, with their description.
    rows[3].description = "new words only";
    rows[5] = {"2", "five"};
    SaveConstants(app, rows);
    EXPECT_EQ(app.store.read("kv1_38", "constants", "desc3"), "three");
    EXPECT_EQ(app.store.read("kv1_38", "constants", "5"), " 2");
    EXPECT_EQ(app.store.read("kv1_38", "constants", "desc5"), "five");
}

// A ratio an earlier build stored beyond what the controller holds (up to
// 250) becomes the most it holds, once said; beyond that it is refused.
TEST_F(SettingsLoadSaveTest, AStoredRatioTheControllerCannotHoldBecomesItsMost)
{
    const struct {
        const char *stored;
        float taken;
        const char *said; // part of the one message, "" for none
    } cases[] = {{"3.5", 3.5f, ""},
                 {"127", 127, ""},
                 {"200", 127, "the controller holds ratios up to 127; 127 is used"},
                 {"250", 127, "the controller holds ratios up to 127; 127 is used"},
                 {"251", 0, "is not an engine to roller speed ratio (0 to 250)"}};
    // Each case starts from a cleared warnings list, so a message counts only for its own load.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        app.store.write("kv1_38", "main", "ratio", c.stored);
        warnings.clear();
        LoadSettings(app);
        EXPECT_FLOAT_EQ(app.cfg.rpm_ratio, c.taken);
        if (*c.said == 0) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
        // Every message starts with the section/key prefix; the reason is matched separately
        // through said.
        EXPECT_TRUE(warnings[0].startsWith("The setting main/ratio = ")) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(c.said)) << warnings[0].toStdString();
    }
}
