// The road-load model of the road simulation: road speed and roller torque
// from the three coefficients, the brake valve's torque curves, the valve
// opening a torque needs, the brake map and the road table values the
// controller is given, and the inertia constant.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kv::controllerwin
{

struct ValveRow {
    float pct = 0, a = 0, b = 0, c = 0;
};
constexpr int kValveRows = 20;
using ValveTable = std::array<ValveRow, kValveRows>;

constexpr int kRoadEntries = 16;
// Entries sent to the controller and read back.
constexpr int kRoadSent = 15;
constexpr int kRoadStepRpm = 512;
using RoadTableT = std::array<float, kRoadEntries>;

constexpr int kMapRows = 24;
constexpr int kMapCols = 32;
constexpr int kMapSize = kMapRows * kMapCols;
// A map row's roller speed (rpm) and a column's wanted torque (N*m).
constexpr int kMapRowRpm = 256;
constexpr int kMapColTorque = 32;
using BrakeMap = std::array<std::int16_t, kMapSize>;

// F (N) = a + b*v + c*v^2 on a roller of `diameter` mm.
struct RoadModel {
    float a = 0, b = 0, c = 0;
    float diameter = 0;
};

// The road table travels as raw 16-bit parameter values, so no road torque
// the controller is given can pass this (N*m).
constexpr float kMaxRoadTorque = 32767;

// Road speed in m/s at roller `rpm`.
float RollerSpeed(std::int16_t rpm, float diameter);
// Roller torque in N*m of the road load at `rpm`.
float RoadTorque(const RoadModel &model, std::int16_t rpm);
// True when the road torque at every road table entry sent is a number
// within kMaxRoadTorque either way; other coefficients are refused.
bool RoadModelFits(const RoadModel &model);
// The roller speeds (rpm) of the road table entries whose value would be
// negative: the controller holds no road torque below 0.
std::vector<int> NegativeRoadRpms(const RoadModel &model);
// a + b*rpm + c*rpm^2 of a valve table row.
float ValveTorque(const ValveTable &table, int row, float rpm);
// What a valve table gives a brake map. A map needs, at some roller speed
// it covers, a row whose torque rises above 0 N*m and above an earlier
// row's: without one every wanted torque is out of reach, and the map is
// full brake.
enum class ValveShape {
    NoRows,     // every value is 0
    NoTorque,   // no row holds torque above 0 N*m
    NeverRises, // no row's torque rises above an earlier row's
    Valves,
};
ValveShape ValveTableShape(const ValveTable &table);
// A row's valve opening is a percent from 0 to 100.
bool ValveRowInRange(const ValveRow &row);
// Valve opening in percent (0 to 100, one decimal) for `torque` at `rpm`;
// rows beyond 0 to 100 % count as their nearest end, and an opening that
// is not a number as 0.
float ValvePercent(const ValveTable &table, float rpm, float torque);
// Rows of 256 rpm, columns of 32 N*m: the valve output 0 to 1023.
void BuildBrakeMap(const ValveTable &table, BrakeMap &map);
std::vector<int> BrakeMapValues(const ValveTable &table);

// The value the controller is given for a road torque: rounded to the
// nearest integer (ties to even); above 0 but rounding to 0 gives 1.
int RoadTableValue(float torque);
// Fills `table` (entries 0 to 14) and gives the values sent.
std::vector<int> RoadTableValues(const RoadModel &model, RoadTableT &table);

struct InertiaConstant {
    double cte = 0;   // kg*m^2
    QString shown;    // two decimals
    bool send = false; // not negative, and held by its key as shown
    QString minimum;  // "(min: x.x)"
};
InertiaConstant ComputeInertiaConstant(double mass, float diameter, float rollerInertia);

} // namespace kv::controllerwin
