/*
 * Integrates the bench one step at a time. Each step sums the engine torque through the ratio, the
 * brake and the roller's friction into one torque on the roller's inertia, then updates speed,
 * turn count and exhaust temperature. The engine's speed is never stored separately; it is derived
 * from the roller's speed times the ratio. The setters only clamp the inputs that step() reads
 * next.
 */
#include "BenchModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv::benchsim
{
namespace
{

constexpr double kRadSPerRpm = 2 * std::numbers::pi / 60;
constexpr double kExhaustLagS = 2.0;

} // namespace

// The exhaust starts at ambient temperature, and the roller starts at the speed that puts the
// engine at idle.
BenchModel::BenchModel(const Profile &profile) : profile_(profile), exhaustC_(profile.ambientC)
{
    setRollerRpm(profile.idleRpm / profile.ratio);
}

double BenchModel::fullTorqueNm(double engineRpm) const
{
    if (engineRpm < 0 || engineRpm > profile_.maxRpm)
        return 0;
    // The curve is a parabola that peaks at peakRpm. For example, with a peak of 300 Nm at 4000
    // rpm and a span of 3000, 5500 rpm gives x = 0.5 and 225 Nm.
    const double x = (engineRpm - profile_.peakRpm) / profile_.curveSpanRpm;
    return std::max(0.0, profile_.peakTorqueNm * (1 - x * x));
}

double BenchModel::engineTorqueNm(double engineRpm, double throttle) const
{
    const double t = std::clamp(throttle, 0.0, 1.0);
    double torque = t * fullTorqueNm(engineRpm);
    // Engine braking grows with engine speed and with how far the throttle is closed.
    torque -= (1 - t) * profile_.engineDragNmPer1000 * std::max(0.0, engineRpm) / 1000;
    if (engineRpm > 0 && engineRpm < profile_.idleRpm) {
        // A running engine's governor opens just enough to hold idle.
        const double governor = (profile_.idleRpm - engineRpm) / 100 * profile_.peakTorqueNm;
        torque = std::max(torque, std::min(governor, fullTorqueNm(engineRpm)));
    }
    return torque;
}

double BenchModel::lossTorqueNm(double rollerRadS) const
{
    // No friction at rest, so a stopped roller is not pushed backwards.
    if (rollerRadS <= 0)
        return 0;
    return profile_.lossStaticNm + profile_.lossNmPerRadS * rollerRadS;
}

double BenchModel::expectedPowerW(double engineRpm) const
{
    // engineRpm is rollerRpm times the ratio, so the roller turns ratio times slower than the
    // engine.
    const double rollerRadS = engineRpm / profile_.ratio * kRadSPerRpm;
    return fullTorqueNm(engineRpm) * engineRpm * kRadSPerRpm -
           lossTorqueNm(rollerRadS) * rollerRadS;
}

void BenchModel::setThrottle(double throttle)
{
    throttle_ = std::clamp(throttle, 0.0, 1.0);
}

void BenchModel::setBrakeDemand(double fraction)
{
    brake_ = std::clamp(fraction, 0.0, 1.0);
}

double BenchModel::brakeTorqueNm() const
{
    const double rpm = rollerRpm();
    if (rpm <= 0)
        return 0;
    // Brake torque grows linearly up to brakeFullRpm, so at half that speed full demand gives half
    // of brakeMaxNm.
    return brake_ * profile_.brakeMaxNm * std::min(1.0, rpm / profile_.brakeFullRpm);
}

void BenchModel::step(double dt)
{
    // Engine torque times the ratio is the same power referred to the slower roller.
    const double torque = engineTorqueNm(engineRpm(), throttle_) * profile_.ratio -
                          brakeTorqueNm() - lossTorqueNm(omega_);
    accel_ = torque / profile_.rollerInertia;
    const double before = omega_;
    omega_ = std::max(0.0, omega_ + accel_ * dt);
    // Turns are added by the trapezoid rule, using the mean of the speeds before and after the
    // step.
    turns_ += (before + omega_) / 2 * dt / (2 * std::numbers::pi);

    const double load = throttle_ * std::min(1.0, engineRpm() / profile_.maxRpm);
    const double target = profile_.ambientC + 150 + 600 * load;
    // A first-order lag towards a target between ambient + 150 °C and ambient + 750 °C. Capping
    // the factor at 1 keeps a step longer than 2 s from overshooting the target.
    exhaustC_ += (target - exhaustC_) * std::min(1.0, dt / kExhaustLagS);
}

void BenchModel::setRollerRpm(double rpm)
{
    // Resetting the acceleration keeps rollerAccel() from reporting the last step's value after
    // the jump.
    omega_ = std::max(0.0, rpm) * kRadSPerRpm;
    accel_ = 0;
}

double BenchModel::rollerRpm() const
{
    return omega_ / kRadSPerRpm;
}

} // namespace kv::benchsim
