// The header record of a test: its bench data, counts and filters, and the
// by-key table through which formulas read other channels' samples.
#pragma once

#include "chartcontrol/model/ChartTypes.h"

#include <QString>

#include <array>
#include <cstdint>

namespace kv::chart
{

class ChannelRecord;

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
    std::int16_t HFfilter = 0;
    std::int16_t lowPass2 = 0;
    std::int16_t freq0 = 50;
    std::int16_t teeth = 110;
    std::int16_t visible = 1;
    std::int16_t recalculable = 1;
    std::int16_t precount = 0;
    std::int16_t postcount = 0;
    std::int16_t kvx_device = 0;
    std::int16_t test_mode = 0;
    QString testName;
    QString path;
    QString track;
    QString ChannelHex;
    // The channel of each key 48..255 (formulas read its raw samples).
    std::array<const ChannelRecord *, kKeyCount> pChannels{};
};

} // namespace kv::chart
