// A test's name, kept once for all its readers: the grid row's name cell
// and the chart test's own name (the cursor panel's and the exports').
#pragma once

#include <QString>

namespace kv::chart
{
class KVView38;
}

namespace kv::analysis
{

class TestGrid;

// Names chart test `test` and its grid row `name`; the data calls keep
// addressing the test they addressed.
void SetTestName(kv::chart::KVView38 &chart, TestGrid &grid, int test, const QString &name);

} // namespace kv::analysis
