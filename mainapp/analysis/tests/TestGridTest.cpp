/*
 * Checks the test grid model, where row 0 holds the headers and each inserted test goes in at row
 * 1, pushing older tests down. It also checks that the current row stays inside the grid after a
 * removal or clearing. Writes outside the grid must change nothing and emit no dataChanged.
 */
#include "mainapp/analysis/TestGrid.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kv::analysis;

TEST(TestGridTest, TheNewestTestIsRowOneAndRemovalKeepsTheCurrentRowInside)
{
    TestGrid grid;
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.Row(), 0);
    grid.setTextMatrix(0, 1, QStringLiteral("Name"));
    for (const char *name : {"A", "B", "C"}) {
        grid.insertTestRow();
        grid.setTextMatrix(1, 1, QString::fromLatin1(name));
        // Grey flags move with their row: the first test was greyed at column 31 while at row 1,
        // and it ends at row 3.
        grid.setGrey(1, 31, true);
    }
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(1, 1), "C");
    EXPECT_EQ(grid.TextMatrix(3, 1), "A");
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_TRUE(grid.grey(3, 31));
    EXPECT_FALSE(grid.grey(3, 30));
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    // Model row 2 is grid row 3, because data() skips the header row and headerData() serves that
    // row instead.
    EXPECT_EQ(grid.data(grid.index(2, 1), Qt::DisplayRole).toString(), "A");

    grid.setRow(3);
    // Removing the current row when it is the last row moves the current row up to 2, the new last
    // row.
    grid.removeTestRow(3);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.TextMatrix(2, 1), "B");
    grid.clearTests();
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.Row(), 0);
}

TEST(TestGridTest, CellsOutsideTheGridAreIgnored)
{
    TestGrid grid;
    grid.insertTestRow();
    QSignalSpy changed(&grid, &TestGrid::dataChanged);
    grid.setTextMatrix(2, 1, QStringLiteral("x"));
    // Column kTestColumns is one past the last column, since rowCells(1) has exactly kTestColumns
    // cells.
    grid.setTextMatrix(1, kTestColumns, QStringLiteral("x"));
    grid.setGrey(-1, 0, true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(grid.TextMatrix(1, kTestColumns), QString());
    EXPECT_EQ(grid.rowCells(1).size(), kTestColumns);
}
