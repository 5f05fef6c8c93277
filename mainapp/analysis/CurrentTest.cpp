/*
 * Keeps the chart's three selection fields in step. TestSelCUR is the current test, TestSelCUR2 is
 * the test before it, and Testsel is the test that data calls such as Test() address. Indexes are
 * clamped to the loaded count. Serials, looked up through the model, find a test again after
 * inserts and removals have moved its index. Wherever both are set, TestSelCUR2 is set before
 * TestSelCUR is overwritten.
 */
#include "CurrentTest.h"

#include "TestGrid.h"

#include "chartcontrol/KVView38.h"

#include <algorithm>

namespace kv::analysis
{

std::uint64_t SerialOfTest(kv::chart::KVView38 &chart, int test)
{
    const kv::chart::ChartTest *t = chart.model().loadedTest(test);
    return t ? t->serial : 0;
}

int SelectTestOfSerial(kv::chart::KVView38 &chart, std::uint64_t serial)
{
    // Serial 0 means no test and is never looked up.
    const int test = serial == 0 ? -1 : chart.model().indexOfSerial(serial);
    if (test >= 0)
        chart.setTestsel(std::int16_t(test));
    return test;
}

bool MakeCurrentTestOfSerial(kv::chart::KVView38 &chart, std::uint64_t serial)
{
    const int test = chart.model().indexOfSerial(serial);
    if (test < 0)
        return false;
    // The test is only made current when it is not already, so the second test is not overwritten
    // with the current one.
    if (chart.TestSelCUR() != test)
        MakeCurrentTest(chart, test);
    return true;
}

int SelectCurrentTest(kv::chart::KVView38 &chart)
{
    const int count = chart.testcount();
    if (count <= 0)
        return -1;
    // An out-of-range current index is pulled inside the loaded tests. For example, 5 with three
    // tests becomes 2.
    const auto test = std::int16_t(std::clamp(int(chart.TestSelCUR()), 0, count - 1));
    if (chart.TestSelCUR() != test)
        chart.setTestSelCUR(test);
    chart.setTestsel(test);
    return test;
}

void MakeCurrentTest(kv::chart::KVView38 &chart, int test)
{
    const int count = chart.testcount();
    if (count <= 0)
        return;
    test = std::clamp(test, 0, count - 1);
    if (chart.TestSelCUR() != test) {
        // The outgoing current test becomes the second test before it is replaced.
        chart.setTestSelCUR2(chart.TestSelCUR());
        chart.setTestSelCUR(std::int16_t(test));
    }
    chart.setTestsel(std::int16_t(test));
}

void SkipHiddenCurrentTest(kv::chart::KVView38 &chart)
{
    const int count = chart.testcount();
    int test = SelectCurrentTest(chart);
    if (test < 0)
        return;
    // After `count` steps the search is back where it started.
    for (int n = count; n > 0 && chart.Test(kv::chart::TD_Visible).toInt() == 0; --n) {
        // Stepping past the last test wraps to 0. For example, with count 3: 2, then 0, then 1.
        test = test >= count - 1 ? 0 : test + 1;
        chart.setTestsel(std::int16_t(test));
    }
    if (chart.TestSelCUR() != test)
        chart.setTestSelCUR(std::int16_t(test));
    chart.Refresh();
}

void CurrentTestInserted(kv::chart::KVView38 &chart)
{
    const int before = chart.TestSelCUR();
    if (chart.testcount() > 1)
        chart.setTestSelCUR2(std::int16_t(before + 1));
    chart.setTestSelCUR(0);
    chart.setTestsel(0);
}

void CurrentTestRemoved(kv::chart::KVView38 &chart, int test)
{
    const int count = chart.testcount();
    if (count <= 0)
        return;
    const int second = chart.TestSelCUR2();
    // A second test above the removed index shifts down with its test.
    if (second > test)
        chart.setTestSelCUR2(std::int16_t(second - 1));
    chart.setTestSelCUR(0);
    chart.setTestsel(0);
}

QString TestName(const TestGrid &grid, int test)
{
    // Grid row test + 1 holds test `test`, and column 1 its name. Negative indexes and rows past
    // the grid give an empty string.
    return test >= 0 && test + 1 < grid.Rows() ? grid.TextMatrix(test + 1, 1) : QString();
}

QString CurrentTestName(kv::chart::KVView38 &chart, const TestGrid &grid)
{
    return TestName(grid, chart.testcount() > 0 ? chart.TestSelCUR() : -1);
}

} // namespace kv::analysis
