/*
 * Keeps the test grid's cells in memory and serves them as a Qt table model. Grid row 0 is
 * titles_, grid row k is rows_[k - 1], and model row r maps to grid row r + 1. Each setter checks
 * bounds and then emits the matching model signal. Inserting, removing or resetting rows goes
 * through the begin/end calls before setRow clamps the current row again.
 */
#include "TestGrid.h"

#include <QColor>

#include <algorithm>

namespace kv::analysis
{

namespace
{
bool isColumn(int col)
{
    return col >= 0 && col < kTestColumns;
}
const QColor kGrey(160, 160, 160);
} // namespace

TestGrid::TestGrid(QObject *parent) : QAbstractTableModel(parent) {}

QString TestGrid::TextMatrix(int row, int col) const
{
    if (!isColumn(col))
        return {};
    if (row == 0)
        return titles_[col];
    return isTestRow(row) ? rows_[row - 1].cells[col] : QString();
}

void TestGrid::setTextMatrix(int row, int col, const QString &text)
{
    if (!isColumn(col))
        return;
    if (row == 0) {
        titles_[col] = text;
        emit headerDataChanged(Qt::Horizontal, col, col);
    } else if (isTestRow(row)) {
        rows_[row - 1].cells[col] = text;
        const QModelIndex at = index(row - 1, col);
        emit dataChanged(at, at);
    }
}

const TestRow &TestGrid::rowCells(int row) const
{
    // Row 0 and any row outside the grid return the title row, so callers always get a valid
    // reference.
    return isTestRow(row) ? rows_[row - 1].cells : titles_;
}

void TestGrid::setRowCells(int row, const TestRow &cells)
{
    if (!isTestRow(row))
        return;
    TestRow &line = rows_[row - 1].cells;
    // Extra entries are dropped and missing ones become empty, so the row always keeps exactly
    // kTestColumns cells.
    for (int c = 0; c < kTestColumns; ++c)
        line[c] = c < cells.size() ? cells[c] : QString();
    emit dataChanged(index(row - 1, 0), index(row - 1, kTestColumns - 1));
}

bool TestGrid::grey(int row, int col) const
{
    return isTestRow(row) && isColumn(col) && rows_[row - 1].grey[col];
}

void TestGrid::setGrey(int row, int col, bool grey)
{
    if (!isTestRow(row) || !isColumn(col))
        return;
    rows_[row - 1].grey[col] = grey;
    const QModelIndex at = index(row - 1, col);
    // Only the background role is announced, since the text itself did not change.
    emit dataChanged(at, at, {Qt::BackgroundRole});
}

void TestGrid::insertTestRow()
{
    beginInsertRows({}, 0, 0);
    rows_.prepend(Line{});
    endInsertRows();
    setRow(1);
}

void TestGrid::removeTestRow(int row)
{
    if (!isTestRow(row))
        return;
    beginRemoveRows({}, row - 1, row - 1);
    rows_.removeAt(row - 1);
    endRemoveRows();
    // After the last row is removed, row_ may point past the end; the min and the clamp in setRow
    // bring it back, or to 0 once no test is left.
    setRow(std::min(row_, Rows() - 1));
}

void TestGrid::clearTests()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
    setRow(0);
}

void TestGrid::setRow(int row, int rowSel)
{
    const int last = Rows() - 1;
    // With only the title row, both values become 0. Otherwise a request for row 5 in a grid with
    // Rows() of 3 gives 2. rowSel_ is stored on every call, but the signal fires only when the
    // current row actually moves.
    const int clamped = last == 0 ? 0 : std::clamp(row, 1, last);
    rowSel_ = rowSel < 0 || last == 0 ? clamped : std::clamp(rowSel, 1, last);
    if (clamped == row_)
        return;
    row_ = clamped;
    emit currentRowChanged(row_);
}

void TestGrid::setCol(int col)
{
    col_ = std::clamp(col, 0, kTestColumns - 1);
}

int TestGrid::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TestGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kTestColumns;
}

QVariant TestGrid::data(const QModelIndex &at, int role) const
{
    if (!at.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return TextMatrix(at.row() + 1, at.column());
    if (role == Qt::BackgroundRole && grey(at.row() + 1, at.column()))
        return kGrey;
    return {};
}

QVariant TestGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return TextMatrix(0, section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void MarcarModificado(TestGrid &grid, int row)
{
    if (row >= 1 && grid.TextMatrix(row, 43).isEmpty())
        grid.setTextMatrix(row, 43, QStringLiteral("*"));
}

} // namespace kv::analysis
