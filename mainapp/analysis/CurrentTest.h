// The test the operator sees selected: the chart's current test, which the
// grid's current row, the status bar and the cursor panel follow. Every
// command on one loaded test asks here.
#pragma once

namespace kv::chart
{
class KVView38;
}

namespace kv::analysis
{

// Makes the current test the one that data calls address and returns its
// index; -1 with no test loaded.
int SelectCurrentTest(kv::chart::KVView38 &chart);

} // namespace kv::analysis
