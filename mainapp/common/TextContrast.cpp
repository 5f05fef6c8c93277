/*
 * Computes the contrast ratio of two colours from their relative luminance, and steps a text
 * colour towards black or white until it reaches a required ratio against a background. LegibleOn
 * uses ContrastRatio both to pick the direction and to decide when to stop.
 */
#include "TextContrast.h"

#include <algorithm>
#include <cmath>

namespace kv::common
{
namespace
{

double luminance(const QColor &colour)
{
    const auto channel = [](int c) {
        const double s = c / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const QColor c = colour.toRgb();
    // The channels are linearised before weighting, so white gives 1 and black 0, and every ratio
    // lies between 1 and 21.
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor LegibleOn(const QColor &text, const QColor &back, double ratio)
{
    // Towards black on a background lighter than mid-grey, else towards white.
    const bool darken = ContrastRatio(back, Qt::black) >= ContrastRatio(back, Qt::white);
    const QColor start = text.toRgb();
    QColor c = start;
    // Each step mixes from the original colour, keeping 5% less of it, so step 20 reaches pure
    // black or white and the loop ends after at most 20 steps even if the ratio is never met; a
    // colour already legible is returned unchanged.
    for (int step = 1; step <= 20 && ContrastRatio(c, back) < ratio; ++step) {
        const double keep = 1.0 - step / 20.0;
        const auto mix = [&](int v) {
            return int(std::lround(darken ? v * keep : 255 - (255 - v) * keep));
        };
        c = QColor(mix(start.red()), mix(start.green()), mix(start.blue()));
    }
    return c;
}

} // namespace kv::common
