// Window placement: left, top, width, height (twips, 15 per pixel) and
// state, stored under the window's name followed by a suffix, key "window".
#pragma once

#include "Twips.h"

#include <QSize>
#include <QString>

class QSize;
class QWidget;

namespace kv::common
{

class App;

// Windows the user can resize and maximise; the others keep their size.
bool IsResizableWindow(const QString &name);

// Applies the stored placement (left at least -20000 twips, a top below
// 500 twips becomes 0, resizable windows at least 3000 x 2300 twips, state
// normal or maximised); a window that would show on no screen is centred on
// the primary one. False when nothing is stored.
bool LoadWindowPos(App &app, QWidget *window, const QString &suffix = {});

// A window's first placement: centred over its owner (on the primary
// screen without one), inside the available area of that screen and below
// the owner's menu bar (shortened to fit there).
void CentreOverOwner(QWidget *window);

// Grows the window to the size its content needs, but no larger than the
// available area of its screen.
void GrowToContent(QWidget *window, const QSize &need);

// For a window whose content needs `needed` pixels: applies the stored
// placement when it is at least that large and lies whole on one screen;
// otherwise the window takes `needed` and is centred on the primary screen.
// True when the stored placement was applied.
bool LoadWindowPlacement(App &app, QWidget *window, const QString &suffix, QSize needed);

// Stores the placement; a minimised window keeps the one stored before.
void SaveWindowPos(App &app, QWidget *window, const QString &suffix = {});

} // namespace kv::common
