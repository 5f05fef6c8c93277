// The light green of the windows' confirming buttons.
#pragma once

#include <QPushButton>

namespace kv::chartui
{

inline void MakeGreen(QPushButton *button)
{
    QPalette green = button->palette();
    green.setColor(QPalette::Button, QColor(0x80, 0xFF, 0x80));
    button->setPalette(green);
    button->setAutoFillBackground(true);
}

} // namespace kv::chartui
