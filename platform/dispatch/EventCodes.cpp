/*
 * Packs Qt mouse-button and modifier flags into the controls' numeric event codes by OR-ing one
 * bit per recognised flag. Any other button or modifier, such as Back or Keypad, adds nothing.
 */
#include "EventCodes.h"

namespace kv::dispatch
{

short ButtonCode(Qt::MouseButtons buttons)
{
    short code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

short ShiftCode(Qt::KeyboardModifiers modifiers)
{
    short code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

} // namespace kv::dispatch
