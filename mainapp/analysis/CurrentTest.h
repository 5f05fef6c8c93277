// The test the operator sees selected: the chart's current test, which the
// grid's current row, the status bar and the cursor panel follow. Every
// command on one loaded test asks here, and every change of the selection
// (a click, an open, the end of a run, a removal) goes through here.
#pragma once

#include <QString>

#include <cstdint>

namespace kv::chart
{
class KVView38;
}

namespace kv::analysis
{

class TestGrid;

// Makes the current test the one that data calls address and returns its
// index; -1 with no test loaded.
int SelectCurrentTest(kv::chart::KVView38 &chart);

// The operator's choice: `test` becomes the current test (the one before it
// the second test of the cursor panel) and data calls address it.
void MakeCurrentTest(kv::chart::KVView38 &chart, int test);

// A hidden current test passes the selection on to the next visible test
// (after the last back to the first); with none visible it stays. The
// second test stays as it was.
void SkipHiddenCurrentTest(kv::chart::KVView38 &chart);

// A test was inserted at index 0 and becomes the current one; the test
// current before stays the second one.
void CurrentTestInserted(kv::chart::KVView38 &chart);

// Test `test` was removed: the newest test becomes current, and the second
// test keeps pointing at its test.
void CurrentTestRemoved(kv::chart::KVView38 &chart, int test);

// A loaded test's identity, which runs and removals never move; 0 for none.
std::uint64_t SerialOfTest(kv::chart::KVView38 &chart, int test);

// Points the data calls at the test of `serial` and returns its index; -1
// once it is no longer loaded.
int SelectTestOfSerial(kv::chart::KVView38 &chart, std::uint64_t serial);

// The test of `serial` is the current test again when the selection moved
// on meanwhile; false once it is no longer loaded.
bool MakeCurrentTestOfSerial(kv::chart::KVView38 &chart, std::uint64_t serial);

// Test `test`'s name as its grid row shows it, renamed or saved under
// another name; empty without such a row.
QString TestName(const TestGrid &grid, int test);

// The current test's name as its grid row shows it; empty with none.
QString CurrentTestName(kv::chart::KVView38 &chart, const TestGrid &grid);

} // namespace kv::analysis
