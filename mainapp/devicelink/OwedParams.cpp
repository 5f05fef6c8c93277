// The values an import took for the controller that its parameter frame has
// not reported yet: kept in the settings store, so a restart between the
// import and the next connect still sends them.
#include "DeviceLink.h"

#include "mainapp/common/App.h"
#include "mainapp/common/ParamHold.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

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

std::int16_t DeviceLink::ControllerModel() const
{
    const kv::common::SettingsState &cfg = app_.cfg;
    return cfg.auto_model == 0 ? cfg.device_model : state.identity.announced_model;
}

std::int16_t DeviceLink::writtenModel() const
{
    const std::int16_t model = ControllerModel();
    return model > 0 ? model : app_.cfg.device_model;
}

bool DeviceLink::ControllerAnswers() const
{
    return ControllerModel() > 0 && state.link.port_open && state.link.link_state >= 3 &&
           !gate.lost();
}

void DeviceLink::OweImported(const std::set<std::int16_t> &keys,
                             const std::set<std::int16_t> &sent)
{
    LoadOwed();
    const std::int16_t model = ControllerModel();
    // Before the controller has said its model, every value is owed; a
    // model that does not store a key is not.
    const auto stored = [model](std::int16_t key) {
        return model == 0 || kv::common::ParamStoredOn(key, model);
    };
    for (const std::int16_t key : keys)
        if (ReadParam(key) > kNoValue && stored(key))
            state.params.owed.insert(key);
    keepOwed();
    if (model == 0)
        return;
    // A controller of a known model is sent them now: what its frame reports
    // stays owed until the frame holds it. Once it answers, what went out by
    // its own command and no frame reports is paid, and so is the rest.
    std::int16_t all = 0;
    ResendConfig(all, [&](std::int16_t key) {
        return keys.count(key) && !sent.count(key) && stored(key);
    });
    if (!ControllerAnswers())
        return;
    for (const std::int16_t key : sent)
        if (app_.chart->ReadConfig(kv::chart::CFG_TEMP_VALUE, key) <= kNoValue)
            state.params.owed.erase(key);
    keepOwed();
    PayUnreportedOwed();
}

bool DeviceLink::owedSettledBy(std::int16_t key, float reported) const
{
    const float program = controllerValue(key);
    if (program <= kNoValue)
        return true; // no value of the program's: nothing is owed
    return reported > kNoValue && sameCount(key, program, reported);
}

bool DeviceLink::sameCount(std::int16_t key, float program, float reported)
{
    return kv::chart::RawParameterValue(key, program) == kv::chart::RawParameterValue(key, reported);
}

void DeviceLink::settleReportedParams()
{
    const std::size_t owed = state.params.owed.size();
    std::erase_if(state.params.owed, [this](std::int16_t key) {
        return owedSettledBy(key, app_.chart->ReadConfig(kv::chart::CFG_TEMP_VALUE, key));
    });
    if (state.params.owed.size() != owed)
        keepOwed();
}

void DeviceLink::PayUnreportedOwed()
{
    const std::int16_t model = ControllerModel();
    if (model <= 0 || app_.chart == nullptr)
        return;
    kv::chart::KVView38 &chart = *app_.chart;
    QStringList notStored;
    bool setUp = false;
    const std::size_t owed = state.params.owed.size();
    std::erase_if(state.params.owed, [&](std::int16_t key) {
        if (chart.ReadConfig(kv::chart::CFG_TEMP_VALUE, key) > kNoValue)
            return false; // its report settles it
        switch (kv::common::HowParamKept(key, model)) {
        case kv::common::ParamKept::No:
            notStored << chart.GetConfigName(key);
            return true;
        case kv::common::ParamKept::BySetUp:
            setUp = true;
            return true;
        case kv::common::ParamKept::ByKey:
            break;
        }
        resendSteps.then([this, key, sender = gate.sender()] { resendParam(key, sender); });
        if (model <= 4)
            resendSteps.pause(kKeyPauseMs);
        return true;
    });
    if (state.params.owed.size() == owed)
        return;
    keepOwed();
    // The writes wait for the set-up's end.
    if (setUp)
        SendTeethSetUp(app_.cfg.roller_teeth, app_.cfg.prescaler);
    resendSteps.poll();
    if (notStored.isEmpty())
        return;
    const QString text = QStringLiteral("A controller of model %1 does not keep %2: the "
                                         "program's values stay its own.")
                             .arg(QString::number(model), notStored.join(QStringLiteral(", ")));
    logLine(text);
    app_.warning(text);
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
