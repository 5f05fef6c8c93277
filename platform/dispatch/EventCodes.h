// Mouse button and shift-state codes that the controls' events carry:
// buttons left 1, right 2, middle 4; shift 1, control 2, alt 4.
#pragma once

#include <Qt>

namespace kv::dispatch
{

short ButtonCode(Qt::MouseButtons buttons);
short ShiftCode(Qt::KeyboardModifiers modifiers);

} // namespace kv::dispatch
