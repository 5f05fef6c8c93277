// What the four gauge controls share: colour schemes, the value text, the
// dial and grid scale tables, the child font spreading and small number
// helpers.
#pragma once

#include "GaugesExport.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

namespace kv::gauges
{

// Twips per screen pixel.
inline constexpr double kTwipsPerPixel = 15.0;

// Grey of the value text of a disabled control.
inline constexpr std::uint32_t kDisabledGrey = 0x808080;

// The six scheme colours, one set for the whole library, written 0xBBGGRR.
struct SchemeColors {
    std::uint32_t schemeBack = 0;
    std::uint32_t schemeLight = 0;
    std::uint32_t schemeDark = 0;
    std::uint32_t schemeFace = 0;
    std::uint32_t schemeValue = 0;
    std::uint32_t schemeText = 0;
};

// Sets the shared colours for Style 0..2; any other style leaves them.
KV_GAUGES_EXPORT void SetColorScheme(std::int16_t style);
KV_GAUGES_EXPORT SchemeColors &schemeColors();

// The gauge Background text, one value for all gauges.
KV_GAUGES_EXPORT QString &backgroundText();

// Value text with `decs` decimals and always a "." (a negative count is 0).
KV_GAUGES_EXPORT QString FormatValue(double value, int decs);

// Label step and divisor of a dial whose rounded span is `range`.
KV_GAUGES_EXPORT std::int32_t DialScale(std::int64_t range, std::int32_t &labelStep);

// Grid row spacing of a strip chart spanning `span`.
KV_GAUGES_EXPORT float GridStep(double span);

// Gives every child the font's family; sizes and weights stay.
KV_GAUGES_EXPORT void ApplyChildFonts(const QList<QWidget *> &children, const QFont &font);

// Scale label text: up to 7 significant digits, "." as decimal point
// whatever the locale, no group separators.
KV_GAUGES_EXPORT QString generalNumberText(float value);

// 0xBBGGRR to a colour.
KV_GAUGES_EXPORT QColor toQColor(std::uint32_t bgr);

// Rounds half to even into [lo, hi]; NaN gives 0.
KV_GAUGES_EXPORT std::int64_t roundClamped(double v, std::int64_t lo, std::int64_t hi);

} // namespace kv::gauges
