// The whole program, loaded, with tests in the chart and their grid rows
// as a finished run leaves them.
#pragma once

#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/testgrid/MainTestGrid.h"

#include "RecordedTest.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

namespace kv::testgrid::test
{

// Builds on ProgramTest with the main window loaded at 1200 by 700 before each test. Its helpers
// reach the test grid, the chart and the grid widget, add recorded tests, and click cells by the
// test grid's 1-based rows.
class GridTest : public kv::mainwindow::test::ProgramTest
{
protected:
    // Each recorded test has this many samples.
    static constexpr int kSamples = 300;

    GridTest()
    {
        w().Form_Load({});
        w().resize(1200, 700);
    }
    // Found by object name and dereferenced without a check.
    MainTestGrid &grid() { return *w().findChild<MainTestGrid *>(QStringLiteral("testGrid")); }
    kv::chart::KVView38 &chart() { return *w().oGraphs; }
    kv::analysis::TestGrid &tests() { return w().tests; }
    QTableWidget *grd() { return w().grd; }

    void addTest(const QString &name, float power, bool engine = true)
    {
        kv::test::AddRecordedTest(chart(), tests(), name, power, engine, kSamples);
        // Colours are refreshed after each addition, so the row shows its test's colour.
        grid().ActualizaColoresEnsayos();
    }
    // Three tests: row 1 "C" (newest), row 2 "B", row 3 "A".
    void loadThree()
    {
        addTest(QStringLiteral("A"), 100);
        addTest(QStringLiteral("B"), 120);
        addTest(QStringLiteral("C"), 90);
        grid().ActualizaGrid();
    }
    // Shows the window, active, with every column of the grid.
    void showAll()
    {
        // Zero-width columns get 50 pixels so that every cell can be clicked.
        for (int c = 0; c < grd()->columnCount(); ++c)
            if (grd()->columnWidth(c) == 0)
                grd()->setColumnWidth(c, 50);
        w().show();
        w().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    }
    QPoint cellCentre(int row, int col)
    {
        // Test row r is widget row r - 1. Scrolling first makes visualRect a point inside the
        // viewport.
        grd()->scrollTo(grd()->model()->index(row - 1, col));
        return grd()->visualRect(grd()->model()->index(row - 1, col)).center();
    }
    void click(int row, int col, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(grd()->viewport(), button, {}, cellCentre(row, col));
    }
    void clickHeader(int col, Qt::MouseButton button = Qt::LeftButton)
    {
        QHeaderView *h = grd()->horizontalHeader();
        const QPoint at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), button, {}, at);
    }
    // Reads the test grid's model rather than the widget's item text.
    QString cell(int row, int col) { return tests().TextMatrix(row, col); }
};

} // namespace kv::testgrid::test
