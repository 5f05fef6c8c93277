/*
 * Maps values to pixels linearly as (value - minValue) x factor + origin, where factor = pixels /
 * range x zoom x 0.9. Setup clamps its inputs so that factor is never nearer zero than 0.0001, and
 * ToValue inverts the mapping.
 */
#include "AxisTransform.h"

#include <cmath>

namespace kv::chart
{

void AxisTransform::Setup(float minValue_, float range_, float origin_, float pixels_, float zoom_)
{
    // NaN fails every comparison below; such inputs fall back to the
    // transform's safe defaults instead.
    if (!(range_ >= 1))
        range_ = 1;
    if (std::isnan(pixels_))
        pixels_ = 1;
    if (pixels_ >= 0 && pixels_ < 1)
        pixels_ = 1;
    else if (pixels_ < 0 && pixels_ >= -1)
        pixels_ = -1;
    if (!(zoom_ >= 0.5f))
        zoom_ = 0.5f;
    minValue = std::isfinite(minValue_) ? minValue_ : 0;
    range = range_;
    origin = std::isfinite(origin_) ? origin_ : 0;
    pixels = pixels_;
    zoom = zoom_;
    // E.g. 500 pixels over a range of 100 at zoom 1 gives 4.5 pixels per unit.
    float f = static_cast<float>(static_cast<double>(pixels) / range * zoom * 0.9);
    if (f >= 0 && f < 0.0001f)
        f = 0.0001f;
    else if (f < 0 && f > -0.0001f)
        f = -0.0001f;
    factor = f;
}

float AxisTransform::ToValue(int pixel) const
{
    float p = static_cast<float>(pixel);
    // With a positive factor, pixels left of origin read as minValue.
    if (factor > 0 && p < origin)
        p = origin;
    return (p - origin) / factor + minValue;
}

} // namespace kv::chart
