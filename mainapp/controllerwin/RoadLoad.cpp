/*
 * Evaluates the road model and the valve table. Road speed gives road torque, which feeds the fit
 * check and the road table values. Each valve row's torque polynomial feeds the opening lookup,
 * and that lookup fills the brake map. The inertia constant is worked out apart from the rest,
 * from mass, roller diameter and roller inertia.
 */
#include "RoadLoad.h"

#include "mainapp/common/NumberText.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::controllerwin
{

using kv::common::roundHalfEvenTo;

float RollerSpeed(std::int16_t rpm, float diameter)
{
    // rev/s × circumference in m; e.g. 1000 rpm on a 200 mm roller gives about 10.47 m/s.
    return static_cast<float>(rpm / 60.0 * diameter * 3.1416 / 1000);
}

float RoadTorque(const RoadModel &model, std::int16_t rpm)
{
    const double v = RollerSpeed(rpm, model.diameter);
    const double force = model.a + model.b * v + model.c * v * v;
    // Force times radius in m (diameter / 2000); e.g. a = 100 N on a 200 mm roller gives 10 N·m.
    return static_cast<float>(force * model.diameter / 2000);
}

bool RoadModelFits(const RoadModel &model)
{
    for (int i = 0; i < kRoadSent; ++i) {
        const float tq = RoadTorque(model, static_cast<std::int16_t>(i * kRoadStepRpm));
        // Written as a negated <= so that a NaN torque also fails.
        if (!(std::fabs(tq) <= kMaxRoadTorque))
            return false;
    }
    return true;
}

std::vector<int> NegativeRoadRpms(const RoadModel &model)
{
    std::vector<int> rpms;
    for (int i = 0; i < kRoadSent; ++i) {
        const int rpm = i * kRoadStepRpm;
        // Judged on the value sent, so a small negative torque whose value is 0 is not listed.
        if (RoadTableValue(RoadTorque(model, static_cast<std::int16_t>(rpm))) < 0)
            rpms.push_back(rpm);
    }
    return rpms;
}

float ValveTorque(const ValveTable &table, int row, float rpm)
{
    // row must lie in 0 to kValveRows - 1.
    const ValveRow &r = table[static_cast<std::size_t>(row)];
    const double x = rpm;
    return static_cast<float>(r.a + r.b * x + r.c * x * x);
}

ValveShape ValveTableShape(const ValveTable &table)
{
    const bool anyValue = std::any_of(table.begin(), table.end(), [](const ValveRow &r) {
        return r.pct != 0 || r.a != 0 || r.b != 0 || r.c != 0;
    });
    if (!anyValue)
        return ValveShape::NoRows;
    bool torque = false;
    // Map rows cover 0 to 5888 rpm. At each speed the rows are taken in table order, and the first
    // row with positive torque above the lowest of the rows before it gives Valves; e.g. torques 0
    // then 5 at one rpm: 5 > 0, so Valves.
    for (int rpm = 0; rpm < kMapRows * kMapRowRpm; rpm += kMapRowRpm) {
        // The lowest torque of the rows before.
        float lowest = std::numeric_limits<float>::infinity();
        for (int i = 0; i < kValveRows; ++i) {
            const float tq = ValveTorque(table, i, static_cast<float>(rpm));
            torque = torque || tq > 0;
            // For row 0, lowest is still infinity, so row 0 can never decide.
            if (tq > 0 && tq > lowest)
                return ValveShape::Valves;
            if (tq < lowest)
                lowest = tq;
        }
    }
    return torque ? ValveShape::NeverRises : ValveShape::NoTorque;
}

bool ValveRowInRange(const ValveRow &row)
{
    return row.pct >= 0 && row.pct <= 100;
}

float ValvePercent(const ValveTable &table, float rpm, float torque)
{
    int found = -1;
    // Finds the first row whose torque at rpm exceeds the wanted torque, so no earlier row exceeds
    // it.
    for (int i = 0; i < kValveRows && found < 0; ++i)
        if (ValveTorque(table, i, rpm) > torque)
            found = i;
    if (found < 0)
        return 100;
    if (found == 0)
        return 0;
    const ValveRow &lo = table[static_cast<std::size_t>(found - 1)];
    const ValveRow &hi = table[static_cast<std::size_t>(found)];
    const double tqLo = ValveTorque(table, found - 1, rpm);
    const double tqHi = ValveTorque(table, found, rpm);
    // Linear in torque between that row and the one before; e.g. 20 % at 40 N·m and 30 % at 60 N·m
    // give 25 % for 50 N·m.
    const double pct = (hi.pct - lo.pct) / (tqHi - tqLo) * (torque - tqLo) + lo.pct;
    if (std::isnan(pct))
        return 0;
    return static_cast<float>(roundHalfEvenTo(std::clamp(pct, 0.0, 100.0), 1));
}

void BuildBrakeMap(const ValveTable &table, BrakeMap &map)
{
    std::size_t index = 0;
    // Row-major, with rpm outer and torque inner, so entry = row × 32 + column; 100 % maps to
    // 1023.
    for (int rpm = 0; rpm < kMapRows * kMapRowRpm; rpm += kMapRowRpm)
        for (int torque = 0; torque < kMapCols * kMapColTorque; torque += kMapColTorque)
            map[index++] = kv::common::toInteger(
                static_cast<double>(ValvePercent(table, static_cast<float>(rpm),
                                                 static_cast<float>(torque))) *
                10.23);
}

std::vector<int> BrakeMapValues(const ValveTable &table)
{
    BrakeMap map{};
    BuildBrakeMap(table, map);
    return {map.begin(), map.end()};
}

int RoadTableValue(float torque)
{
    const int value = kv::common::toLong(torque);
    // A positive torque never goes out as 0; a negative one can.
    return value == 0 && torque > 0 ? 1 : value;
}

std::vector<int> RoadTableValues(const RoadModel &model, RoadTableT &table)
{
    std::vector<int> values;
    // Entries 0 to 14 (0 to 7168 rpm); entry 15 is left as it was.
    for (int i = 0; i < kRoadSent; ++i) {
        table[static_cast<std::size_t>(i)] =
            RoadTorque(model, static_cast<std::int16_t>(i * kRoadStepRpm));
        values.push_back(RoadTableValue(table[static_cast<std::size_t>(i)]));
    }
    return values;
}

InertiaConstant ComputeInertiaConstant(double mass, float diameter, float rollerInertia)
{
    InertiaConstant out;
    const double r = diameter / 2000.0;
    // Mass times radius squared, less the roller's own inertia; e.g. 1000 kg on a 200 mm roller
    // gives 10 − rollerInertia.
    out.cte = mass * r * r - rollerInertia;
    out.shown = kv::common::FormatNum(out.cte, 2);
    // The shown constant goes out as written, or not at all.
    out.send = out.cte >= 0 && kv::chart::ParameterHolds(kv::chart::CTRL_INERTIA_MUL,
                                                         kv::common::readNumber(out.shown));
    // The mass at which the constant is 0: rollerInertia / r².
    out.minimum = QStringLiteral("(min: ") +
                  (r > 0 ? kv::common::FormatNum(rollerInertia / (r * r), 1) : QStringLiteral("0")) +
                  QLatin1Char(')');
    return out;
}

} // namespace kv::controllerwin
