/*
 * Measures texts with the widgets' own fonts to widen table columns and captioned controls, and
 * sizes and places top-level windows inside the free part of a screen. Column fitting never
 * narrows: each shown column takes the largest of its current width, its cells' size hint and its
 * title's need. GrowControlsToText walks the widget tree recursively, widening captioned controls
 * and passing each container's overflow up to its caller. KeepOnScreen and PlaceOverOwner share
 * ownerOf and freeArea: both cap the window to the owner screen's available area below the menu
 * bar and above the status bar, less the frame margins; the first clamps the position, the second
 * centres.
 */
#include "WindowFit.h"

#include "mainapp/common/WindowPlacement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace kv::widgets
{

namespace
{

// Splits on runs of whitespace and drops empty pieces, so "Unit  price" measures "Unit" and
// "price" and keeps the wider; empty or blank text gives 0.
int longestWord(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")),
                                          Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

// The width a control's text needs; 0 for other widgets.
int textWidthOf(const QWidget *w)
{
    // The ampersands are removed because they mark a mnemonic rather than drawn text; the 8 pixels
    // of margin match the check in CutControls.
    if (const auto *p = qobject_cast<const QPushButton *>(w))
        return p->fontMetrics().horizontalAdvance(p->text().remove(QLatin1Char('&'))) + 8;
    const auto *label = qobject_cast<const QLabel *>(w);
    // A word-wrapping label is none of the types tested below, so it falls through to 0 and is
    // never widened.
    if (label && !label->wordWrap())
        return label->sizeHint().width();
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w))
        return w->sizeHint().width();
    return 0;
}

// Prefers the window of the parent widget; with no parent, returns the first visible main window
// found among the top-level widgets other than `window` itself, or nullptr when there is none.
QWidget *ownerOf(QWidget *window)
{
    if (QWidget *parent = window->parentWidget())
        return parent->window();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != window && top->isVisible() && qobject_cast<QMainWindow *>(top))
            return top;
    return nullptr;
}

// The free area of the owner's screen between the owner's menu bar and its
// status bar, which stay readable.
QRect freeArea(QWidget *window, QWidget *owner)
{
    // Falls back from the owner's screen to the window's, then to the primary screen, and finally
    // to a fixed 1024×768 area when no screen exists at all.
    const QScreen *screen = owner ? owner->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (auto *main = qobject_cast<QMainWindow *>(owner)) {
        const QMenuBar *bar = main->menuBar();
        if (bar && bar->isVisible()) {
            // The menu bar's bottom edge in global coordinates; the top only moves down, never up.
            const int below = bar->mapToGlobal(QPoint(0, bar->height())).y();
            area.setTop(std::max(area.top(), below));
        }
        // findChildren also finds status bars of nested windows, so the window() check keeps only
        // those belonging to `main` itself.
        for (const QStatusBar *status : main->findChildren<QStatusBar *>())
            if (status->isVisible() && status->window() == main) {
                // One pixel above the status bar. It is applied only while it stays below the
                // area's top, so the area cannot become empty or inverted.
                const int above = status->mapToGlobal(QPoint(0, 0)).y() - 1;
                if (above > area.top())
                    area.setBottom(std::min(area.bottom(), above));
            }
    }
    return area;
}

} // namespace

void FitColumnsToText(QTableWidget *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    const bool wraps = header->defaultAlignment() & Qt::TextWordWrap;
    const QFontMetrics fm(header->font());
    // Twice the style's header margin plus 6 pixels; a margin of 4 gives a pad of 14.
    const int pad = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 6;
    int headerHeight = header->minimumHeight();
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->columnWidth(c) <= 0 || grid->isColumnHidden(c))
            continue;
        const QTableWidgetItem *h = grid->horizontalHeaderItem(c);
        const QString title = h ? h->text() : QString();
        // QTableView overrides sizeHintForColumn as protected, so the call goes through the public
        // declaration of the base class.
        const int cells = static_cast<const QAbstractItemView *>(grid)->sizeHintForColumn(c);
        const int titleWidth =
            wraps ? longestWord(fm, title) + pad : header->sectionSizeHint(c);
        // Because the current width is part of the maximum, a column is never made narrower.
        const int width = std::max({grid->columnWidth(c), cells, titleWidth});
        grid->setColumnWidth(c, width);
        // The title is wrapped at the column width minus the padding; 10000 stands for an
        // unbounded height, so only the wrapped lines decide the measured height.
        if (wraps)
            headerHeight = std::max(
                headerHeight,
                fm.boundingRect(QRect(0, 0, width - pad, 10000), Qt::TextWordWrap, title)
                        .height() +
                    pad);
    }
    // The minimum becomes the tallest wrapped title. The maximum is raised only when it was lower,
    // so the header can always reach that height.
    header->setMinimumHeight(headerHeight);
    header->setMaximumHeight(std::max(header->maximumHeight(), headerHeight));
}

void WidenColumnToCell(QTableWidget *grid, int row, int col)
{
    if (grid->columnWidth(col) <= 0 || grid->isColumnHidden(col))
        return;
    const QAbstractItemView *view = grid;
    // Row -1 measures the header section; any other row measures the size hint of that single
    // cell.
    const int need = row < 0 ? grid->horizontalHeader()->sectionSizeHint(col)
                             : view->sizeHintForIndex(grid->model()->index(row, col)).width();
    if (need > grid->columnWidth(col))
        grid->setColumnWidth(col, need);
}

QSize TableContentSize(const QTableWidget *grid)
{
    // The frame counts on both sides; length() is the sum of all section sizes, so the result
    // shows every row and column without scroll bars.
    const int frame = 2 * grid->frameWidth();
    const QHeaderView *top = grid->horizontalHeader();
    const QHeaderView *left = grid->verticalHeader();
    const int headerHeight = top->isVisible() || !top->isHidden()
                                 ? std::max(top->minimumHeight(), top->sizeHint().height())
                                 : 0;
    const int leftWidth = left->isHidden() ? 0 : left->sizeHint().width();
    return {frame + leftWidth + top->length(), frame + headerHeight + left->length()};
}

int GrowControlsToText(QWidget *root)
{
    // Controls grow to their text; a container without a layout grows by
    // what its children overflow, one with a layout (a tab widget's stack)
    // passes the overflow up to its own container.
    const int inset = qobject_cast<QGroupBox *>(root) ? 3 : 0;
    const QRect room = root->contentsRect().adjusted(0, 0, -inset, 0);
    int overflow = 0;
    for (QWidget *child : root->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        if (qobject_cast<QLabel *>(child) || qobject_cast<QAbstractButton *>(child) ||
            qobject_cast<QComboBox *>(child)) {
            // Widens a control to its text but never shrinks it.
            child->resize(std::max(child->width(), textWidthOf(child)), child->height());
        } else if (const int grown = GrowControlsToText(child); grown > 0) {
            // A child that has its own layout is not resized. Its overflow is passed up as it is,
            // and `continue` skips the edge comparison below for that child.
            if (child->layout()) {
                overflow = std::max(overflow, grown);
                continue;
            }
            child->resize(child->width() + grown, child->height());
        }
        // With a layout, widths are compared; without one, right edges in root coordinates are
        // compared. For example, a room whose right edge is 199 and a child whose right edge is
        // 230 give an overflow of 31.
        overflow = std::max(overflow, root->layout() ? child->width() - room.width()
                                                     : child->geometry().right() - room.right());
    }
    return overflow;
}

void KeepOnScreen(QWidget *window, QSize needed)
{
    const QRect area = freeArea(window, ownerOf(window));
    // The frame's margins, known once the window shows.
    const QSize frame = window->frameGeometry().size() - window->size();
    // A 400×300 window that needs 500×250, in a 1000×700 area with 10×30 of frame, gets 500×300.
    // Capping to the area makes the clamp bounds below ordered.
    const QSize size = window->size().expandedTo(needed).boundedTo(area.size() - frame);
    window->resize(size);
    const QSize outer = size + frame;
    // area.right() + 1 minus the outer width is the last x at which the whole frame still fits
    // inside the area.
    const int x = std::clamp(window->x(), area.left(), area.right() + 1 - outer.width());
    const int y = std::clamp(window->y(), area.top(), area.bottom() + 1 - outer.height());
    window->move(x, y);
}

void PlaceOverOwner(QWidget *window, QSize needed)
{
    QWidget *owner = ownerOf(window);
    const QRect area = freeArea(window, owner);
    const QSize frame = window->frameGeometry().size() - window->size();
    // The same size rule as in KeepOnScreen is applied before centring.
    const QSize size = window->size().expandedTo(needed).boundedTo(area.size() - frame);
    window->resize(size);
    kv::common::CentreWindow(window);
}

void LimitListRows(QComboBox *combo, int rows)
{
    // Styles that open the list over the box show every entry, up to the
    // screen's height, whatever the box's limit says.
    combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    combo->setMaxVisibleItems(rows);
    // The list as wide as its longest entry, beside its scroll bar, also
    // over a narrow cell.
    QAbstractItemView *list = combo->view();
    // The widest entry, plus the scroll bar, plus the frame on both sides.
    list->setMinimumWidth(list->sizeHintForColumn(0) +
                          list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth());
}

} // namespace kv::widgets
