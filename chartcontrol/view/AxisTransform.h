// One linear value-to-pixel mapping of a chart axis.
#pragma once

namespace kv::chart
{

// Pixel results are kept within this magnitude, so later arithmetic on them
// (tick lengths, panel offsets) never overflows.
inline constexpr int kPixelLimit = 1000000;

// Truncates toward zero after clamping to the pixel limit; NaN gives 0.
inline int clampToPixel(double v)
{
    if (!(v == v))
        return 0;
    if (v > kPixelLimit)
        return kPixelLimit;
    if (v < -kPixelLimit)
        return -kPixelLimit;
    return static_cast<int>(v);
}

class AxisTransform
{
public:
    virtual ~AxisTransform() = default;

    void Setup(float minValue, float range, float origin, float pixels, float zoom);
    int ToPixel(float value) const { return clampToPixel((value - minValue) * factor + origin); }
    float ToValue(int pixel) const;

    float range = 1;
    float minValue = 0;
    float origin = 0;
    float pixels = 1;
    float zoom = 1;
    float factor = 1;
};

} // namespace kv::chart
