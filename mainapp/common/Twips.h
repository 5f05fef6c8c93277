// Twips on screen: exactly 15 to a pixel.
#pragma once

#include <cmath>

namespace kv::common
{

inline constexpr int kTwipsPerPixel = 15;

inline int toPixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}
inline int toTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

} // namespace kv::common
