#include "DeviceParams.h"

#include "App.h"
#include "ImportedNumber.h"
#include "NumberText.h"
#include "ParamHold.h"
#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

namespace kv::common
{
namespace
{

const QString kSection = QStringLiteral("KVX_data");
constexpr float kNoValue = -999999.0f;

template <typename F> void forEachNamedKey(const kv::chart::KVView38 &chart, F f)
{
    for (std::int16_t key = 192; key <= 253; ++key) {
        const QString name = chart.GetConfigName(key);
        if (!name.isEmpty())
            f(key, name);
    }
}

// A parameter of a configuration file: a plain number its key holds (the
// load-cell scale keeps its sign), taken at its dialog box's decimals;
// anything else is refused and the program's copy stays.
void importParam(App &app, std::int16_t key, const QString &name)
{
    const float inForce = app.chart->ReadConfig(kv::chart::CFG_CURR_VALUE, key);
    const kv::chart::ParameterSpan span = kv::chart::HeldSpan(key);
    const double least = key == kv::chart::CTRL_LC_SCALE ? -span.most : span.least;
    const SettingRange range{"a value its controller parameter holds", least, span.most};
    const QString was = inForce > kNoValue ? plainSingle(inForce) : QStringLiteral("no value");
    const auto v = ImportedNumber(app.settings, kSection, name, range, was);
    if (!v)
        return;
    // The controller would keep its own value over any other, and the next
    // connect would take it back without a word.
    if (const auto forced = ModelForcedParam(app.cfg.device_model, key); forced && *v != *forced) {
        app.settings.refuse(
            kSection, name,
            QStringLiteral("is not what a controller of model %1 keeps (%2): %3 "
                           "stays.")
                .arg(QString::number(app.cfg.device_model), plainSingle(*forced), was));
        return;
    }
    app.chart->SetConfig(kv::chart::CFG_CURR_VALUE, key,
                         HeldParam(key, toSingle(*v), app.cfg.device_model, ParamBoxDecimals(key)));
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
        const float stored = readSingle(
            app.settings.GetSettingEx(kAppSettings, kSection, name, QStringLiteral("-999999")));
        // A copy written by another build is taken as its key holds it.
        if (stored > kNoValue)
            app.chart->SetConfig(kv::chart::CFG_CURR_VALUE, key,
                                 HeldParam(key, stored, app.cfg.device_model));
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
