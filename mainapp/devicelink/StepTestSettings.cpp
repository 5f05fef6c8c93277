/*
 * Decides which lowest and highest step-test speeds are accepted: within the held speed range,
 * starting at 1 RPM, and in order.
 */
#include "StepTestSettings.h"

#include "mainapp/common/NumberText.h"
#include "mainapp/common/ParamHold.h"
#include "mainapp/common/SettingRangeText.h"

#include "chartcontrol/link/LinkTypes.h"


namespace kv::devicelink
{

kv::common::SettingRange StepSpeedRange()
{
    kv::common::SettingRange range = kv::common::HeldWholeRange(kv::chart::CTRL_PID_REF, kEngineSpeed);
    // The held range's own lower bound is replaced by 1 RPM.
    range.least = 1;
    return range;
}

QString StepSpeedsOrder(double lowest, double highest)
{
    // Equal speeds pass.
    if (lowest <= highest)
        return {};
    return QStringLiteral("the lowest speed %1 RPM lies above the highest, %2 RPM")
        .arg(kv::common::plainDouble(lowest), kv::common::plainDouble(highest));
}

QString StepSpeedRefusal(const StepTestSettings &s, bool lowest, const QString &text)
{
    const double typed = kv::common::readNumber(text);
    const kv::common::SettingRange range = StepSpeedRange();
    if (!kv::common::InRange(range, typed))
        return kv::common::NotInRange(text.trimmed(), range);
    // Made whole before the order check, so it is compared as it is kept; the other speed comes
    // from `s`.
    const double speed = kv::common::toInteger(typed); // kept as whole RPM
    return lowest ? StepSpeedsOrder(speed, s.step_max_rpm) : StepSpeedsOrder(s.step_min_rpm, speed);
}

} // namespace kv::devicelink
