// The bench's physics: an engine with a torque curve drives the roller
// through a fixed ratio; the brake and the roller's friction hold it back.
// All inertia is referred to the roller, so at full throttle with the brake
// off the power that accelerates the roller is known exactly.
#pragma once

#include "Profile.h"

namespace kv::benchsim
{

class BenchModel
{
public:
    explicit BenchModel(const Profile &profile);

    const Profile &profile() const { return profile_; }

    // Engine torque at full throttle for an engine speed.
    double fullTorqueNm(double engineRpm) const;
    // Engine torque for a throttle 0..1, with engine braking and the idle
    // governor, which holds the engine at its idle speed.
    double engineTorqueNm(double engineRpm, double throttle) const;
    // Friction at the roller for a roller speed.
    double lossTorqueNm(double rollerRadS) const;
    // Power left to accelerate the roller at full throttle, brake off.
    double expectedPowerW(double engineRpm) const;

    void setThrottle(double throttle);    // 0..1
    void setBrakeDemand(double fraction); // 0..1
    double throttle() const { return throttle_; }
    double brakeDemand() const { return brake_; }
    double brakeTorqueNm() const;

    // Advances the state by dt seconds.
    void step(double dt);
    // Puts the bench at a roller speed; at 0 the engine is stopped and stays
    // so until the throttle opens. The bench starts at idle.
    void setRollerRpm(double rpm);

    double rollerRadS() const { return omega_; }
    double rollerRpm() const;
    double engineRpm() const { return rollerRpm() * profile_.ratio; }
    // Roller revolutions since the start, for the speed sensor.
    double rollerTurns() const { return turns_; }
    // Roller acceleration of the last step, rad/s².
    double rollerAccel() const { return accel_; }
    // Exhaust temperature, following the engine's load with a lag.
    double exhaustC() const { return exhaustC_; }

private:
    Profile profile_;
    double omega_ = 0;
    double turns_ = 0;
    double accel_ = 0;
    double throttle_ = 0;
    double brake_ = 0;
    double exhaustC_;
};

} // namespace kv::benchsim
