/*
 * Provides the built-in bench profiles by name. "standard" is a default-constructed Profile. "car"
 * and "bike" override selected fields with designated initializers, and every field they do not
 * name keeps the standard default.
 */
#include "Profile.h"

namespace kv::benchsim
{
namespace
{

// Fields not named keep the standard bench's values.
const Profile kCar{.name = "car",
                   .peakTorqueNm = 200,
                   .peakRpm = 4000,
                   .curveSpanRpm = 4500,
                   .maxRpm = 7000,
                   .idleRpm = 1000,
                   .engineDragNmPer1000 = 10,
                   .rollerInertia = 15,
                   .rollerDiameterM = 0.5,
                   .brakeMaxNm = 1500,
                   .teeth = 60};

// Unlike the car, the bike also changes the drive ratio and the prescaler, but keeps the standard
// brake.
const Profile kBike{.name = "bike",
                    .peakTorqueNm = 60,
                    .peakRpm = 8000,
                    .curveSpanRpm = 7000,
                    .maxRpm = 11000,
                    .idleRpm = 1500,
                    .engineDragNmPer1000 = 2,
                    .ratio = 5,
                    .rollerInertia = 3,
                    .rollerDiameterM = 0.32,
                    .teeth = 12,
                    .prescaler = 1};

} // namespace

std::vector<std::string> profileNames()
{
    // Lists the same three names that findProfile accepts.
    return {"standard", "car", "bike"};
}

std::optional<Profile> findProfile(std::string_view name)
{
    if (name == "standard")
        return Profile{}; // the defaults describe the standard bench
    if (name == "car")
        return kCar;
    if (name == "bike")
        return kBike;
    // Names are matched exactly and case-sensitively.
    return std::nullopt;
}

} // namespace kv::benchsim
