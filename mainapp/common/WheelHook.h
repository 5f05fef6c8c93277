// Mouse-wheel forwarding: while a window is hooked, each vertical wheel turn
// over it is handed to the window's mousewheel() before the window's own
// handling; spin and combo boxes under the pointer do not step as well.
#pragma once

class QWidget;

namespace kv::common
{

class MouseWheelTarget
{
public:
    virtual ~MouseWheelTarget() = default;
    // MouseKeys: buttons and keys held (left 1, right 2, Shift 4, Ctrl 8,
    // middle 16, back 32, forward 64); Rotation: 120 per notch, positive
    // away from the user; Xpos, Ypos: screen position of the pointer.
    virtual void mousewheel(int &MouseKeys, int &Rotation, int &Xpos, int &Ypos) = 0;
};

// Hooking a hooked window or unhooking one that is not hooked does nothing.
void HookWheel(QWidget *window, MouseWheelTarget *target);
void UnhookWheel(QWidget *window);
bool IsWheelHooked(const QWidget *window);

// The screen point lies on the window's frame rectangle (a control's own
// rectangle on the screen), edges included.
bool IsOverWindow(const QWidget *window, int x, int y);

} // namespace kv::common
