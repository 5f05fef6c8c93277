#include "DeviceParams.h"

#include "App.h"
#include "NumberText.h"
#include "ParamHold.h"
#include "chartcontrol/KVView38.h"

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

} // namespace

void LoadDeviceParams(App &app)
{
    if (!app.chart)
        return;
    forEachNamedKey(*app.chart, [&](std::int16_t key, const QString &name) {
        // A configuration file without the parameter leaves the program's copy.
        if (app.settings.importing() && !app.settings.fileHolds(kSection, name))
            return;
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
