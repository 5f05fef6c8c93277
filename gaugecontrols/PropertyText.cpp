/*
 * Converts numbers to and from property-bag texts in the C locale, and reads stored texts by their
 * leading decimal number.
 */
#include "PropertyText.h"

#include "GaugeHelpers.h"

#include "platform/DecimalText.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <string_view>

namespace kv::gauges::props
{

QString floatText(float v)
{
    const QLocale c = QLocale::c();
    // The shortest text that reads back as the same float.
    for (int digits = 6; digits < 9; ++digits) {
        const QString text = c.toString(static_cast<double>(v), 'g', digits);
        if (static_cast<float>(text.toDouble()) == v)
            return text;
    }
    return c.toString(static_cast<double>(v), 'g', 9);
}

QString integerText(std::int64_t v)
{
    return QString::number(v);
}

double leadingNumber(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    int i = 0;
    // Only spaces and tabs are skipped before the number.
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t'))
        ++i;
    const double v =
        kv::platform::leadingDecimal(std::string_view(bytes.constData() + i, bytes.size() - i));
    // An infinite or NaN reading becomes 0.
    return std::isfinite(v) ? v : 0.0;
}

void writeFloat(PropertyBag &bag, const QString &key, float v, std::optional<float> defaultValue)
{
    bag.write(key, floatText(v),
              defaultValue ? std::optional<QString>(floatText(*defaultValue)) : std::nullopt);
}

void writeInteger(PropertyBag &bag, const QString &key, std::int64_t v,
                  std::optional<std::int64_t> defaultValue)
{
    bag.write(key, integerText(v),
              defaultValue ? std::optional<QString>(integerText(*defaultValue)) : std::nullopt);
}

constexpr std::int64_t kFixedLimit = 1000000000000000;

void writeFixed(PropertyBag &bag, const QString &key, double v)
{
    // Rounds to four decimals with halves to even, within ±1e11 set by the bound on the scaled
    // value; e.g. 9.75 becomes 97500 and then 9.75 again.
    const double fixed =
        static_cast<double>(roundClamped(v * 10000.0, -kFixedLimit, kFixedLimit)) / 10000.0;
    bag.write(key, QLocale::c().toString(fixed, 'g', 15));
}

float readFloat(const PropertyBag &bag, const QString &key, float defaultValue)
{
    const auto text = bag.value(key);
    if (!text)
        return defaultValue;
    const double v = leadingNumber(*text);
    // A value beyond float range saturates at the largest float of its sign instead of becoming
    // infinite.
    if (std::fabs(v) > std::numeric_limits<float>::max())
        return v < 0 ? std::numeric_limits<float>::lowest() : std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

std::int64_t readInteger(const PropertyBag &bag, const QString &key, std::int64_t defaultValue,
                         std::int64_t lo, std::int64_t hi)
{
    const auto text = bag.value(key);
    // A missing key returns the default without clamping; only stored texts are clamped to [lo,
    // hi].
    if (!text)
        return defaultValue;
    return roundClamped(leadingNumber(*text), lo, hi);
}

} // namespace kv::gauges::props
