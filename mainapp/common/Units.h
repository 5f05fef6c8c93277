// Unit labels and factors, the roller rpm constant and the small numeric
// helpers that go with units.
#pragma once

#include <QString>

#include <cstdint>

namespace kv::common
{

class App;

struct UnitsState {
    QString speed_label = QStringLiteral("RPM");
    QString pressure_label = QStringLiteral("mbar");
    double pressure_factor = 1;
    QString temp_label = QStringLiteral("\u00BAC");
    float temp_factor = 1, temp_offset = 0;
    QString power_label = QStringLiteral("CV");
    float power_factor = 736;
    QString torque_label = QStringLiteral("KG*M");
    float torque_factor = 9.8f;
    float rpm_constant = 0;
};

// Recomputes every label and factor, the live channel factors, the X tab
// caption and axis name, then the rpm constant.
void UpdateUnits(App &app);
// The live channel factors that the settings decide: power and torque by the
// units and the torque mode, the load cell by its calibration. A new test
// takes them from the live channels.
void SetChannelFactors(App &app);
// The ratio in force changes: the torque at the engine follows at once.
void SetRpmRatio(App &app, float ratio);
void UpdateRpmConstant(App &app);

// Speed per roller rpm (km/h, or mph with miles selected).
float SpeedPerRpm(const App &app, float diameter);
// The unit of that speed: "KMH" or "MPH".
QString SpeedUnit(const App &app);
float RollerSpeedFactor(const App &app, int speedMode, float diameter);
// Name of the speed the chart's X axis shows in speed mode `speedMode`: the
// roller's rpm for 0, else the road speed unit.
QString RollerSpeedName(const App &app, int speedMode);
// X value of a sample of the selected test, by the chart's X mode.
float SampleXValue(App &app, std::int32_t sample);
float AddIfEnabled(float base, float extra, int enabled);
float RoundToStep(double value, float step);
// Weather values in the chosen units, one decimal, and typed values back
// to degrees C and mbar.
QString FormatTemperature(const App &app, float celsius);
float TemperatureFromDisplay(const App &app, double value);
QString FormatPressure(const App &app, float mbar);
float PressureFromDisplay(const App &app, double value);
float ScaleStep(double fullScale);
QString FilterInfo(int filter, int lowPassX2);

} // namespace kv::common
