#include "DeviceParams.h"

#include "App.h"
#include "ChartProperties.h"
#include "NumberText.h"

namespace kv::common
{
namespace
{

const QString kSection = QStringLiteral("KVX_data");
constexpr float kNoValue = -999999.0f;

template <typename F> void forEachNamedKey(ChartProperties &chart, F f)
{
    for (int key = 192; key <= 253; ++key) {
        const QString name = chart.call(QStringLiteral("GetConfigName"), {key}).toString();
        if (!name.isEmpty())
            f(key, name);
    }
}

} // namespace

void LoadDeviceParams(App &app)
{
    if (!app.chart)
        return;
    forEachNamedKey(*app.chart, [&](int key, const QString &name) {
        const float value = readSingle(
            app.settings.GetSettingEx(kAppSettings, kSection, name, QStringLiteral("-999999")));
        if (value > kNoValue)
            app.chart->call(QStringLiteral("SetConfig"), {int(CFG_CURR_VALUE), key, value});
    });
}

void SaveDeviceParams(App &app)
{
    if (!app.chart)
        return;
    forEachNamedKey(*app.chart, [&](int key, const QString &name) {
        const float value =
            app.chart->call(QStringLiteral("ReadConfig"), {int(CFG_CURR_VALUE), key}).toFloat();
        if (value > kNoValue)
            app.settings.SaveSettingEx(kAppSettings, kSection, name, paddedSingle(value));
    });
}

} // namespace kv::common
