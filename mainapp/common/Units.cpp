/*
 * Derives unit labels and conversion factors from the settings into app.units, pushes the power,
 * torque and load-cell factors into the live chart channels, names the X axis and computes the rpm
 * constant. It also holds conversion helpers for temperature, pressure, speed, rounding, scale
 * steps and filter text.
 */
#include "Units.h"

#include "App.h"
#include "MainHelpers.h"
#include "NumberText.h"
#include "TestTime.h"
#include "chartcontrol/KVView38.h"

#include <cmath>

namespace kv::common
{
namespace
{

void setLabelsAndFactors(App &app)
{
    const SettingsState &c = app.cfg;
    UnitsState &u = app.units;
    // vehicle_dyno serves as the speed mode: 0 gives "RPM", any other value the road speed unit.
    u.speed_label = RollerSpeedName(app, c.vehicle_dyno);
    u.pressure_label = c.unit_pressure ? QStringLiteral("inHg") : QStringLiteral("mbar");
    u.pressure_factor = c.unit_pressure ? 1.0 / 33.8638 : 1.0;
    u.temp_label = c.unit_temp ? QStringLiteral("\u00BAF") : QStringLiteral("\u00BAC");
    u.temp_factor = c.unit_temp ? 1.8f : 1.0f;
    // Example: with Fahrenheit selected, 20 °C shows as 20 * 1.8 + 32 = 68.
    u.temp_offset = c.unit_temp ? 32.0f : 0.0f;

    // Torque mode 2 changes only unit 2's label and factor ("LB" instead of "FT*LB"); for the
    // other units it only keeps "*M" off the label.
    const bool thrust = c.torque_mode == 2;
    switch (c.unit_hp) {
    case -1:
    case 0:
        u.power_label = QStringLiteral("CV"), u.power_factor = 736;
        u.torque_label = QStringLiteral("KG"), u.torque_factor = 9.8f;
        break;
    case 1:
        u.power_label = QStringLiteral("KW"), u.power_factor = 1000;
        u.torque_label = QStringLiteral("N"), u.torque_factor = 1;
        break;
    case 2:
        u.power_label = QStringLiteral("HP"), u.power_factor = 745;
        u.torque_label = thrust ? QStringLiteral("LB") : QStringLiteral("FT*LB");
        u.torque_factor = thrust ? 4.44528f : 1.3545715f;
        break;
    case 3:
        u.power_label = QStringLiteral("HP"), u.power_factor = 745;
        u.torque_label = QStringLiteral("N"), u.torque_factor = 1;
        break;
    default:
        return; // labels and factors stay as they were
    }
    // This gives "KG*M" and "N*M"; unit 2 and thrust mode keep the label as set. An unknown unit
    // has already returned, so its label gets no suffix.
    if (!thrust && c.unit_hp != 2)
        u.torque_label += QStringLiteral("*M");
}

void setPowerTorqueFactors(App &app)
{
    const SettingsState &c = app.cfg;
    const UnitsState &u = app.units;
    // A row the table lacks is skipped: row 0 is another channel's.
    if (app.channels.ch_idx_power >= 0)
        app.chart->setGch(app.channels.ch_idx_power, kv::chart::chfactor, 1.0f / u.power_factor);
    if (app.channels.ch_idx_torque < 0)
        return;
    // The channel factor is the reciprocal of the unit factor, then divided by the mode's term.
    // Example: factor 1, mode 2, roller diameter 500: 1 / (500 / 2000) = 4. Mode 1 divides only by
    // a ratio above 0.05, so a zero ratio cannot cause a division by zero.
    float torque = 1.0f / u.torque_factor;
    switch (c.torque_mode) {
    case 0:
        break;
    case 1:
        if (c.rpm_ratio > 0.05f)
            torque /= c.rpm_ratio;
        break;
    case 2:
        torque /= c.roller_diameter / 2000.0f;
        break;
    // An unknown mode leaves the torque factor unchanged, while the power factor has already been
    // set.
    default:
        return;
    }
    app.chart->setGch(app.channels.ch_idx_torque, kv::chart::chfactor, torque);
}

void setXAxis(App &app)
{
    const SettingsState &c = app.cfg;
    MainWindowState &w = app.frmMain;
    w.optX_tab2_caption =
        app.lang_text(17) + (c.vehicle_dyno ? app.units.speed_label : app.lang_text(151));
    if (!app.chart)
        return;
    QString name;
    // Any selection other than 1 to 3 leaves the axis name unchanged.
    if (w.optX_selected == 1)
        name = QStringLiteral("s"); // the unit, as the other axes name theirs
    else if (w.optX_selected == 2)
        name = c.vehicle_dyno ? app.units.speed_label : QStringLiteral("RPM");
    else if (w.optX_selected == 3)
        name = QStringLiteral("RPM");
    else
        return;
    app.chart->setXname(name);
}

} // namespace

void UpdateUnits(App &app)
{
    setLabelsAndFactors(app);
    // This order is required: SetChannelFactors divides by the factors just set, and setXAxis
    // reads the new speed_label.
    SetChannelFactors(app);
    setXAxis(app);
    UpdateRpmConstant(app);
}

void SetChannelFactors(App &app)
{
    if (!app.chart)
        return;
    setPowerTorqueFactors(app);
    SetLoadCellScale(app);
}

void SetRpmRatio(App &app, float ratio)
{
    app.cfg.rpm_ratio = ratio;
    SetChannelFactors(app);
}

void UpdateRpmConstant(App &app)
{
    SettingsState &c = app.cfg;
    // A zero clock is replaced so that the rpm constant never comes out 0.
    if (c.device_clock == 0)
        c.device_clock = 921600;
    if (c.device_model >= 4 && app.hooks.ReadParam) {
        // Values at or below -999999 count as no reading; a reading is capped at 255.
        const float teeth = app.hooks.ReadParam(206);
        if (teeth > -999999)
            c.roller_teeth = toInteger(std::min(teeth, 255.0f));
    }
    if (c.roller_teeth < 1)
        c.roller_teeth = 1;
    if (c.prescaler > 16)
        c.prescaler = 16;
    // Example: clock 921600 gives 921600 * 60 = 55296000. The clamped teeth and prescaler are
    // stored in the settings and not used here.
    app.units.rpm_constant = toSingle(std::trunc(c.device_clock * 60.0));
}

float SpeedPerRpm(const App &app, float diameter)
{
    // Diameter in mm / 1000 * pi is metres per turn, and / 60 * 3.6 turns that into km/h per rpm.
    // Example: 500 mm gives about 0.0942, or about 0.0586 after / 1.609 for miles.
    float s = static_cast<float>(diameter / 1000.0 * 3.1415926535 / 60.0 * 3.6);
    if (app.cfg.unit_speed)
        s = static_cast<float>(s / 1.609);
    return s;
}

QString SpeedUnit(const App &app)
{
    return app.cfg.unit_speed ? QStringLiteral("MPH") : QStringLiteral("KMH");
}

float RollerSpeedFactor(const App &app, int speedMode, float diameter)
{
    return speedMode ? SpeedPerRpm(app, diameter) : 1.0f;
}

QString RollerSpeedName(const App &app, int speedMode)
{
    return speedMode ? SpeedUnit(app) : QStringLiteral("RPM");
}

float SampleXValue(App &app, std::int32_t sample)
{
    if (!app.chart)
        return 0;
    kv::chart::KVView38 &chart = *app.chart;
    const int mode = chart.mode();
    // Mode 0 is time. Modes 1 and 2 read the roller channel scaled by Xratio, and any other mode,
    // or a missing roller channel, gives 0.
    if (mode == 0)
        return static_cast<float>(TestSeconds(app, sample));
    if (mode != 1 && mode != 2)
        return 0;
    const int roller = app.channels.ch_idx_roller;
    if (roller < 0)
        return 0;
    const double x = double(chart.DataMatrix(sample, roller)) * chart.Xratio();
    // Mode 1 rounds to one decimal, and mode 2 to the channel's own decimals, with a negative
    // value treated as 0.
    const int decimals = mode == 1 ? 1 : std::max(0, chart.Info(roller, kv::chart::chdecs).toInt());
    return static_cast<float>(roundHalfEvenTo(x, decimals));
}

float AddIfEnabled(float base, float extra, int enabled)
{
    return enabled ? base + extra : base;
}

float RoundToStep(double value, float step)
{
    // No step, no rounding (a division by 0 would give NaN).
    if (step == 0.0f)
        return static_cast<float>(value);
    // Example: 7.3 with step 0.5 gives floor(14.6 + 0.5) = 15, so 7.5. A half rounds up: 7.25
    // gives 7.5, and -7.25 gives -7.
    return static_cast<float>(step * std::floor(value / step + 0.5));
}

QString FormatTemperature(const App &app, float celsius)
{
    return FormatNum(celsius * app.units.temp_factor + app.units.temp_offset, 1);
}

float TemperatureFromDisplay(const App &app, double value)
{
    // A zero factor is treated as 1, so the conversion never divides by zero.
    const float factor = app.units.temp_factor != 0 ? app.units.temp_factor : 1.0f;
    return static_cast<float>((value - app.units.temp_offset) / factor);
}

float PressureFromDisplay(const App &app, double value)
{
    const float factor = app.units.pressure_factor != 0 ? app.units.pressure_factor : 1.0f;
    return static_cast<float>(value / factor);
}

QString FormatPressure(const App &app, float mbar)
{
    return FormatNum(mbar * app.units.pressure_factor, 1);
}

float ScaleStep(double fullScale)
{
    static constexpr struct {
        double bound;
        float step;
    } kSteps[] = {{1, 0.2f},   {10, 1},       {20, 2},       {50, 5},      {100, 10},
                  {150, 15},   {220, 20},     {500, 50},     {1200, 100},  {2000, 250},
                  {5000, 500}, {10000, 1000}, {15000, 2000}, {40000, 3000}};
    // The first bound not below fullScale wins: 180 gives 20 (bound 220), and anything above 40000
    // gives 5000.
    for (const auto &row : kSteps)
        if (fullScale <= row.bound)
            return row.step;
    return 5000;
}

QString FilterInfo(int filter, int lowPassX2)
{
    if (filter == 0)
        return QStringLiteral("N/A");
    // Example: filter 4 with lowPassX2 0 gives fc = 6.283 / 2, about 3.14 Hz, and a minimum time
    // of 5 / 3.14, about 1.59 s. lowPassX2 halves fc and so doubles the time.
    const double fc = (6.283 / std::sqrt(static_cast<double>(filter))) / (lowPassX2 ? 2 : 1);
    return QStringLiteral("Min Test Time: ") + FormatNum(5 / fc, 2) +
           QStringLiteral(" sec (99%) \r\nCut Freq: ") + FormatNum(fc, 2) + QStringLiteral(" Hz");
}

} // namespace kv::common
