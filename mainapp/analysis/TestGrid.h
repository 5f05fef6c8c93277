// The rows of the test grid, without a widget: row 0 holds the column
// titles, row k the 44 text columns of chart test k - 1 (the newest test is
// row 1), with the grey mark of each cell the operator does not edit and
// the grid's current row, selection end and column. As a table model, model
// row r is grid row r + 1 and the titles are the horizontal header.
#pragma once

#include "TestFile.h"

#include <QAbstractTableModel>
#include <QList>

#include <bitset>

namespace kv::analysis
{

class TestGrid : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TestGrid(QObject *parent = nullptr);

    // The title row plus one row per test.
    int Rows() const { return int(rows_.size()) + 1; }
    // Text of a cell; empty outside the grid.
    QString TextMatrix(int row, int col) const;
    // Sets a cell's text; ignored outside the grid.
    void setTextMatrix(int row, int col, const QString &text);
    // The whole row of test row `row` (1..Rows()-1).
    const TestRow &rowCells(int row) const;
    void setRowCells(int row, const TestRow &cells);
    bool grey(int row, int col) const;
    void setGrey(int row, int col, bool grey);

    // A new empty row at position 1; the others move down one row.
    void insertTestRow();
    void removeTestRow(int row);
    void clearTests();

    int Row() const { return row_; }
    int RowSel() const { return rowSel_; }
    int Col() const { return col_; }
    // Current row (and selection end, the row itself when negative),
    // clamped to the grid; 0 when no test row exists.
    void setRow(int row, int rowSel = -1);
    void setCol(int col);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void currentRowChanged(int row);

private:
    struct Line {
        TestRow cells = emptyTestRow();
        std::bitset<kTestColumns> grey;
    };
    bool isTestRow(int row) const { return row >= 1 && row < Rows(); }
    TestRow titles_ = emptyTestRow();
    QList<Line> rows_;
    int row_ = 0, rowSel_ = 0, col_ = 0;
};

// A test row's save state after a change: only "" becomes "*" (new and
// renamed tests keep their marks); row 0 is left alone.
void MarcarModificado(TestGrid &grid, int row);

} // namespace kv::analysis
