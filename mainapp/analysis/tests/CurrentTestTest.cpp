// The current test: a hidden one passes the selection on to the next
// visible test, and the second test stays.
#include "TestContextFixture.h"

#include "mainapp/analysis/CurrentTest.h"

namespace kv::analysis::test
{
namespace
{

using namespace kv::chart;

using CurrentTestTest = TestContextTest;

TEST_F(CurrentTestTest, AHiddenCurrentTestPassesTheSelectionToTheNextVisibleOne)
{
    for (int i = 0; i < 3; ++i)
        chart.AddTest(10); // tests 0, 1, 2
    const auto visible = [&](std::int16_t t, int v) {
        chart.setTestsel(t);
        chart.setTest(TD_Visible, v);
    };
    visible(0, 0);
    visible(1, -1);
    visible(2, 0);
    MakeCurrentTest(chart, 1);
    MakeCurrentTest(chart, 0);
    SkipHiddenCurrentTest(chart);
    EXPECT_EQ(chart.TestSelCUR(), 1);
    EXPECT_EQ(chart.testsel(), 1);
    MakeCurrentTest(chart, 2);
    SkipHiddenCurrentTest(chart); // wraps to 0, then 1
    EXPECT_EQ(chart.TestSelCUR(), 1);
    visible(1, 0);
    MakeCurrentTest(chart, 2);
    SkipHiddenCurrentTest(chart);
    EXPECT_EQ(chart.TestSelCUR(), 2); // none visible: back where it started
    EXPECT_EQ(chart.testsel(), 2);
    // A visible current test stays, and so does the second test.
    visible(0, -1);
    visible(2, -1);
    MakeCurrentTest(chart, 2);
    MakeCurrentTest(chart, 0);
    SkipHiddenCurrentTest(chart);
    EXPECT_EQ(chart.TestSelCUR(), 0);
    EXPECT_EQ(chart.TestSelCUR2(), 2);
}

} // namespace
} // namespace kv::analysis::test
