// Grid steps, label texts and colour rules of the chart axes.
#pragma once

#include <QString>

#include <cstdint>

namespace kv::chart
{

// 24-bit colour, red in the low byte (0xBBGGRR).
using Colour = std::uint32_t;

inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;

float AxisGridStep(float span);

// Seconds as "s.ss" below a minute, else "mm:ss.ss" with the minutes in a
// field of two characters.
QString FormatTime(float seconds);

// Label of an X grid value in speed and rpm modes, by the X grid step.
QString FormatXLabel(float value, float stepX);

// Divisor of a Y axis's labels by the channel's full scale: 1, 100 or 1000.
int YLabelDivisor(float chmax);
// Width of a vertical axis whose labels leave its name room.
inline constexpr int kAxisWidth = 30;
// A vertical axis's title: the channel's name and, when both are given,
// its unit in brackets.
QString AxisTitle(const QString &name, const QString &unit);

// Label of a Y grid value; `value` already holds the channel's lower bound.
QString FormatYLabel(float value, float stepY, int divisor);

Colour Darken(Colour c);
Colour Lighten(Colour c);
int Luma(Colour c);

// Contrast of two colours, 1 to 21 (relative luminances as for the web's
// legibility rules).
double RelativeLuminance(Colour c);
double ContrastRatio(Colour a, Colour b);

// Contrast chart texts aim for against their background (7:1, small text);
// where the ground allows less, they take the most it allows.
inline constexpr double kTextContrast = 7.0;

// `c`, or the nearest mix of it with white or black that reaches `ratio`
// against `background`.
Colour Readable(Colour c, Colour background, double ratio);

// Colour of axis texts and lines, and of a Y axis's grid lines. A light
// colour on a light `background` (a printed page) is darkened; any text
// colour is then mixed until it reads against the background.
Colour AxisTextColour(Colour c, bool dark, Colour background = 0);
Colour GridColour(Colour c, bool dark);

} // namespace kv::chart
