// The chart's manual scales and power averaging as the two small windows
// set them: each applies all its fields at once and redraws.
#pragma once

#include <QString>

#include <array>

namespace kv::postrun
{

struct ToolEnv;

// The five manual ranges: time span, first and second speed range.
inline constexpr int kScaleFields = 5;
using ScaleTexts = std::array<QString, kScaleFields>;
// Decimals each range is shown with.
inline constexpr std::array<int, kScaleFields> kScaleDecimals = {1, 0, 0, 0, 0};

// Automatic scaling unless `manual`; manual scaling takes the five ranges
// (leading numbers). Recolours "Manual" and redraws.
void ApplyScales(ToolEnv &env, bool manual, const ScaleTexts &fields);
// The five ranges as the fields show them.
ScaleTexts ScaleFieldTexts(ToolEnv &env);

// Start and end speed, start and end time of the power average.
inline constexpr int kRangeFields = 4;
using RangeTexts = std::array<QString, kRangeFields>;

// `option`: 0 off, 1 speed range, 2 time range, -1 leaves it. The four
// ranges are stored whatever the option. Recolours "HP average", shows or
// hides the grid's average columns, redraws and rebuilds the grid.
void ApplyRanges(ToolEnv &env, int option, const RangeTexts &fields);
RangeTexts RangeFieldTexts(ToolEnv &env);

} // namespace kv::postrun
