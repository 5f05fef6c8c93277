/*
 * Works out the grid steps and label texts of the chart axes and the colours of axis texts and
 * grid lines. The step and label functions are separate: the step from AxisGridStep feeds
 * FormatXLabel and FormatYLabel. YLabelDivisor sets how far Y labels are scaled down. The colour
 * functions build on each other: AxisTextColour picks a base with Darken, Lighten and Luma, then
 * hands it to Readable, which tests candidates with ContrastRatio.
 */
#include "ScaleFormat.h"

#include <algorithm>
#include <cmath>

namespace kv::chart
{

// Returns the step of the first row whose limit is at least span. For example, 180 gives 20, since
// 150 < 180 <= 220. Spans of 0 or below give 0.01. Spans above 1000000, and NaN, fail every row
// and get 500000.
float AxisGridStep(float span)
{
    static const struct {
        float limit;
        float step;
    } table[] = {{0.1f, 0.01f},   {0.2f, 0.02f},   {0.5f, 0.05f},    {1, 0.1f},     {2, 0.2f},
                 {5, 0.5f},       {10, 1},         {20, 2},          {50, 5},       {100, 10},
                 {150, 15},       {220, 20},       {500, 50},        {1200, 100},   {2000, 250},
                 {5000, 500},     {10000, 1000},   {15000, 2000},    {30000, 3000}, {50000, 5000},
                 {100000, 10000}, {500000, 50000}, {1000000, 100000}};
    for (const auto &row : table)
        if (span <= row.limit)
            return row.step;
    return 500000;
}

// Divides by 60 and truncates toward zero. For example, 125.5 gives m = 2 and s = 5.5, printed as
// " 2:5.50".
QString FormatTime(float seconds)
{
    // Minutes stay in range and NaN never reaches the integer conversion.
    const double scaled = std::isfinite(seconds) ? seconds * 0.016666668f : 0.0;
    const int m = static_cast<int>(std::fmax(std::fmin(scaled, 1e6), -1e6));
    const float s = seconds - 60.0f * m;
    if (m == 0)
        return QString::asprintf("%3.2f", s);
    return QString::asprintf("%2d:%3.2f", m, s);
}

// A step of 0.5, for example, prints one decimal.
QString FormatXLabel(float value, float stepX)
{
    if (stepX >= 1)
        return QString::asprintf("%4.0f", value);
    if (stepX >= 0.1f)
        return QString::asprintf("%4.1f", value);
    return QString::asprintf("%4.2f", value);
}

// A full scale of 5000, for example, gives 100; 100000 itself still gives 100.
int YLabelDivisor(float chmax)
{
    if (chmax > 100000)
        return 1000;
    if (chmax > 1000)
        return 100;
    return 1;
}

// Because the unit is trimmed, a unit of only spaces leaves the name alone; "Power" with "kW "
// gives "Power (kW)".
QString AxisTitle(const QString &name, const QString &unit)
{
    const QString u = unit.trimmed();
    if (name.isEmpty() || u.isEmpty())
        return name;
    return name + QStringLiteral(" (") + u + QLatin1Char(')');
}

// Only whole steps divide: a step of 2000 with divisor 1000 prints 150000 as "150". Fractional
// steps print the value as it is.
QString FormatYLabel(float value, float stepY, int divisor)
{
    if (stepY < 0.1f)
        return QString::asprintf("%3.2f", value);
    if (stepY != std::floor(stepY))
        return QString::asprintf("%3.1f", value);
    return QString::asprintf("%3.0f", value / divisor);
}

// Halves each byte; the mask drops the bit each byte would shift into its lower neighbour, e.g.
// 0xFF8040 gives 0x7F4020.
Colour Darken(Colour c)
{
    return (c >> 1) & 0x7F7F7F;
}

// Each byte loses its low bit, gains 0x60 and is capped at 0xFE before shifting, so no byte spills
// into the next; 0x10 gives 0x70, 0xC0 gives 0xFE.
Colour Lighten(Colour c)
{
    Colour out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const Colour b = ((c >> shift) & 0xFE) + 0x60;
        out |= (b > 0xFE ? 0xFE : b) << shift;
    }
    return out;
}

int Luma(Colour c)
{
    return static_cast<int>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3;
}

// Byte i = 0 is red, matching the 0xBBGGRR layout. The result runs from 0 for black to 1 for
// white.
double RelativeLuminance(Colour c)
{
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722}; // red, green, blue
    for (int i = 0; i < 3; ++i) {
        const double v = static_cast<double>((c >> (8 * i)) & 0xFF) / 255.0;
        sum += weights[i] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double ContrastRatio(Colour a, Colour b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // Symmetric in a and b; black against white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colour Readable(Colour c, Colour background, double ratio)
{
    // Mixes the colour towards white or black, whichever the background
    // leaves more room for, until the text stands out; the hue stays.
    const Colour target = ContrastRatio(kWhite, background) >= ContrastRatio(kBlack, background)
                              ? kWhite
                              : kBlack;
    constexpr int kSteps = 32;
    // Step 0 is c itself, so a colour that already reads is returned unchanged. Each of the 32
    // steps moves 1/32 of the way, with integer truncation. If no mix reaches the ratio, the pure
    // target is returned.
    for (int step = 0; step <= kSteps; ++step) {
        Colour mixed = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int from = static_cast<int>((c >> shift) & 0xFF);
            const int to = static_cast<int>((target >> shift) & 0xFF);
            mixed |= static_cast<Colour>(from + (to - from) * step / kSteps) << shift;
        }
        if (ContrastRatio(mixed, background) >= ratio)
            return mixed;
    }
    return target;
}

Colour AxisTextColour(Colour c, bool dark, Colour background)
{
    // dark takes precedence; otherwise a colour with Luma below 80 is lifted before the
    // light-on-light test.
    Colour base = c;
    if (dark)
        base = Darken(c);
    else if (Luma(c) < 80)
        base = Lighten(c);
    else if (Luma(background) >= 128 && Luma(c) >= 150)
        base = Darken(c); // on a light page a light colour would all but vanish
    return Readable(base, background, kTextContrast);
}

Colour GridColour(Colour c, bool dark)
{
    // Only a colour with Luma below 80 on a light chart keeps its full strength.
    return dark || Luma(c) >= 80 ? Darken(c) : c;
}

} // namespace kv::chart
