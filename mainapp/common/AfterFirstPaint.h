// Work that a window's first picture does not need, run once that picture
// is on the screen.
#pragma once

#include <functional>

class QWidget;

namespace kv::common
{

// Runs `work` from the event loop after `window` was first painted (once;
// never if the window goes first).
void AfterFirstPaint(QWidget *window, std::function<void()> work);

} // namespace kv::common
