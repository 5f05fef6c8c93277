// Typed access to a property bag. Numbers travel as text with "." and read
// back exactly; a stored text is read as its leading decimal number (blanks
// skipped, a text that does not begin with a number reads as 0).
#pragma once

#include "PropertyBag.h"

#include <cstdint>
#include <optional>

namespace kv::gauges::props
{

QString floatText(float v);
QString integerText(std::int64_t v);
double leadingNumber(const QString &text);

void writeFloat(PropertyBag &bag, const QString &key, float v,
                std::optional<float> defaultValue = std::nullopt);
void writeInteger(PropertyBag &bag, const QString &key, std::int64_t v,
                  std::optional<std::int64_t> defaultValue = std::nullopt);
// Fixed point with four decimals (font sizes).
void writeFixed(PropertyBag &bag, const QString &key, double v);

float readFloat(const PropertyBag &bag, const QString &key, float defaultValue);
// Rounded half to even and kept within [lo, hi].
std::int64_t readInteger(const PropertyBag &bag, const QString &key, std::int64_t defaultValue,
                         std::int64_t lo, std::int64_t hi);

} // namespace kv::gauges::props
