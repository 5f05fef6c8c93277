// Dyno profiles (sections "dyno" & n), the prescaler rule and the storage of
// the load-cell calibration.
#pragma once

#include "SettingRange.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kv::common
{

class App;

struct DynoList {
    QStringList names; // profiles 1..n
    int selected = -1; // list position, -1 none
};

// The roller's diameter in mm, in the general settings and in each profile.
constexpr SettingRange kRollerDiameter{"a roller diameter in mm", 1, 10000};
// The teeth of the roller's wheel, as the configuration dialog takes them.
constexpr SettingRange kRollerTeeth{"a number of teeth", 1, 255, true};

DynoList LoadDynoList(App &app);
// Applies a profile (<= 0 becomes 1); `comboText` is the profile list's text.
// The settings section of dyno profile `profile` (from 1).
QString dynoSection(int profile);
void SelectDyno(App &app, int &profile, const QString &comboText);
// 1 for model 5 and up; else 1 up to 12 teeth, 4 below 50, 16 from 50 (teeth
// <= 0 become 1).
std::int32_t CalcPrescaler(const App &app, std::int16_t &teeth);
void SaveDynoLoadCell(App &app, int &profile);
void LoadLoadCellCal(App &app);
void SaveLoadCellCal(App &app);

} // namespace kv::common
