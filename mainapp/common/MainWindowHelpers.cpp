/*
 * Makes main-window controls follow the chart control's state. Toggle buttons are coloured through
 * HighlightButton from a chart flag, and the averaging toggle also shows or hides two grid
 * columns. A label pops up over the chart's bottom-right corner, and toolbar actions are created
 * named by their key.
 */
#include "MainWindowHelpers.h"

#include "WindowPos.h"

#include "chartcontrol/KVView38.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace kv::common
{

void HighlightButton(QAbstractButton *button, bool on)
{
    // Only the Button role of a copied palette changes; off takes the window's background colour.
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button,
                     on ? kHighlight : button->window()->palette().color(QPalette::Window));
    button->setPalette(palette);
}

void UpdateManualButton(const kv::chart::KVView38 &chart, QAbstractButton *cmdManual)
{
    HighlightButton(cmdManual, chart.AutoScale() == 0);
}

void UpdateAverageButton(const kv::chart::KVView38 &chart, QAbstractButton *cmdRanges,
                         QTableWidget *grid)
{
    const bool on = chart.EnableAverageHP() != 0;
    HighlightButton(cmdRanges, on);
    // 1000 twips in pixels: at 15 twips per pixel, 1000 / 15 = 66.7 rounds to 67.
    const int shown = static_cast<int>(std::lround(1000.0 / kTwipsPerPixel));
    // The base-class pointer is used because sizeHintForColumn is public on QAbstractItemView.
    const QAbstractItemView *view = grid;
    for (int col : {5, 6}) {
        // Shown no narrower than its title and cells, as the grid's next
        // fit would widen it: a width the operator did not set never
        // moves when nothing changed.
        if (!on)
            grid->setColumnWidth(col, 0);
        else if (grid->columnWidth(col) == 0)
            grid->setColumnWidth(col, std::max({shown, view->sizeHintForColumn(col),
                                                grid->horizontalHeader()->sectionSizeHint(col)}));
    }
}

void UpdateGroupColorsButton(const kv::chart::KVView38 &chart, QAbstractButton *cmdGroupColors)
{
    HighlightButton(cmdGroupColors, chart.GroupChannelColors() != 0);
}

void ShowPopup(QLabel *lblPopup, const QWidget *chart, int &lblpopup_count, const QString &text)
{
    if (!text.isEmpty()) {
        // The caller's counter restarts at 10; an empty text only re-places the popup without
        // restarting it.
        lblpopup_count = 10;
        lblPopup->setText(text);
    }
    lblPopup->adjustSize();
    // The chart's bottom-right corner is mapped into the parent's coordinates, so the move puts
    // the label's own bottom-right corner there.
    QPoint corner = chart->mapToGlobal(QPoint(chart->width(), chart->height()));
    if (const QWidget *parent = lblPopup->parentWidget())
        corner = parent->mapFromGlobal(corner);
    lblPopup->move(corner - QPoint(lblPopup->width(), lblPopup->height()));
    lblPopup->raise();
    lblPopup->show();
}

QAction *AddToolbarButton(QToolBar *toolbar, const QString &key, const QString &toolTip,
                          const IconProvider &icons)
{
    if (key.isEmpty())
        return toolbar->addSeparator();
    // With no provider the icon is empty; the key becomes the action's object name.
    QAction *action = toolbar->addAction(icons ? icons(key) : QIcon(), QString());
    action->setObjectName(key);
    action->setToolTip(toolTip);
    return action;
}

} // namespace kv::common
