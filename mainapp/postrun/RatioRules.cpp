/*
 * Text and number rules for the ratio tools, kept apart from the windows. Each function reads or
 * formats numbers through the common NumberText helpers, and a ratio that is not a finite number
 * becomes the "***" marker.
 */
#include "RatioRules.h"

#include "mainapp/common/NumberText.h"

#include "chartcontrol/model/RatioFloor.h"

#include <cmath>

namespace kv::postrun
{

namespace
{
const QString kNoRatio = QStringLiteral("***");

QString ratioOrStars(double r)
{
    return std::isfinite(r) ? kv::common::FormatNum(r, 3) : kNoRatio;
}
} // namespace

QString RatioText(std::int32_t engineRpm, float rollerRpm)
{
    // Written as a negated comparison, so a NaN roller speed also gives "***". For example, 3000
    // engine rpm over 1500 roller rpm gives 2, shown with 3 decimals.
    if (!(rollerRpm > kv::chart::kRatioFloorRpm))
        return kNoRatio;
    return ratioOrStars(double(engineRpm) / double(rollerRpm));
}

QString GearRatioText(float rollerDiameterMm, const QString &turns, const QString &wheelLength)
{
    const double length = kv::common::readNumber(wheelLength);
    // Only a zero length is refused here; any other non-finite result is caught by ratioOrStars.
    if (length == 0)
        return kNoRatio;
    return ratioOrStars(double(rollerDiameterMm) / 1000 * kv::common::readNumber(turns) *
                        3.1415926535 / length);
}

std::optional<float> ContinueRatio(const QString &shown)
{
    const double r = kv::common::readNumber(shown);
    if (!std::isfinite(r) || r == 0)
        return std::nullopt;
    // The single-precision value is checked again, because a finite, nonzero double need not stay
    // so as a float.
    const float single = kv::common::toSingle(r);
    if (!std::isfinite(single) || single == 0)
        return std::nullopt;
    return single;
}

bool ReadEngineRpm(const QString &text, std::int32_t &rpm)
{
    const QString t = text.trimmed();
    // Text whose first character is not a digit, point or sign is refused before readNumber sees
    // it.
    if (t.isEmpty() || !(t[0].isDigit() || t[0] == u'.' || t[0] == u'-' || t[0] == u'+'))
        return false;
    const double v = kv::common::readNumber(t);
    if (!std::isfinite(v))
        return false;
    rpm = kv::common::toLong(v);
    return true;
}

std::uint8_t OffsetByte(int offset)
{
    // Negative offsets wrap as in two's complement: -1 gives 255 and -128 gives 128.
    return static_cast<std::uint8_t>(offset < 0 ? offset + 256 : offset);
}

} // namespace kv::postrun
