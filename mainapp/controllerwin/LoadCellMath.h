// The load-cell calibration's arithmetic: the torque of a known weight on
// the calibration bar and the scale factor (N·m per count × 65536).
#pragma once

#include <cstdint>
#include <optional>

namespace kv::controllerwin
{

// N·m of `weightKg` hung `leverMm` from the axis (g taken as 9.8).
double ReferenceTorque(double leverMm, double weightKg);

// torque / (raw - zero) × 65536; none when the raw reading equals the zero.
std::optional<double> CalibrationFactor(double torque, std::int32_t raw, double zero);

// A factor the controller takes: 0 to 65535.
bool FactorInRange(double factor);

} // namespace kv::controllerwin
