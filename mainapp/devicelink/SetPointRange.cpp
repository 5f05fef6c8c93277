#include "SetPointRange.h"

#include "mainapp/common/NumberText.h"
#include "mainapp/common/SettingRangeText.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <algorithm>
#include <cmath>

namespace kv::devicelink
{

kv::common::SettingRange SetPointRange(int key, double offset)
{
    const kv::chart::ParameterSpan span = kv::chart::HeldSpan(key);
    // An engine speed is never below 0, whatever the offset.
    return {key == kv::chart::CTRL_RAMP_RATE ? "a ramp rate in RPM/s" : "an engine speed in RPM",
            std::max(std::ceil(span.least - offset), std::min(span.least, 0.0)),
            std::floor(span.most - offset)};
}

QString SetPointRefusal(int key, const QString &text, double offset)
{
    const kv::common::SettingRange range = SetPointRange(key, offset);
    if (kv::common::beginsWithNumber(text) &&
        kv::common::InRange(range, kv::common::readNumber(text)))
        return {};
    return kv::common::NotInRange(text.trimmed(), range);
}

} // namespace kv::devicelink
