// The values an import took for the controller that its parameter frame has
// not reported yet: kept in the settings store, so a restart between the
// import and the next connect still sends them.
#include "DeviceLink.h"

#include "mainapp/common/App.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"

#include <cmath>
#include <utility>

namespace kv::devicelink
{
namespace
{

const QString kSection = QStringLiteral("KVX_data");
const QString kOwedKey = QStringLiteral("owed");

} // namespace

void DeviceLink::OweParam(std::int16_t key)
{
    LoadOwed();
    if (state.params.owed.insert(key).second)
        keepOwed();
}

void DeviceLink::settleReportedParams()
{
    using namespace kv::chart;
    const std::size_t owed = state.params.owed.size();
    std::erase_if(state.params.owed, [this](std::int16_t key) {
        const float reported = app_.chart->ReadConfig(CFG_TEMP_VALUE, key);
        const float program = controllerValue(key);
        const float tolerance = 2 * app_.chart->ReadConfig(CFG_GET_ACCURACY, key);
        return reported > kNoValue && program > kNoValue &&
               std::fabs(program - reported) <= tolerance;
    });
    if (state.params.owed.size() != owed)
        keepOwed();
}

void DeviceLink::keepOwed()
{
    QStringList keys;
    for (const std::int16_t key : state.params.owed)
        keys << QString::number(key);
    if (keys.isEmpty())
        app_.store.remove(kv::common::kAppSettings, kSection, kOwedKey);
    else
        app_.store.write(kv::common::kAppSettings, kSection, kOwedKey, keys.join(u' '));
}

void DeviceLink::LoadOwed()
{
    if (std::exchange(owedLoaded_, true))
        return;
    const QString keys = app_.store.read(kv::common::kAppSettings, kSection, kOwedKey);
    for (const QString &text : keys.split(u' ', Qt::SkipEmptyParts)) {
        bool number = false;
        const int key = text.toInt(&number);
        if (number && key >= kv::chart::CTRL_MIN_KEY && key <= kv::chart::CTRL_MAX_KEY)
            state.params.owed.insert(static_cast<std::int16_t>(key));
    }
}

} // namespace kv::devicelink
