#include "ScaleFormat.h"

#include <cmath>

namespace kv::chart
{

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

QString FormatXLabel(float value, float stepX)
{
    if (stepX >= 1)
        return QString::asprintf("%4.0f", value);
    if (stepX >= 0.1f)
        return QString::asprintf("%4.1f", value);
    return QString::asprintf("%4.2f", value);
}

int YLabelDivisor(float chmax)
{
    if (chmax > 100000)
        return 1000;
    if (chmax > 1000)
        return 100;
    return 1;
}

QString FormatYLabel(float value, float stepY, int divisor)
{
    if (stepY < 0.1f)
        return QString::asprintf("%3.2f", value);
    if (stepY != std::floor(stepY))
        return QString::asprintf("%3.1f", value);
    return QString::asprintf("%3.0f", value / divisor);
}

Colour Darken(Colour c)
{
    return (c >> 1) & 0x7F7F7F;
}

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

Colour AxisTextColour(Colour c, bool dark, Colour background)
{
    if (dark)
        return Darken(c);
    if (Luma(c) < 80)
        return Lighten(c);
    // On a light page a light colour would all but vanish.
    return Luma(background) >= 128 && Luma(c) >= 150 ? Darken(c) : c;
}

Colour GridColour(Colour c, bool dark)
{
    return dark || Luma(c) >= 80 ? Darken(c) : c;
}

} // namespace kv::chart
