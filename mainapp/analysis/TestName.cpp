/*
 * Writes a test's name into its grid row and its chart test, then restores the chart's test
 * selection.
 */
#include "TestName.h"

#include "TestGrid.h"

#include "chartcontrol/KVView38.h"

namespace kv::analysis
{

void SetTestName(kv::chart::KVView38 &chart, TestGrid &grid, int test, const QString &name)
{
    if (test < 0 || test >= chart.testcount())
        return;
    // The grid row is test + 1 because row 0 holds the captions.
    grid.setTextMatrix(test + 1, 1, name);
    const std::int16_t kept = chart.testsel();
    chart.setTestsel(std::int16_t(test));
    chart.setTest(kv::chart::TD_Name, name);
    chart.setTestsel(kept);
}

} // namespace kv::analysis
