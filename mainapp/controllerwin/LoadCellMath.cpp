/*
 * Computes a reference torque from a known weight on a lever, then the controller's scale factor
 * from that torque, a raw reading and its zero; no factor comes back when the reading equals the
 * zero or the result is not finite.
 */
#include "LoadCellMath.h"

#include <cmath>

namespace kv::controllerwin
{

namespace
{
constexpr double kGravity = 9.8;
constexpr double kScaleOne = 65536;
constexpr double kMaxFactor = 65535;
} // namespace

double ReferenceTorque(double leverMm, double weightKg)
{
    return leverMm / 1000.0 * kGravity * weightKg;
}

std::optional<double> CalibrationFactor(double torque, std::int32_t raw, double zero)
{
    const double counts = raw - zero;
    if (counts == 0)
        return std::nullopt;
    // Example: 49 N·m at raw 1000 and zero 20 gives 49 / 980 × 65536 = 3276.8.
    const double factor = torque / counts * kScaleOne;
    if (!std::isfinite(factor))
        return std::nullopt;
    return factor;
}

bool FactorInRange(double factor)
{
    return factor >= 0 && factor <= kMaxFactor;
}

} // namespace kv::controllerwin
