// The controller's brake regulation by mode: 0 idle (brake off), 1 steady
// engine speed, 2 ramp of the engine speed, 4 fixed brake. Road simulation
// (3) is not modelled and leaves the brake off.
#pragma once

#include "ParamTable.h"

namespace kv::benchsim
{

class BrakeControl
{
public:
    enum Mode { Idle = 0, Steady = 1, Ramp = 2, Road = 3, Fixed = 4 };

    // Brake demand 0..1 after `dt` seconds at `engineRpm`.
    double update(const ParamTable &params, double engineRpm, double dt);
    // The engine speed the regulator aims at (steady and ramp modes).
    double target() const { return target_; }
    // The target while the regulator works (steady and ramp), else 0.
    double activeTarget() const { return mode_ == Steady || mode_ == Ramp ? target_ : 0; }

private:
    double regulate(double engineRpm, double dt);

    int mode_ = Idle;
    double target_ = 0;
    double integral_ = 0;
};

} // namespace kv::benchsim
