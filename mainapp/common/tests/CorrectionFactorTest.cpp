/*
 * Checks CorrectionFactor against each norm's formula, which the test writes out in full, over a
 * small table of weather, and then checks its limits. The call takes temperature in °C, pressure
 * in hPa, humidity and a norm name, and returns the factor. It also writes a clamp flag and an air
 * density through its last two arguments. Each case reads the returned factor together with both
 * outputs.
 */
#include "mainapp/common/CorrectionFactor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kv::common;

namespace
{

// The norms' formulas written out, to check each norm on a table of weather.
double expected(const QString &norm, double T, double p, double pd)
{
    // Only the first three characters pick the formula, and the comparison is case-sensitive. So
    // "EC95-1" takes the ISO formula, while "FIXED", "" and "iso" all fall through to 1.
    const QString n = norm.left(3);
    if (n == "ISO" || n == "EC9")
        return std::pow(990 / pd, 1.2) * std::pow(T / 298, 0.6);
    if (n == "SAE")
        return 1.18 * (990 / pd) * std::sqrt(T / 298) - 0.18;
    if (n == "SA3")
        return 1.18 * (990 / pd) * std::sqrt(T / 302.4) - 0.18;
    if (n == "DIN")
        return (1013.25 / p) * std::sqrt(T / 293);
    if (n == "JIS")
        return (1003.25 / pd) * std::pow(T / 293, 0.75);
    return 1;
}

} // namespace

TEST(CorrectionFactor, IsoAtReferenceWeather)
{
    // Starting at 5 shows that the call writes 0 rather than leaving the flag alone. The density
    // is 1000·100/(298·287.058) ≈ 1.1690.
    std::int16_t clamped = 5;
    float density = 0;
    const double f = CorrectionFactor(25, 1000, 0, "ISO 1585", clamped, density);
    EXPECT_NEAR(f, std::pow(0.99, 1.2), 1e-9);
    EXPECT_NEAR(f, 0.98801, 1e-5);
    EXPECT_EQ(clamped, 0);
    EXPECT_NEAR(density, 1.1690, 1e-4);
}

TEST(CorrectionFactor, EveryNormOnAWeatherTable)
{
    const char *norms[] = {"ISO 1585",
                           "SAE J1349 (298 K)",
                           "SA3 J1349 (302.4 K)",
                           "DIN 70020",
                           "JIS D1001",
                           "EC95-1",
                           "FIXED",
                           "",
                           "iso"};
    const struct {
        float t, p, h;
    } weather[] = {{25, 1000, 0}, {20, 1013.25f, 50}, {15, 950, 80}, {30, 990, 40}};
    for (const char *norm : norms)
        for (const auto &w : weather) {
            std::int16_t clamped;
            float density;
            const double f = CorrectionFactor(w.t, w.p, w.h, norm, clamped, density);
            const double t = w.t;
            // Saturation vapour pressure in hPa from °C; the dry pressure is p less es·h/100. At
            // 20 °C, es ≈ 23.39 hPa, so at 50 % pd ≈ 1013.25 − 11.69 = 1001.56.
            const double es = 33.8639 * std::pow(0.00738 * t + 0.8072, 8) -
                              (0.000018 * std::fabs(1.8 * t + 48) + 0.001316);
            const float pd = w.p - static_cast<float>(es * w.h / 100);
            // Kelvin is taken as °C + 273, not 273.15, here and in the density check below.
            EXPECT_NEAR(f, expected(norm, w.t + 273.0f, w.p, pd), 1e-6) << norm << " " << w.t;
            EXPECT_EQ(clamped, 0) << norm << " " << w.t;
            EXPECT_NEAR(density, w.p * 100 / ((w.t + 273) * 287.058), 1e-5);
        }
}

TEST(CorrectionFactor, Limits)
{
    std::int16_t clamped;
    float density;
    // At 40 °C, ISO raises the flag and computes the factor as if at 308 K. SAE at the same 40 °C
    // is not clamped.
    const double iso40 = CorrectionFactor(40, 1000, 0, "ISO", clamped, density);
    EXPECT_EQ(clamped, -1);
    EXPECT_NEAR(iso40, std::pow(0.99, 1.2) * std::pow(308.0 / 298, 0.6), 1e-9);
    CorrectionFactor(40, 1000, 0, "SAE", clamped, density);
    EXPECT_EQ(clamped, 0);

    // An unknown norm returns exactly 1. A pressure of 700 is flagged, and the density is worked
    // out as if at 800 hPa.
    EXPECT_EQ(CorrectionFactor(25, 700, 0, "none", clamped, density), 1.0);
    EXPECT_EQ(clamped, -1);
    EXPECT_NEAR(density, 800 * 100 / (298 * 287.058), 1e-5);

    // All-zero weather returns 1, raises the flag and gives a density of zero.
    EXPECT_EQ(CorrectionFactor(0, 0, 0, "ISO", clamped, density), 1.0);
    EXPECT_EQ(clamped, -1);
    EXPECT_EQ(density, 0);

    EXPECT_NEAR(CorrectionFactor(20, 1013.25f, 75, "DIN 70020", clamped, density), 1.0, 1e-9);

    // Dry pressure limited to 50 hPa by extreme humidity.
    CorrectionFactor(100, 800, 10000, "JIS", clamped, density);
    EXPECT_EQ(clamped, -1);
}
