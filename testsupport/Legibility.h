// Legibility of a shown window, read from its widgets' palettes, fonts and
// geometry: texts wider (or, wrapped, taller) than the widget that shows
// them, texts whose contrast with their background is too low, and a window
// that is smaller than its content, off the screen, over another window's
// menu bar or not where it should first open.
#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class QFont;
class QWidget;

namespace kv::test
{

struct LegibilityFinding
{
    enum Kind { Cut, Contrast, Window };
    Kind kind = Cut;
    QString widget; // objectName, or the class inside its nearest named ancestor
    QString text;
    int needed = 0;     // Cut: pixels the text needs
    int available = 0;  // Cut: pixels the widget gives it
    double ratio = 0;   // Contrast: the measured ratio
    double minimum = 0; // Contrast: the ratio the text size asks for
    QString detail;     // what was measured ("width", "height", "elided", a window rule)
    QString describe() const;
};

// WCAG relative luminance (0 black .. 1 white) and contrast ratio (1 .. 21).
double RelativeLuminance(const QColor &colour);
double ContrastRatio(const QColor &a, const QColor &b);
// 18 pt and more, or 14 pt bold, is large text: 3:1 is enough; else 4.5:1.
double RequiredContrast(const QFont &font);

// Every text shown under `root`: labels, buttons, check boxes, radio
// buttons, group box titles, line edits and spin boxes, combo boxes, header
// sections, the cells of item views and read-only text boxes that scroll
// sideways. Hidden widgets and widgets scrolled
// out of view are skipped; disabled ones, and texts over the program's own
// widgets that paint their face themselves, are not held to a contrast.
QList<LegibilityFinding> CheckTexts(QWidget *root);

// Where a shown top-level window stands: at least its layout's minimum size
// with every child inside it, its frame within `screen`, clear of
// `menuBar` (a global rectangle, empty for none; pop-up menus may cover it) and centred over
// `centreOver` (its owner's frame, or the screen; empty: anywhere) as far as
// the screen allows, moved below the menu bar when it fits there.
struct PlacementRule
{
    QRect screen;
    QRect menuBar;
    QRect centreOver;
};
QList<LegibilityFinding> CheckWindow(QWidget *window, const PlacementRule &rule);

} // namespace kv::test
