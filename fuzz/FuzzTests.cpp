/*
 * Loads test files into a shared chart, channel table and grid without a window, and empties them
 * between inputs. load reads a file through the channel table and fills grid row 1, and clear
 * removes every chart test and grid test.
 */
#include "FuzzTests.h"

#include "FuzzFiles.h"

#include "mainapp/analysis/TestFile.h"

namespace kv::fuzz
{

LoadedTests::LoadedTests() : app(folder())
{
    app.chart = &chart;
    app.units.speed_label = QStringLiteral("KMH");
}

bool LoadedTests::load(const QString &path)
{
    kv::analysis::TestRow row = kv::analysis::emptyTestRow();
    if (!kv::analysis::ReadTestFile(app, table, path, row).ok)
        return false;
    grid.insertTestRow();
    grid.setRowCells(1, row);
    return true;
}

void LoadedTests::clear()
{
    // Index 0 is removed until the count reaches zero, because the indices shift down after each
    // removal.
    while (chart.testcount() > 0)
        chart.RemoveTest(0);
    grid.clearTests();
}

} // namespace kv::fuzz
