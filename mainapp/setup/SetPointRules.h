// The set-up panel's arithmetic, apart from its window: the ramp's rate and
// time, the limits of typed set points, the stored form of a comment, and
// the target speed of an engine speed.
#pragma once

#include "mainapp/common/SettingRange.h"
#include "mainapp/devicelink/SetPointRange.h"

#include <QString>

#include <optional>

namespace kv::setup
{

// Stop mode 2 is the reversed test, whose ramp falls.
constexpr int kReversedStop = 2;

// The rate of a ramp from `start` to `end` in `seconds`, whole RPM/s
// (rounded down), with the sign of its stop mode: positive for modes 0 and
// 1, negative for the reversed test, as computed for any other mode.
double RampRate(double start, double end, double seconds, int stopmode);

// A typed rate keeps its sign; its magnitude is at least 10.
double LimitRampRate(double rate);

// The time a ramp takes at a rate of that magnitude.
double RampTime(double start, double end, double rate);

// The step of the step test, 50 to 2000 RPM.
double LimitStepRpm(double step);

// Text box line breaks are kept as "|" and "#" as "[]".
QString CommentToStored(const QString &text);
QString CommentFromStored(const QString &stored);

// Roller speed for an engine speed: speed per roller RPM times the engine
// speed over the ratio, rounded half to even; none while the ratio is not
// known (0).
std::optional<double> TargetSpeed(float speedPerRpm, double engineRpm, float ratio);

// What a panel field sending a parameter takes.
using kv::devicelink::SetPointRange;
using kv::devicelink::SetPointRefusal;

// A parameter the controller does not hold (-999999 or below) has no text;
// others show rounded down to a whole number.
QString ParamText(float value);
// The number in a box, or nothing when the box is empty.
std::optional<double> BoxNumber(const QString &text);

} // namespace kv::setup
