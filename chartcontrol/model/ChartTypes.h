// Enumerations and fixed codes of the chart control's data model.
#pragma once

#include <cstdint>

namespace kv::chart
{

// Test selection values beside the loaded tests 0 and up.
constexpr std::int16_t TEST_GRD = -1;
constexpr std::int16_t TEST_SIMULATION = -2;

// Channel codes the control itself knows.
enum CH_TYPE : std::int16_t {
    CH_ROLLER = 48,
    CH_ENGINE = 49,
    CH_POWER = 50,
    CH_TORQUE = 51,
    CH_LCELL = 73,
};

enum CH_AVAILABLE : std::int16_t { NOT_AVAIL = 0, AVAIL_SW = 1, AVAIL_HW = 2 };

// Items of a channel record.
enum CHTYPE : std::int32_t {
    chvisible = 0,
    chcolor,
    chkey,
    chname,
    chunit,
    chmin,
    chmax,
    chlosses,
    chmaxAT,
    chmaxv,
    chuppb,
    chlowb,
    chminzv,
    choffset,
    chfactor,
    chloadfactor,
    chx1,
    chx2,
    chy1,
    chy2,
    chfilter,
    chdecs,
    chcalculated,
    chformula,
    chscale_visible,
    chfreq,
    chreserved,
    chinterpolate,
    chvoltage,
    chlinethickness,
    chavailable,
    chpreset,
    chcount,
    chpos,
    chgroup,
    chenabled,
    chinternal,
    chtimeoffset,
};
constexpr int CHTYPE_COUNT = 38;

// Items of a test header.
enum TestDataEnum : std::int32_t {
    TD_Name = 0,
    TD_Path,
    TD_Track,
    TD_Version,
    TD_Ratio,
    TD_Diameter,
    TD_Inertia,
    TD_Weight,
    TD_CorrFactor,
    TD_TimeOffset,
    TD_AverageHP,
    TD_AverageTQ,
    TD_AvTimeHP,
    TD_AvTimeTQ,
    TD_Channels,
    TD_Teeth,
    TD_PreCount,
    TD_PostCount,
    TD_HFfilter,
    TD_LowPass2,
    TD_Visible,
    TD_Freq0,
    TD_KVx_device,
    TD_Test_Mode,
    TD_Recalculable,
    TD_ChannelHex,
};

constexpr int kKeyCount = 256;
constexpr int kRingLength = 50;
constexpr int kMaxFilterStages = 100; // channel smoothing stages
constexpr int kMaxHFfilter = 99;      // acceleration smoothing stages (index bound)
constexpr int kConstantCount = 15;
constexpr int kCalibrationPoints = 15;
constexpr int kLossPoints = 15;
constexpr int kHistogramBins = 3000;
// A test holds at most as many channels as there are keys; further adds are refused.
constexpr int kMaxChannels = kKeyCount;
// Samples per channel a test may announce (93 hours at 50 per second); a
// larger count is not allocated and a test holding one is not loaded.
constexpr std::int32_t kMaxTestSamples = 1 << 24;

} // namespace kv::chart
