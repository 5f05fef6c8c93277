// Built-in benches: the engine, the drive ratio, the roller and the brake
// that the simulator's physical model runs with.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::benchsim
{

struct Profile {
    std::string name;
    // Full-throttle torque curve: a parabola peaking at peakTorqueNm at
    // peakRpm, reaching zero curveSpanRpm away from the peak; no torque
    // above maxRpm (the rev limiter).
    double peakTorqueNm = 200;
    double peakRpm = 4000;
    double curveSpanRpm = 4500;
    double maxRpm = 7000;
    double idleRpm = 1000;
    // Engine braking with the throttle shut, N·m per 1000 rpm.
    double engineDragNmPer1000 = 10;
    // Engine revolutions per roller revolution.
    double ratio = 3;
    // Inertia of everything that turns, referred to the roller, kg·m².
    double rollerInertia = 15;
    double rollerDiameterM = 0.5;
    // Roller friction: a constant part and a part growing with speed.
    double lossStaticNm = 0;
    double lossNmPerRadS = 0;
    // Eddy-current brake: full torque at the roller from brakeFullRpm up,
    // falling linearly to zero at standstill.
    double brakeMaxNm = 1500;
    double brakeFullRpm = 300;
    // Roller speed sensor.
    int teeth = 60;
    int prescaler = 16;
    double ambientC = 25;
};

// "car" (the default) and "bike".
std::vector<std::string> profileNames();
std::optional<Profile> findProfile(std::string_view name);

} // namespace kv::benchsim
