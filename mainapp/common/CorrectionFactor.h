// Atmospheric correction factor of engine power by norm.
#pragma once

#include <QString>

#include <cstdint>

namespace kv::common
{

// temperature in degrees C, pressure in hPa, humidity in %; the norm's first
// three characters choose the formula ("ISO", "EC9", "SAE", "SA3", "DIN",
// "JIS"; anything else gives 1). `clamped` is -1 when an input was limited
// (or all three are 0), else 0; `airDensity` in kg/m3.
double CorrectionFactor(float temperature, float pressure, float humidity, const QString &norm,
                        std::int16_t &clamped, float &airDensity);

} // namespace kv::common
