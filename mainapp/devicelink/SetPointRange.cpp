/*
 * Gives the range that a controller parameter's field accepts, and the message that refuses text
 * outside it.
 */
#include "SetPointRange.h"

#include "StepTestSettings.h"

#include "mainapp/common/NumberText.h"
#include "mainapp/common/ParamHold.h"
#include "mainapp/common/SettingRangeText.h"

#include "chartcontrol/link/LinkTypes.h"

namespace kv::devicelink
{

kv::common::SettingRange SetPointRange(int key, double offset)
{
    // The ramp-rate key is described as a ramp rate; every other key is described as an engine
    // speed.
    return kv::common::HeldWholeRange(
        key, key == kv::chart::CTRL_RAMP_RATE ? "a ramp rate in RPM/s" : kEngineSpeed, offset);
}

QString SetPointRefusal(int key, const QString &text, double offset)
{
    const kv::common::SettingRange range = SetPointRange(key, offset);
    // The text must start with a number that lies in the range; otherwise the trimmed text is
    // quoted in the refusal.
    if (kv::common::beginsWithNumber(text) &&
        kv::common::InRange(range, kv::common::readNumber(text)))
        return {};
    return kv::common::NotInRange(text.trimmed(), range);
}

} // namespace kv::devicelink
