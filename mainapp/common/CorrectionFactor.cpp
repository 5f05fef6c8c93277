/*
 * Computes the power correction factor. The norm's first three characters pick a temperature
 * window and a formula. Inputs are limited to their ranges, and clamped is set to -1 whenever a
 * limit applies. The formulas use the dry pressure: the pressure less the vapour pressure found
 * from temperature and humidity.
 */
#include "CorrectionFactor.h"

#include <cmath>

namespace kv::common
{
namespace
{

struct Norm {
    const char *prefix;
    float low, high; // kelvin
};

constexpr Norm kNorms[] = {{"ISO", 278, 308}, {"EC9", 278, 308}, {"SAE", 288, 316},
                           {"SA3", 288, 316}, {"DIN", 288, 316}, {"JIS", 288, 316}};

template <typename T> T limit(T v, T low, T high, std::int16_t &clamped)
{
    if (v < low || v > high)
        clamped = -1;
    return v < low ? low : (v > high ? high : v);
}

} // namespace

QString NormSpelling(const QString &norm)
{
    QString bare = norm;
    bare.remove(QLatin1Char(' '));
    // Spaces are removed and case is ignored, so "iso 1585" becomes "ISO 1585". Any other norm
    // comes back unchanged, spaces included.
    return bare.compare(QStringLiteral("ISO1585"), Qt::CaseInsensitive) == 0 ? kIsoNorm : norm;
}

double CorrectionFactor(float temperature, float pressure, float humidity, const QString &norm,
                        std::int16_t &clamped, float &airDensity)
{
    // All three inputs at 0 means no readings were taken, so the factor is neutral.
    if (temperature == 0 && pressure == 0 && humidity == 0) {
        clamped = -1;
        airDensity = 0;
        return 1.0;
    }
    clamped = 0;
    const QString prefix = norm.left(3);
    const Norm *selected = nullptr;
    for (const Norm &n : kNorms)
        if (prefix == QLatin1String(n.prefix))
            selected = &n;

    // With an unknown norm, the absolute temperature is not limited.
    float T = temperature + 273.0f;
    if (selected)
        T = limit(T, selected->low, selected->high, clamped);
    // The vapour pressure uses the raw Celsius temperature, not the limited one.
    const double t = temperature;
    const double es = 33.8639 * std::pow(0.00738 * t + 0.8072, 8) -
                      (0.000018 * std::fabs(1.8 * t + 48) + 0.001316);
    const float pv = static_cast<float>(es * humidity / 100.0);
    // The pressure is limited to 800..1050 hPa whatever the norm.
    const float p = limit(pressure, 800.0f, 1050.0f, clamped);
    float pd = p - pv;
    if (pd < 50) {
        pd = 50;
        clamped = -1;
    }

    const double Td = T;
    double factor = 1.0;
    // At 25 degrees C and a dry pressure of 990 hPa, the ISO factor is exactly 1.
    if (prefix == QLatin1String("ISO") || prefix == QLatin1String("EC9"))
        factor = std::pow(990.0 / pd, 1.2) * std::pow(Td / 298.0, 0.6);
    else if (prefix == QLatin1String("SAE"))
        factor = 1.18 * (990.0 / pd) * std::pow(Td / 298.0, 0.5) - 0.18;
    else if (prefix == QLatin1String("SA3"))
        factor = 1.18 * (990.0 / pd) * std::pow(Td / static_cast<double>(302.4f), 0.5) - 0.18;
    else if (prefix == QLatin1String("DIN"))
        factor = (1013.25 / p) * std::pow(Td / 293.0, 0.5);
    else if (prefix == QLatin1String("JIS"))
        factor = (1003.25 / pd) * std::pow(Td / 293.0, 0.75);

    // hPa times 100 gives Pa, and 287.058 is the gas constant of dry air. For 1013 hPa at 298 K
    // this gives about 1.184 kg/m3.
    airDensity = static_cast<float>(p * 100.0 / (Td * 287.058));
    return factor;
}

} // namespace kv::common
