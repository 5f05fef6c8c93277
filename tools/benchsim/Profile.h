// Built-in benches: the engine, the drive ratio, the roller, the brake, the
// load cell and the throttle actuator that the simulator's physical model
// runs with.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::benchsim
{

struct Profile {
    std::string name = "standard";
    // Full-throttle torque curve: a parabola peaking at peakTorqueNm at
    // peakRpm, reaching zero curveSpanRpm away from the peak; no torque
    // above maxRpm (the rev limiter).
    double peakTorqueNm = 100;
    double peakRpm = 6000;
    double curveSpanRpm = 6000;
    double maxRpm = 9000;
    double idleRpm = 1200;
    // Engine braking with the throttle shut, N·m per 1000 rpm.
    double engineDragNmPer1000 = 4;
    // Engine revolutions per roller revolution.
    double ratio = 3;
    // Inertia of everything that turns, referred to the roller, kg·m².
    double rollerInertia = 4.6;
    double rollerDiameterM = 0.325;
    // Roller friction: a constant part and a part growing with speed.
    double lossStaticNm = 0;
    double lossNmPerRadS = 0;
    // Eddy-current brake: full torque at the roller from brakeFullRpm up,
    // falling linearly to zero at standstill.
    double brakeMaxNm = 600;
    double brakeFullRpm = 300;
    // Roller speed sensor.
    int teeth = 110;
    int prescaler = 16;
    // Load cell: raw = zero + torque at the roller × 65536 / scale.
    double loadCellZero = 32000;
    double loadCellScale = 5000;
    // Throttle actuator travel, percent, between the plate's closed and
    // wide-open stops; the position sensor reads 0.5 V to 4.5 V between them.
    double throttleClosedStop = 12;
    double throttleOpenStop = 88;
    double ambientC = 25;
};

// "standard" (the default), "car" and "bike".
std::vector<std::string> profileNames();
std::optional<Profile> findProfile(std::string_view name);

} // namespace kv::benchsim
