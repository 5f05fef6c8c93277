/*
 * Turns the parameter table and the engine speed into a brake demand of 0..1 each step. update()
 * reads the mode on every call, and a new mode clears the integral and reloads the target from the
 * PID reference. Steady and ramp feed the target to a PI regulator, while fixed mode gives the
 * brake parameter as a fraction.
 */
#include "BrakeControl.h"

#include <algorithm>
#include <cmath>

namespace kv::benchsim
{
namespace
{

constexpr double kKp = 1.0 / 2000; // brake per rpm above the target
constexpr double kKi = 1.0 / 1000; // brake per rpm·s

} // namespace

double BrakeControl::update(const ParamTable &params, double engineRpm, double dt)
{
    const int mode = static_cast<int>(std::lround(params.value(key::kMode)));
    if (mode != mode_) {
        mode_ = mode;
        integral_ = 0;
        target_ = params.value(key::kPidRef);
    }
    switch (mode_) {
    case Steady:
        target_ = params.value(key::kPidRef);
        return regulate(engineRpm, dt);
    case Ramp: {
        const double lo = params.value(key::kMinRpm);
        // hi is raised to lo when needed, so std::clamp never gets crossed bounds.
        const double hi = std::max(lo, params.value(key::kMaxRpm));
        target_ = std::clamp(target_ + params.value(key::kRampRate) * dt, lo, hi);
        return regulate(engineRpm, dt);
    }
    case Fixed:
        return params.value(key::kBrake) / 100;
    default:
        return 0;
    }
}

double BrakeControl::regulate(double engineRpm, double dt)
{
    const double error = engineRpm - target_;
    // The integral stays within what the brake can do (no wind-up).
    integral_ = std::clamp(integral_ + error * dt, 0.0, 1.0 / kKi);
    // Example: 500 rpm above the target with an empty integral gives 500 / 2000 = 0.25.
    return std::clamp(kKp * error + kKi * integral_, 0.0, 1.0);
}

} // namespace kv::benchsim
