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
// The norm ISO 1585 is written "ISO 1585" everywhere.
inline const QString kIsoNorm = QStringLiteral("ISO 1585");
// A norm as the program writes it: "ISO1585" (the spelling of older
// settings and files) reads as "ISO 1585"; others stay as written.
QString NormSpelling(const QString &norm);

double CorrectionFactor(float temperature, float pressure, float humidity, const QString &norm,
                        std::int16_t &clamped, float &airDensity);

} // namespace kv::common
