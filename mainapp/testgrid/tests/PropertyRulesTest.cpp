// What a committed property writes into the test's row and chart items.
#include "mainapp/testgrid/PropertyRules.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Units.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kv::testgrid::test
{
namespace
{

using namespace kv::chart;

// One loaded test and its grid row.
struct RuleBench {
    // Two inertia rows, {1000, 0.1} and {2000, 0.25}, feed the column 7 cases: 1500 fills column 8
    // with " .25", and 2500 leaves it empty. Row 1 starts with ratio 2.5, correction 1.05 and dyno
    // "Vehicle".
    RuleBench()
    {
        app.chart = &chart;
        app.inertia.inertia_rows = 2;
        app.inertia.inertia_table[0] = {1000, 0.1f};
        app.inertia.inertia_table[1] = {2000, 0.25f};
        chart.AddTest(100);
        grid.insertTestRow();
        kv::analysis::TestRow row = kv::analysis::emptyTestRow();
        row[13] = "2.5";
        row[19] = "1.05";
        row[33] = "Vehicle";
        grid.setRowCells(1, row);
    }
    bool apply(int column, const QString &text)
    {
        // The histogram callback counts its calls and writes "3.10" into the ratio cell;
        // `ARatioOfZeroTakesTheHistogramRatio` reads both.
        return ApplyProperty(app, grid, 1, column, text, [this] {
            ++histogramAsked;
            grid.setTextMatrix(1, 13, "3.10");
        });
    }

    kv::common::App app;
    KVView38 chart;
    kv::analysis::TestGrid grid;
    int histogramAsked = 0;
};

// `TempHomeTest` is the first base, so it is constructed before the bench's app, chart and grid.
class PropertyRulesTest : public kv::test::TempHomeTest, public RuleBench
{
};

TEST_F(PropertyRulesTest, EachColumnWritesItsCells)
{
    struct Case {
        int column;
        const char *typed;
        std::vector<std::pair<int, const char *>> cells;
        bool recalculate;
    };
    // Each case gives the column, the typed text, the cells expected afterwards and
    // `ApplyProperty`'s result. For example, ratio 300 is stored as 250, while 200 and 1.25 are
    // kept.
    const Case cases[] = {
        {1, "run b", {{1, "RUN B"}, {43, "r"}}, false},
        {7, "1500", {{7, " 1500"}, {8, " .25"}}, true},
        {7, "2500", {{7, " 2500"}, {8, ""}}, true},
        {8, "0.3", {{8, " .3"}}, true},
        {9, "y", {{9, "N"}}, true},
        {9, "Y", {{9, "Y"}}, true},
        {13, "300", {{13, "250"}}, true},
        {13, "200", {{13, "200"}}, true},
        {13, "1.25", {{13, "1.25"}}, true},
        {14, "21", {{14, "21"}, {19, ""}}, true},
        {16, "40", {{16, "40"}, {19, ""}}, true},
        {17, "990", {{17, "990"}, {19, ""}}, true},
        {19, "1.1", {{19, "1.1"}}, true},
        {21, "0.5", {{21, " .5"}}, false},
        {24, "1234.56", {{24, "1234.6"}}, true},
        {26, "330", {{26, "330"}}, true},
        {29, "4.7", {{29, " 4.7"}}, true},
        {33, "v", {{33, "vehicle"}}, false},
        {33, "Engine", {{33, "engine"}}, false},
        {33, "x", {{33, "Vehicle"}}, false},
        {22, "gear 3|dry", {{22, "gear 3|dry"}}, false},
        {20, "DIN 70020", {{20, "DIN 70020"}, {19, "1.05"}}, false},
    };
    for (const Case &c : cases) {
        // Each case gets a new bench, so one case's writes never reach the next; the fixture's own
        // bench stays untouched.
        RuleBench fresh;
        EXPECT_EQ(fresh.apply(c.column, QString::fromLatin1(c.typed)), c.recalculate)
            << "column " << c.column << " " << c.typed;
        for (const auto &[col, text] : c.cells)
            EXPECT_EQ(fresh.grid.TextMatrix(1, col), QString::fromLatin1(text))
                << "column " << c.column << " " << c.typed << " cell " << col;
    }
}

TEST_F(PropertyRulesTest, ChartItemsFollowTheirColumns)
{
    // Ratio 300 is stored as 250 in the grid, and the chart's ratio reads 250 too.
    apply(13, "300");
    EXPECT_FLOAT_EQ(chart.Test(TD_Ratio).toFloat(), 250.0f) << "a test's ratio is never sent";
    apply(21, "0.5");
    EXPECT_FLOAT_EQ(chart.Test(TD_TimeOffset).toFloat(), 0.5f);
    apply(29, "4.7");
    EXPECT_FLOAT_EQ(chart.Test(TD_Inertia).toFloat(), 4.7f);
    apply(40, "4");
    EXPECT_EQ(chart.Test(TD_KVx_device).toInt(), 4);
    apply(41, "2");
    EXPECT_EQ(chart.Test(TD_Test_Mode).toInt(), 2);
}

TEST_F(PropertyRulesTest, ARatioOfZeroTakesTheHistogramRatio)
{
    // Ratio 0 asks for the histogram once; the grid and the chart then take 3.10.
    EXPECT_TRUE(apply(13, "0"));
    EXPECT_EQ(histogramAsked, 1);
    EXPECT_EQ(grid.TextMatrix(1, 13), "3.10");
    EXPECT_FLOAT_EQ(chart.Test(TD_Ratio).toFloat(), 3.1f);
}

TEST_F(PropertyRulesTest, WeatherInDisplayUnitsGoesBackToTheStoredUnits)
{
    // Unit setting 1 for temperature and pressure: 86 typed in column 15 is stored as 30.0 in
    // column 14, and the correction in column 19 is emptied.
    app.cfg.unit_temp = 1;
    app.cfg.unit_pressure = 1;
    kv::common::UpdateUnits(app);
    EXPECT_TRUE(apply(15, "86"));
    EXPECT_EQ(grid.TextMatrix(1, 15), "86.0");
    EXPECT_EQ(grid.TextMatrix(1, 14), "30.0");
    EXPECT_EQ(grid.TextMatrix(1, 19), "");

    // A pressure shown in inHg changes the correction as the mbar column
    // does: the factor is computed again, with the power.
    grid.setTextMatrix(1, 19, "1.05");
    EXPECT_TRUE(apply(18, "29.5"));
    EXPECT_EQ(grid.TextMatrix(1, 18), "29.5");
    EXPECT_EQ(grid.TextMatrix(1, 17), "999.0");
    EXPECT_EQ(grid.TextMatrix(1, 19), "");
}

TEST_F(PropertyRulesTest, OnlyAnEmptySaveStateBecomesModified)
{
    // Only "" turns into "*"; "n", "r" and an existing "*" are left as they were.
    for (const char *state : {"", "n", "r", "*"}) {
        grid.setTextMatrix(1, 43, state);
        MarcarModificado(grid, 1);
        EXPECT_EQ(grid.TextMatrix(1, 43), *state ? QString::fromLatin1(state) : "*");
    }
}

} // namespace
} // namespace kv::testgrid::test
