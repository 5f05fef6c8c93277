#include "DeviceParams.h"

#include "App.h"
#include "ImportedNumber.h"
#include "NumberText.h"
#include "ParamHold.h"
#include "SettingsLoadSave.h"
#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <optional>

namespace kv::common
{
namespace
{

const QString kSection = QStringLiteral("KVX_data");
constexpr float kNoValue = -999999.0f;
constexpr std::int16_t kSingleTeethModel = 5;

template <typename F> void forEachNamedKey(const kv::chart::KVView38 &chart, F f)
{
    for (std::int16_t key = 192; key <= 253; ++key) {
        const QString name = chart.GetConfigName(key);
        if (!name.isEmpty())
            f(key, name);
    }
}

// What a controller of `model` ends up holding for `key` whatever the file
// says: what the model keeps, and on model 5 the second teeth count, which
// the teeth set-up sends as 0.
std::optional<float> forcedValue(std::int16_t model, std::int16_t key)
{
    if (model == kSingleTeethModel && key == kv::chart::CTRL_TEETH2)
        return 0.0f;
    return ModelForcedParam(model, key);
}

// A parameter of a configuration file: a plain number its dialog box takes,
// taken at that box's decimals; anything else is refused and the program's
// copy stays. A key the controller does not store (a throttle, the mode,
// the relays) is the bench's state, never a setting: its line is named as
// one the program does not take.
void importParam(App &app, std::int16_t key, const QString &name)
{
    if (kv::chart::ConfigKeyTable(key).level <= 0) {
        app.settings.keep(kSection, name);
        return;
    }
    // A file's ratio 0 selects the clamp: the controller's ratio stays
    // until a measurement gives one, whatever the file's copy holds.
    if (key == kv::chart::CTRL_RATIO && FileRatioSelectsClamp(app)) {
        app.settings.fileHolds(kSection, name);
        return;
    }
    const float inForce = app.chart->ReadConfig(kv::chart::CFG_CURR_VALUE, key);
    const QString was = inForce > kNoValue ? plainSingle(inForce) : QStringLiteral("no value");
    const auto v = ImportedNumber(app.settings, kSection, name, ParamBoxRange(key), was);
    if (!v)
        return;
    // The controller would keep its own value over any other, and the next
    // connect would take it back without a word.
    if (const auto forced = forcedValue(app.cfg.device_model, key); forced && *v != *forced) {
        app.settings.refuse(
            kSection, name,
            QStringLiteral("is not what a controller of model %1 keeps (%2): %3 "
                           "stays.")
                .arg(QString::number(app.cfg.device_model), plainSingle(*forced), was));
        return;
    }
    const float held = HeldParam(key, toSingle(*v), app.cfg.device_model, ParamBoxDecimals(key));
    // A controller that does not store the key cannot be sent it: the value
    // in force stays. The same value changes nothing.
    const std::int16_t model = app.hooks.ControllerModel ? app.hooks.ControllerModel() : 0;
    if (model > 0 && !ParamStoredOn(key, model) && held != inForce) {
        app.settings.refuse(kSection, name,
                            QStringLiteral("is not kept by a controller of model %1: %2 stays.")
                                .arg(QString::number(model), was));
        return;
    }
    app.chart->SetConfig(kv::chart::CFG_CURR_VALUE, key, held);
}

} // namespace

void LoadDeviceParams(App &app)
{
    if (!app.chart)
        return;
    forEachNamedKey(*app.chart, [&](std::int16_t key, const QString &name) {
        if (app.settings.importing()) {
            importParam(app, key, name);
            return;
        }
        // A copy written by another build is taken as its key holds it; a
        // key the store lacks has no value, and the controller's is taken
        // at the connect.
        const float stored = readSingle(
            app.settings.GetSettingEx(kAppSettings, kSection, name, QStringLiteral("-999999")));
        app.chart->SetConfig(kv::chart::CFG_CURR_VALUE, key,
                             stored > kNoValue ? HeldParam(key, stored, app.cfg.device_model)
                                               : kNoValue);
    });
}

void SaveDeviceParams(App &app)
{
    if (!app.chart)
        return;
    forEachNamedKey(*app.chart, [&](std::int16_t key, const QString &name) {
        const float value = app.chart->ReadConfig(kv::chart::CFG_CURR_VALUE, key);
        if (value > kNoValue)
            app.settings.SaveSettingEx(kAppSettings, kSection, name, paddedSingle(value));
    });
}

} // namespace kv::common
