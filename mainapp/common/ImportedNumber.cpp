/*
 * Parses imported values strictly. PlainNumber takes only trimmed text that parses as a finite
 * decimal. ImportedNumber runs a file's value through three checks in turn: plain, whole when the
 * range demands it, and within range. The first check that fails records a refusal naming the
 * value in force.
 */
#include "ImportedNumber.h"

#include "NumberText.h"
#include "SettingRangeText.h"
#include "Settings.h"

#include "platform/DecimalText.h"

#include <cmath>
#include <string_view>

namespace kv::common
{

std::optional<double> PlainNumber(const QString &text)
{
    // toLatin1 turns characters outside Latin-1 into '?', which the decimal parser then rejects.
    const QByteArray ascii = text.trimmed().toLatin1();
    double v = 0;
    if (ascii.isEmpty() ||
        !kv::platform::parseDecimal(std::string_view(ascii.constData(), ascii.size()), v) ||
        !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> ImportedNumber(Settings &settings, const QString &section, const QString &key,
                                     const SettingRange &range, const QString &inForce)
{
    // A key absent from the file is no refusal, so nothing is reported.
    if (!settings.fileHolds(section, key))
        return std::nullopt;
    const std::optional<double> v =
        PlainNumber(settings.GetSettingEx(kAppSettings, section, key, {}));
    if (!v) {
        settings.refuse(section, key,
                        QStringLiteral("is not a plain number: %1 stays.").arg(inForce));
        return std::nullopt;
    }
    if (range.whole && *v != std::floor(*v)) {
        settings.refuse(section, key,
                        QStringLiteral("is not a whole number: %1 stays.").arg(inForce));
        return std::nullopt;
    }
    if (!InRange(range, *v)) {
        settings.refuse(section, key,
                        QStringLiteral("is not %1 (%2): %3 stays.")
                            .arg(QString::fromUtf8(range.meaning), RangeText(range), inForce));
        return std::nullopt;
    }
    return v;
}

} // namespace kv::common
