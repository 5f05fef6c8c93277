// The throttle actuator and its position sensor. A command of 0..100 %
// moves the actuator from the stored minimum to the stored maximum; the
// plate stops it at its closed and wide-open stops, so limits beyond the
// stops move nothing and the sensor voltage stays put.
#pragma once

#include "Profile.h"

namespace kv::benchsim
{

// Actuator travel in percent for a command and the stored limits.
double throttlePosition(const Profile &profile, double commandPercent, double minPercent,
                        double maxPercent);
// Plate opening 0..1 at an actuator travel.
double throttleOpening(const Profile &profile, double positionPercent);
// Sensor voltage in millivolts: 500 at the closed stop, 4500 wide open.
double throttleSensorMv(const Profile &profile, double positionPercent);

} // namespace kv::benchsim
