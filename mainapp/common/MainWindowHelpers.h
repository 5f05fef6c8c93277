// Helpers that set controls of the main window from the chart control:
// highlighted toggle buttons, the result popup, toolbar buttons.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QTableWidget;
class QToolBar;
class QWidget;

namespace kv::chart
{
class KVView38;
}

namespace kv::common
{

// Light blue of a toggle button that is on.
inline const QColor kHighlight(160, 160, 255);

// Highlighted, or in the colour of its window.
void HighlightButton(QAbstractButton *button, bool on);

// "Manual" is highlighted while the chart scales by hand.
void UpdateManualButton(const kv::chart::KVView38 &chart, QAbstractButton *cmdManual);
// "HP average" is highlighted while the chart averages power; the grid's
// columns 5 and 6 then show (where hidden: 1000 twips, or their title's or
// cells' width when wider), else they hide.
void UpdateAverageButton(const kv::chart::KVView38 &chart, QAbstractButton *cmdRanges,
                         QTableWidget *grid);
void UpdateGroupColorsButton(const kv::chart::KVView38 &chart, QAbstractButton *cmdGroupColors);

// A non-empty text is shown and restarts the countdown (10 run-timer
// ticks); the popup then sits in the chart's bottom-right corner, visible.
void ShowPopup(QLabel *lblPopup, const QWidget *chart, int &lblpopup_count, const QString &text);

using IconProvider = std::function<QIcon(const QString &key)>;

// Adds a button named `key` with the icon of that key and the tool tip; an
// empty key adds a separator.
QAction *AddToolbarButton(QToolBar *toolbar, const QString &key, const QString &toolTip,
                          const IconProvider &icons);

} // namespace kv::common
