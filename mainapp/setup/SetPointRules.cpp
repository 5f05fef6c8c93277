/*
 * Works out the set-up panel's numbers apart from its window: a ramp's rate and time, the step
 * test's clamped step, the stored form of a comment, a roller target speed, and the text of
 * parameters and boxes. RampTime calls LimitRampRate, so its time uses the limited magnitude.
 */
#include "SetPointRules.h"

#include "mainapp/common/NumberText.h"
#include "mainapp/common/ParamHold.h"
#include "mainapp/common/SettingRangeText.h"
#include "mainapp/devicelink/DeviceLinkState.h"
#include "mainapp/devicelink/StepTestSettings.h"

#include "chartcontrol/link/LinkTypes.h"

#include <algorithm>
#include <cmath>

namespace kv::setup
{

double RampRate(double start, double end, double seconds, int stopmode)
{
    // floor rounds toward minus infinity: 3000 to 2000 RPM in 3 s gives floor(-333.3) = -334,
    // before the mode sets the sign.
    const double rate = std::floor((end - start) / seconds);
    if (stopmode == 0 || stopmode == 1)
        return std::fabs(rate);
    if (stopmode == kReversedStop)
        return -std::fabs(rate);
    return rate;
}

double LimitRampRate(double rate)
{
    if (std::fabs(rate) >= 10)
        return rate;
    // A rate of 0 becomes 10, since it is not negative; -4 becomes -10.
    return rate < 0 ? -10 : 10;
}

double RampTime(double start, double end, double rate)
{
    // With the magnitude as divisor, the time keeps the sign of end - start and never divides by
    // zero.
    return (end - start) / std::fabs(LimitRampRate(rate));
}

double LimitStepRpm(double step)
{
    using kv::devicelink::kStepRpmLeast, kv::devicelink::kStepRpmMost;
    return step > kStepRpmMost ? kStepRpmMost : (step < kStepRpmLeast ? kStepRpmLeast : step);
}

QString CommentToStored(const QString &text)
{
    QString s = text;
    // "\r\n" goes before a lone "\n", so one Windows line break becomes a single "|".
    s.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    s.replace(QLatin1Char('\n'), QLatin1Char('|'));
    s.replace(QLatin1Char('#'), QStringLiteral("[]"));
    return s;
}

QString CommentFromStored(const QString &stored)
{
    QString s = stored;
    s.replace(QLatin1Char('|'), QLatin1Char('\n'));
    s.replace(QStringLiteral("[]"), QStringLiteral("#"));
    return s;
}

std::optional<double> TargetSpeed(float speedPerRpm, double engineRpm, float ratio)
{
    // A ratio of 0 is caught before the division.
    if (ratio == 0)
        return std::nullopt;
    return kv::common::roundHalfEvenTo(speedPerRpm * engineRpm / ratio, 0);
}

QString ParamText(float value)
{
    if (value <= kv::devicelink::kNoValue || std::isnan(value))
        return {};
    // floor rounds down, so -2.5 shows as -3.
    return kv::common::plainInt(static_cast<std::int64_t>(std::floor(value)));
}

std::optional<double> BoxNumber(const QString &text)
{
    // A box holding only spaces counts as empty.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return kv::common::readNumber(text);
}

} // namespace kv::setup
