// Windows opened beside the main window take the keyboard focus each time
// they show, so their own keys (Esc closes them) reach them and not the
// window below.
#pragma once

class QWidget;

namespace kv::common
{

void TakeFocusWhenShown(QWidget *window);

// Shows `window`, open or not, above the others with the focus: its
// command given again while it is open brings it back.
void BringForward(QWidget *window);

} // namespace kv::common
