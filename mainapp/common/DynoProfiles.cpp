/*
 * Reads and writes dyno profiles in the application settings. The main section holds the profile
 * count and the selected number, and each numbered section holds one profile's name, roller data,
 * load-cell calibration, kind, model and torque mode. LoadDynoList builds the list a profile
 * chooser shows. SelectDyno records the chosen profile and copies its values into app.cfg, ending
 * with the prescaler, which needs the model it has just set. The load-cell calibration is kept
 * both in its own cell section and in the selected profile's section, and SaveLoadCellCal writes
 * both.
 */
#include "DynoProfiles.h"

#include "App.h"
#include "NumberText.h"
#include "SettingsIo.h"

namespace kv::common
{
namespace
{

const QString kMain = QStringLiteral("main");
const QString kCell = QStringLiteral("cell");

// Profile numbers count from 1, and a missing entry reads as profile 1.
int selectedProfile(App &app)
{
    return readInteger(
        app.store.read(kAppSettings, kMain, QStringLiteral("sel_dyno"), QStringLiteral("1")));
}

} // namespace

// A section name is "dyno" plus the decimal number, so profile 3 is "dyno3"; the number's range is
// not checked here.
QString dynoSection(int profile)
{
    return QStringLiteral("dyno") + QString::number(profile);
}

DynoList LoadDynoList(App &app)
{
    // The count defaults to 1, so a store without the key still lists one profile.
    const int n = readInteger(
        app.store.read(kAppSettings, kMain, QStringLiteral("number_dynos"), QStringLiteral("1")));
    const int sel = selectedProfile(app);
    DynoList list;
    for (int i = 1; i <= n; ++i)
        list.names << app.store.read(kAppSettings, dynoSection(i), QStringLiteral("name"));
    // The stored selection counts from 1 and the list position from 0: with 3 profiles and
    // sel_dyno 2 the position is 1, while a selection of 0 or above 3 gives -1.
    list.selected = (sel > n || sel < 1) ? -1 : sel - 1;
    return list;
}

void SelectDyno(App &app, int &profile, const QString &comboText)
{
    // The profile is corrected in place, so the caller sees the number actually used.
    if (profile <= 0)
        profile = 1;
    SettingsState &c = app.cfg;
    app.store.write(kAppSettings, kMain, QStringLiteral("sel_dyno"), plainInt(profile));
    c.dyno_name = comboText;
    const QString section = dynoSection(profile);
    const auto get = [&](const char *key, const QString &def) {
        return app.settings.GetSettingEx(kAppSettings, section, QString::fromLatin1(key), def);
    };
    // The current inertia and teeth are passed as defaults, so a profile without these keys keeps
    // the values already in cfg.
    c.roller_inertia = readSingle(get("inertia", paddedSingle(c.roller_inertia)));
    c.roller_teeth = readInteger(get("teeth", paddedInt(c.roller_teeth)));
    SettingsIo io(app);
    // The diameter is read against kRollerDiameter (1 to 10000), with the current diameter given
    // as its default.
    io.loadRanged(section, QStringLiteral("diameter"), c.roller_diameter, kRollerDiameter,
                  c.roller_diameter);
    c.lcell_zero = readSingle(get("load_cell_zero", plainSingle(kLcellZeroDefault)));
    c.lcell_scale = readSingle(get("load_cell_scale", plainSingle(kLcellScaleDefault)));
    // A profile that never stored its kind is a vehicle dyno, as the
    // configuration dialog shows it and the settings default it.
    c.vehicle_dyno = readInteger(get("vehicle_dyno", QStringLiteral("1")));
    // On Auto the model the controller announced stays.
    const std::int16_t announced =
        c.auto_model != 0 && app.hooks.ControllerModel ? app.hooks.ControllerModel() : 0;
    // A model above 0 announced by the controller wins over the profile's "kvx" key; without Auto,
    // without the hook, or with nothing announced, the profile's value is used.
    c.device_model = announced > 0 ? announced : readInteger(get("kvx", QStringLiteral("1")));
    c.torque_mode = readInteger(get("torque_mode", QStringLiteral("1")));
    // The prescaler depends on the model, so it is worked out once the
    // profile's model is known.
    c.prescaler = CalcPrescaler(app, c.roller_teeth);
}

// Model 5 and up always get 1. Below that the divider grows with the teeth: 12 teeth give 1, 30
// give 4 and 60 give 16. The teeth are written back when 0 or negative, so the caller's value
// becomes 1.
std::int32_t CalcPrescaler(const App &app, std::int16_t &teeth)
{
    if (app.cfg.device_model >= 5)
        return 1;
    if (teeth <= 0)
        teeth = 1;
    if (teeth <= 12)
        return 1;
    return teeth < 50 ? 4 : 16;
}

// Writes only the scale and zero into the profile's section and leaves the cell section untouched.
void SaveDynoLoadCell(App &app, int &profile)
{
    if (profile <= 0)
        profile = 1;
    const QString section = dynoSection(profile);
    app.settings.SaveSettingEx(kAppSettings, section, QStringLiteral("load_cell_scale"),
                               plainSingle(app.cfg.lcell_scale));
    app.settings.SaveSettingEx(kAppSettings, section, QStringLiteral("load_cell_zero"),
                               plainSingle(app.cfg.lcell_zero));
}

void LoadLoadCellCal(App &app)
{
    SettingsState &c = app.cfg;
    SettingsIo io(app);
    // This reads from the cell section, whereas SelectDyno reads the same two values from the
    // profile's section.
    io.load(kCell, QStringLiteral("zero"), plainSingle(kLcellZeroDefault), c.lcell_zero);
    io.load(kCell, QStringLiteral("scale"), plainSingle(kLcellScaleDefault), c.lcell_scale);
}

void SaveLoadCellCal(App &app)
{
    // The cell section gets the padded number format, while the profile copy gets the plain one.
    app.settings.SaveSettingEx(kAppSettings, kCell, QStringLiteral("zero"),
                               paddedSingle(app.cfg.lcell_zero));
    app.settings.SaveSettingEx(kAppSettings, kCell, QStringLiteral("scale"),
                               paddedSingle(app.cfg.lcell_scale));
    // The copy goes to the profile stored as selected, not to one passed in; a stored selection of
    // 0 or less is written to profile 1.
    int sel = selectedProfile(app);
    SaveDynoLoadCell(app, sel);
}

} // namespace kv::common
