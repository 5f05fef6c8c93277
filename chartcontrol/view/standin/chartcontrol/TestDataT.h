// Stand-in for the chart model's test header until the model is merged.
#pragma once

#include "chartcontrol/ChartTypes.h"

#include <QString>

#include <cstdint>

namespace kv::chart
{

struct TestDataT {
    float inertia = 1.21f;
    float diameter = 330.0f;
    float ratio = 1.0f;
    float weight = 1000.0f;
    float factor = 1.0f;
    float version = 3.8f;
    float timeOffset = 0.0f;
    float AverageHP = 0.0f;
    float AvTimeHP = 0.0f;
    float AverageTQ = 0.0f;
    float AvTimeTQ = 0.0f;
    std::int16_t channels = 0;
    std::int32_t count0 = 0;
    std::int16_t freq0 = 50;
    std::int16_t visible = 1;
    std::int16_t recalculable = 1;
    std::int16_t precount = 0;
    QString testName;
};

} // namespace kv::chart
