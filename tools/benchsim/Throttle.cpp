/*
 * Maps a throttle command through the stored limits onto actuator travel, stopped at the plate's
 * stops. That travel then becomes a 0..1 opening and a sensor voltage.
 */
#include "Throttle.h"

#include <algorithm>

namespace kv::benchsim
{

double throttlePosition(const Profile &profile, double commandPercent, double minPercent,
                        double maxPercent)
{
    const double command = std::clamp(commandPercent, 0.0, 100.0) / 100;
    const double travel = minPercent + command * (maxPercent - minPercent);
    // With limits 0 and 100, a 5 % command gives travel 5, which the closed stop raises to 12:
    // opening 0, 500 mV.
    return std::clamp(travel, profile.throttleClosedStop, profile.throttleOpenStop);
}

double throttleOpening(const Profile &profile, double positionPercent)
{
    const double span = profile.throttleOpenStop - profile.throttleClosedStop;
    // A profile without travel between its stops counts as fully open.
    if (span <= 0)
        return 1;
    return std::clamp((positionPercent - profile.throttleClosedStop) / span, 0.0, 1.0);
}

double throttleSensorMv(const Profile &profile, double positionPercent)
{
    return 500 + 4000 * throttleOpening(profile, positionPercent);
}

} // namespace kv::benchsim
