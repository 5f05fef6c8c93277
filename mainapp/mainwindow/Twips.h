// Twips on screen for the main window's panes.
#pragma once

#include "ArrangeMain.h"

#include "mainapp/common/Twips.h"

#include <QRect>

namespace kv::mainwindow
{

using kv::common::kTwipsPerPixel;
using kv::common::toPixels;
using kv::common::toTwips;

inline QRect toPixels(const TwipRect &r)
{
    return {toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height)};
}

} // namespace kv::mainwindow
