/*
 * Mirrors the test row store in the main window's table widget. Store row r, with row 0 holding
 * the titles, is widget row r - 1, and looks_ keeps each row's mark and colours at that same
 * index. The store's reset, insert, remove, data and header signals refill items. The store's
 * current row and the operator's cell moves are kept in step, with syncing_ stopping the view's
 * own moves from feeding back into the store. Column widths in twips are shared with the settings'
 * array: text can only widen a shown column, and an operator's resize is written back.
 */
#include "TestGridView.h"

#include "GridColumns.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/Colours.h"
#include "mainapp/common/Twips.h"
#include "mainapp/widgets/WindowFit.h"

#include <QHeaderView>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTableWidget>

#include <algorithm>

namespace kv::testgrid
{

namespace
{

using kv::common::toPixels;

// The check mark of a shown test.
const QIcon &checkMark()
{
    // Drawn once, on first use, and shared by every marked cell.
    static const QIcon icon = [] {
        QPixmap pixmap(12, 12);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(2, 6), QPointF(5, 9), QPointF(10, 2)}));
        return QIcon(pixmap);
    }();
    return icon;
}

QColor textOn(QColor back)
{
    // Packs the colour with red in the low byte and blue in the third. Backs whose brightness is
    // under 128 get white text, all others black.
    return kv::common::ColorBrightness(back.red() | back.green() << 8 | back.blue() << 16) < 128
               ? QColor(Qt::white)
               : QColor(Qt::black);
}

} // namespace

TestGridView::TestGridView(const kv::common::App &app, kv::analysis::TestGrid &store,
                           QTableWidget *grd, bool &cargando, std::array<int, 44> &widthsTwips)
    : app_(app), store_(store), grd_(grd), cargando_(cargando), widths_(widthsTwips)
{
    using kv::analysis::TestGrid;
    grd_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without a minimum of 0, a width of 0 could not hide a column.
    grd_->horizontalHeader()->setMinimumSectionSize(0);
    grd_->setColumnCount(kTestColumns);
    connect(&store_, &TestGrid::modelReset, this, &TestGridView::rebuild);
    connect(&store_, &TestGrid::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                // While rows are inserted the widget may move its current cell; syncing_ keeps
                // those moves out of the store until the scope ends.
                QScopedValueRollback<bool> hold(syncing_, true);
                for (int r = first; r <= last; ++r) {
                    grd_->insertRow(r);
                    looks_.insert(r, Look{});
                    // The signal's row r is store row r + 1, one below the titles. Each new row
                    // starts with a default Look, which is marked.
                    fillRow(r + 1);
                }
                showCurrentRow();
            });
    connect(&store_, &TestGrid::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                QScopedValueRollback<bool> hold(syncing_, true);
                // Removing from the last row down keeps the indices of rows not yet removed valid.
                for (int r = last; r >= first; --r) {
                    grd_->removeRow(r);
                    looks_.removeAt(r);
                }
                showCurrentRow();
            });
    connect(&store_, &TestGrid::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                // Rows are offset by one, as for inserts.
                for (int r = from.row(); r <= to.row(); ++r)
                    for (int c = from.column(); c <= to.column(); ++c)
                        fillCell(r + 1, c);
            });
    connect(&store_, &TestGrid::headerDataChanged, this,
            [this](Qt::Orientation, int first, int last) { fillHeader(first, last); });
    connect(&store_, &TestGrid::currentRowChanged, this, &TestGridView::showCurrentRow);
    connect(grd_, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { userMovedTo(row, col); });
    connect(grd_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int col, int, int pixels) { widthChanged(col, pixels); });
    rebuild();
}

void TestGridView::rebuild()
{
    QScopedValueRollback<bool> hold(syncing_, true);
    // The widget gets one row fewer than the store, since the titles row is shown as the header.
    // Every Look is reset to its default.
    grd_->setRowCount(store_.Rows() - 1);
    looks_ = QList<Look>(store_.Rows() - 1);
    fillHeader(0, kTestColumns - 1);
    for (int r = 1; r < store_.Rows(); ++r)
        fillRow(r);
    showCurrentRow();
}

void TestGridView::fillHeader(int first, int last)
{
    for (int c = first; c <= last; ++c) {
        QTableWidgetItem *h = grd_->horizontalHeaderItem(c);
        if (h == nullptr) {
            h = new QTableWidgetItem;
            grd_->setHorizontalHeaderItem(c, h);
        }
        h->setText(store_.TextMatrix(0, c));
        // Row -1 widens the column to its title.
        widenFor(-1, c);
    }
}

QTableWidgetItem *TestGridView::item(int row, int col)
{
    // Items are made on first use, selectable but without the editable flag, so typing never goes
    // into the widget's items.
    QTableWidgetItem *it = grd_->item(row - 1, col);
    if (it == nullptr) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grd_->setItem(row - 1, col, it);
    }
    return it;
}

void TestGridView::fillRow(int row)
{
    for (int c = 0; c < kTestColumns; ++c)
        fillCell(row, c);
}

void TestGridView::fillCell(int row, int col)
{
    // Row 0 (titles) and rows outside looks_ are ignored.
    if (row < 1 || row > looks_.size())
        return;
    QTableWidgetItem *it = item(row, col);
    const Look &look = looks_[row - 1];
    if (col == 0) {
        it->setIcon(look.mark ? checkMark() : QIcon());
    } else if (const QString shown = CellText(app_, col, store_.TextMatrix(row, col));
               it->text() != shown) {
        it->setText(shown);
        widenFor(row - 1, col);
    }
    const QColor back = this->back(row, col);
    it->setBackground(back.isValid() ? QBrush(back) : QBrush());
    // Cells the operator does not edit carry a text colour of their own.
    if (col == kPowerCol || col == kTorqueCol)
        it->setForeground(back.isValid() ? textOn(back) : QColor(Qt::black));
    else
        it->setForeground(store_.grey(row, col) ? QBrush(QColor(0x30, 0x30, 0x30)) : QBrush());
}

QColor TestGridView::back(int row, int col) const
{
    if (row < 1 || row > looks_.size())
        return {};
    if (col == kPowerCol)
        return looks_[row - 1].power;
    if (col == kTorqueCol)
        return looks_[row - 1].torque;
    // Grey cells take kGreyRgb; all other cells have no back colour.
    return store_.grey(row, col) ? QColor::fromRgb(kGreyRgb) : QColor();
}

void TestGridView::setTestColours(int row, QColor power, QColor torque)
{
    if (row < 1 || row > looks_.size())
        return;
    looks_[row - 1].power = power;
    looks_[row - 1].torque = torque;
    fillCell(row, kPowerCol);
    fillCell(row, kTorqueCol);
}

void TestGridView::setMark(int row, bool shown)
{
    if (row < 1 || row > looks_.size())
        return;
    looks_[row - 1].mark = shown;
    fillCell(row, 0);
}

bool TestGridView::mark(int row) const
{
    return row >= 1 && row <= looks_.size() && looks_[row - 1].mark;
}

void TestGridView::showCurrentRow()
{
    const int row = store_.Row() - 1;
    // Leaving the current cell alone when it already matches avoids a needless currentCellChanged.
    if (row == grd_->currentRow())
        return;
    // cargando is held so that handlers checking the loading flag, such as the grid's row-change
    // handler, ignore this move. Both flags return to their old values at scope end.
    QScopedValueRollback<bool> hold(syncing_, true), loading(cargando_, true);
    if (row < 0)
        grd_->setCurrentCell(-1, -1);
    else
        grd_->setCurrentCell(row, std::max(grd_->currentColumn(), 0));
}

void TestGridView::userMovedTo(int widgetRow, int widgetCol)
{
    // Moves made by the view itself and moves to no row never reach the store.
    if (syncing_ || widgetRow < 0)
        return;
    store_.setCol(widgetCol);
    store_.setRow(widgetRow + 1);
}

void TestGridView::applyWidths()
{
    // Stored twips are converted to pixels; 0 keeps a column hidden.
    for (int c = 0; c < kTestColumns; ++c)
        grd_->setColumnWidth(c, toPixels(widths_[c]));
    // A stored width never cuts a title or a cell.
    kv::widgets::FitColumnsToText(grd_);
}

void TestGridView::widenFor(int widgetRow, int col)
{
    // Only a column the settings show; a hidden one keeps its 0.
    if (widths_[col] > 0)
        kv::widgets::WidenColumnToCell(grd_, widgetRow, col);
}

void TestGridView::widthChanged(int col, int pixels)
{
    // Twips that round to the same pixels are kept as they were stored.
    if (col >= 0 && col < kTestColumns && toPixels(widths_[col]) != pixels)
        widths_[col] = kv::common::toTwips(pixels);
}

} // namespace kv::testgrid
