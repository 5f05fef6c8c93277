// Background colours of the panel's boxes and labels (0xBBGGRR values of
// the original become QColor here).
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace kv::setup
{

inline const QColor kLightYellow(0xFF, 0xFF, 0xD0); // typed weather values
inline const QColor kLightGrey(0xE0, 0xE0, 0xE0);   // deceleration following the ramp
inline const QColor kWhite(0xFF, 0xFF, 0xFF);

// The box's base (a text box) and window (a label) colour.
inline void setBoxColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

} // namespace kv::setup
