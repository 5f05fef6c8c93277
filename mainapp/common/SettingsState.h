// The settings-backed values of the main program, by their program names.
// Integers are the stored types: int16 (Integer) and int32 (Long).
#pragma once

#include "RatioRange.h"

#include <QString>

#include <array>
#include <cstdint>

namespace kv::common
{

using i16 = std::int16_t;
using i32 = std::int32_t;

// The load-cell calibration of a store that holds none: zero in raw counts,
// scale in N·m per count × 65536.
inline constexpr float kLcellZeroDefault = 32000;
inline constexpr float kLcellScaleDefault = 5000;

// The test type mode of the step test.
inline constexpr i32 kStepTestMode = 6;

// The lowest controller model that runs test type `mode` (0 Inertial,
// 1 Steady, 2 Ramp, 3 Road, 4 Brake, 5 Sequencer, 6 Step Test).
inline constexpr i32 TestTypeModel(i32 mode)
{
    return mode <= 0 ? 0 : mode == 1 ? 2 : 4;
}

struct SettingsState {
    // main
    QString dyno_name;
    QString test_folder;
    i16 firmware_ver = 0;
    QString test_name = QStringLiteral("TEST_001");
    float temperature = 25, pressure = 1000, humidity = 60;
    i16 engine_cc = -1;
    float engine_inertia = 0;
    float roller_inertia = 4.6f;
    i16 roller_teeth = 110;
    float roller_diameter = 325;
    i32 prescaler = 16;
    i16 auto_model = 1, device_model = 1;
    float rpm_ratio = 0;
    i16 simulate_rpm = 0, autosave = 1, clear_comment = 0, enable_road_simulation = 0;
    i16 arrange = 1, keep_gauges = 0, max_tests = 15, max_speed = 300;
    i32 max_roller = 6000, max_engine_rpm = 14000;
    i16 vehicle_dyno = 1, hp_engine = 1, torque_mode = 1;
    i32 max_test_samples = 5000;
    i16 max_channels = 5;
    i32 rpm_for_ratio = 6000;
    i16 losses_method = 0, latest_folder = 1, overwrite_no_ask = 0;
    i16 show_seq_status = 1, secondary_test = 0, disable_load_cell = 0;
    i16 show_internal_channels = 0, frame_checksum = 0, disable_feedback = 1, enable_inverted = 0;
    float des_default = 1.01f;
    QString test_comment;
    i16 unit_hp = 0;
    // record
    i16 rec_interpolation = 1, recalculate_ratio = 1, record_weather = 1, post_count = 10;
    // filter
    i16 thermo_filter = 15, analog_filter = 0;
    // PID
    i16 pid_brake_key = 1, invert_pgup = 0, pid_rpm_step = 100;
    // print
    i16 print_colores = 1, print_logo = 1, print_dyno_details = 1, print_landscape = 0;
    i16 dark_print = 1, print_data_page = 1, print_rpm_step = 1;
    std::array<QString, 6> print_col_key{}; // entries 4 and 5 are used
    std::array<i16, 45> print_columns{};    // per test-grid column: printed
    // COMMS
    i16 main_comm = 1, disable_connection_window = 0;
    // modes
    i32 auto_rpm_start = 6000, auto_rpm_stop = 9000, auto_rpm_threshold = 100;
    i16 auto_rpm_counter = 3, automode = 1;
    i32 stopmode = 0;
    i16 close_throttle = 1, brake_end_of_test = 0, decel_rate = 0;
    float ramp_time = 10;
    i32 test_type_mode = 0;
    i16 steady_inertia_rpm = 6000, steady_inertia_on = 0;
    // menu
    i16 weather_correction = 1;
    QString correction_norm = QStringLiteral("ISO 1585");
    float fixed_factor = 1;
    i16 add_engine_inertia = 1, automatic_start = 0, automatic_stop = 0, warmup = 1;
    i16 popup_message = 1, useclamp = 1;
    QString language, ui_font;
    i16 unit_temp = 0, unit_pressure = 0, unit_speed = 0;
    QString enabled_channels = QStringLiteral("0");
    // load cell
    float lcell_zero = kLcellZeroDefault, lcell_scale = kLcellScaleDefault;
    // device, not stored: controller clock and samples per second
    double device_clock = 0;
    double sample_rate = 50;
};

// Row indexes of the channel table that these services read (filled by the
// channel table loader, which leaves kNoRow for a code the table lacks).
struct ChannelRows {
    static constexpr i16 kNoRow = -1;
    i16 ch_idx_roller = 0, ch_idx_engine = 0, ch_idx_power = 0, ch_idx_torque = 0;
    i16 ch_idx_termo1 = 0, ch_idx_lcell = 0, ch_idx_ana1 = 0;
    void clearRowIndexes()
    {
        for (i16 *index : {&ch_idx_roller, &ch_idx_engine, &ch_idx_power, &ch_idx_torque,
                           &ch_idx_termo1, &ch_idx_lcell, &ch_idx_ana1})
            *index = kNoRow;
    }
    i16 ch_count = 0;
    std::array<i16, 256> ch_view{}; // by channel code
};

// The main window's controls that the settings load and save set or read,
// kept here so the rules run without the window; the window mirrors them.
struct MainWindowState {
    static constexpr int kGridColumns = 44;
    bool cargando = false;
    bool label_button_pressed = false;  // toolbar button "label"
    bool fraRelay_visible = false;      // "Relays Control"
    bool mnReconnect_checked = false;   // "Reconnect"
    bool mnDataSources_visible = false; // "Other External Data Sources"
    bool mnCom0_created = false, mnCom0_visible = false;
    bool mnLosses_checked = false;       // "Calculate Power Curve With Losses"
    bool mnHideNegative_checked = false; // "Hide Negative Part"
    int optX_selected = 0;               // tab 1..3, 0 none
    QString optX_tab2_caption;
    std::array<int, kGridColumns> grd_colwidth{}; // twips
};

} // namespace kv::common
