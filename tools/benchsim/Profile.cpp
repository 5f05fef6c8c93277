#include "Profile.h"

namespace kv::benchsim
{
namespace
{

Profile carProfile()
{
    return Profile{}; // the defaults describe the car bench
}

Profile bikeProfile()
{
    Profile p;
    p.name = "bike";
    p.peakTorqueNm = 60;
    p.peakRpm = 8000;
    p.curveSpanRpm = 7000;
    p.maxRpm = 11000;
    p.idleRpm = 1500;
    p.engineDragNmPer1000 = 2;
    p.ratio = 5;
    p.rollerInertia = 3;
    p.rollerDiameterM = 0.32;
    p.brakeMaxNm = 600;
    p.teeth = 12;
    p.prescaler = 1;
    return p;
}

} // namespace

std::vector<std::string> profileNames()
{
    return {"car", "bike"};
}

std::optional<Profile> findProfile(std::string_view name)
{
    if (name == "car") {
        Profile p = carProfile();
        p.name = "car";
        return p;
    }
    if (name == "bike")
        return bikeProfile();
    return std::nullopt;
}

} // namespace kv::benchsim
