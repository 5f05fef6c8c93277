// Twips on screen: exactly 15 to a pixel.
#pragma once

#include "ArrangeMain.h"

#include <QRect>

#include <cmath>

namespace kv::mainwindow
{

constexpr int kTwipsPerPixel = 15;

inline int toPixels(int twips)
{
    return static_cast<int>(std::lround(twips / double(kTwipsPerPixel)));
}
inline int toTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}
inline QRect toPixels(const TwipRect &r)
{
    return {toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height)};
}

} // namespace kv::mainwindow
