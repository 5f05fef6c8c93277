// What the per-sample power computation reads from the control and keeps
// per test between samples.
#pragma once

#include "chartcontrol/model/ChartTypes.h"

#include <array>
#include <cstdint>

namespace kv::chart
{

// Control properties that steer the processing.
struct ProcessSettings {
    std::int16_t AlgorithmCompatibility = 1;
    std::int16_t RollerFilter = 0;
    std::int16_t filterSpeed = 1;
    std::int16_t AddLoadCell = 0;
    std::int16_t AddStaticLosses = 0;
    std::int16_t AddLosses = 0;
    std::int16_t GlitchFilter = 0;
    std::int16_t FilterA = 0;
};

struct ProcessState {
    // Values of the sample being processed.
    float speed = 0.0f;
    float power = 0.0f;
    float torque = 0.0f;
    float lcell = 0.0f;
    // Acceleration and speed smoothing stages.
    std::array<double, kMaxHFfilter + 1> A{};
    std::array<double, kMaxHFfilter + 1> B{};
    double w = 0.0;
    double wPrev = 0.0;
    double alpha = 0.0;
    std::int32_t delay = 0;
    std::int32_t coastStart = 0;
    // A row the second low pass may still replace by its neighbours'
    // average (-1 for none), and its speed.
    std::int32_t pendingRow = -1;
    float pendingSpeed = 0.0f;
    // Running values of the processing since the last restart.
    std::int32_t highest = 0;
    // The speed stages take the first processed speed after a restart.
    bool primeSpeed = false;
    double lastW = 0.0;
    double accTime = 0.0;
    double speedAtPowerMax = 0.0;
    double speedAtTorqueMax = 0.0;
};

} // namespace kv::chart
