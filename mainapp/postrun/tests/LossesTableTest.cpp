// The static losses tables without the window: the default table packed
// into the settings, the tables of loaded tests, and the losses mode.
#include "mainapp/postrun/LossesTable.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"

#include "TempHome.h"

namespace
{

using kv::common::kAppSettings;
using kv::postrun::LossesTableRows;

// Two tests sit in the chart, each created with AddTest(10), with a grid row for each. The env
// reads `running` through its callback to learn whether a test is recording.
class LossesTableTest : public kv::test::TempHomeTest
{
protected:
    LossesTableTest()
    {
        app.chart = &chart;
        for (int t = 0; t < 2; ++t) {
            chart.AddTest(10);
            grid.insertTestRow();
        }
    }
    // Returns the packed "valueN" entry of the default table, or nothing when the key is absent.
    std::optional<QString> key(int n)
    {
        return app.store.find(kAppSettings, "losses", "value" + QString::number(n));
    }
    // Rows "1000*n", "n/2" for n = 1 .. count.
    static QList<QStringList> rows(int count)
    {
        QList<QStringList> out;
        for (int n = 1; n <= count; ++n)
            out << QStringList{QString::number(1000 * n), QString::number(n / 2.0)};
        return out;
    }
    // Leaves the chart's selection at `test` after reading the point's speed.
    float rpm(int test, int point)
    {
        chart.setTestsel(std::int16_t(test));
        return chart.LossesRpmArray(std::int16_t(point));
    }

    kv::common::App app;
    kv::chart::KVView38 chart;
    kv::analysis::TestGrid grid;
    bool running = false;
    kv::postrun::LossesEnv env{app, grid, [this] { return running; }};
};

TEST_F(LossesTableTest, TheDefaultTableIsPackedAndStaleKeysGo)
{
    // Choice 0 is the default table. Each row is stored as "speed,loss," under value1 and up, so
    // reading it back splits into three fields, the last one empty.
    kv::postrun::SaveLossesTable(env, 0, rows(15));
    for (int n = 1; n <= 15; ++n)
        EXPECT_EQ(key(n), QString::number(1000 * n) + "," + QString::number(n / 2.0) + ",");
    EXPECT_EQ(LossesTableRows(app, 0).size(), 15);
    EXPECT_EQ(LossesTableRows(app, 0)[1], (QStringList{"2000", "1", ""}));

    // Saving 12 rows and then 3 removes every key past the new length, including value13 to
    // value15 left by the first save.
    kv::postrun::SaveLossesTable(env, 0, rows(12));
    kv::postrun::SaveLossesTable(env, 0, rows(3));
    EXPECT_EQ(key(3), "3000,1.5,");
    for (int n = 4; n <= 15; ++n)
        EXPECT_FALSE(key(n)) << n;
    EXPECT_EQ(LossesTableRows(app, 0).size(), 3);
}

TEST_F(LossesTableTest, ABlankSpeedRowIsSkipped)
{
    chart.setTestsel(kv::chart::TEST_GRD);
    // The live test's point 1 is given 777 beforehand, so the test can show that a blank row
    // leaves that point untouched.
    chart.setLossesRpmArray(1, 777);
    chart.setTestsel(0);
    QList<QStringList> table = rows(4);
    table[1] = QStringList{"", "9"};
    kv::postrun::SaveLossesTable(env, 0, table);
    // The blank second row is skipped in the settings, and the rows after it move up a key: the
    // 3000 row is stored as value2.
    EXPECT_EQ(key(1), "1000,0.5,");
    EXPECT_EQ(key(2), "3000,1.5,");
    EXPECT_EQ(key(3), "4000,2,");
    EXPECT_FALSE(key(4));
    // The live test takes the default table too; the blank row keeps its point.
    EXPECT_EQ(rpm(kv::chart::TEST_GRD, 0), 1000.0f);
    EXPECT_EQ(rpm(kv::chart::TEST_GRD, 1), 777.0f);
    EXPECT_EQ(rpm(kv::chart::TEST_GRD, 2), 3000.0f);
    // A missing key ends the table that the window shows.
    app.store.remove(kAppSettings, "losses", "value2");
    EXPECT_EQ(LossesTableRows(app, 0).size(), 1);
}

TEST_F(LossesTableTest, ATestTableIsWrittenAndMarkedModified)
{
    chart.setTestsel(0);
    QList<QStringList> table = rows(2);
    table << QStringList{"abc", "-1.5"};
    // Choice 2 writes chart test 1, sets its grid row's column 43 to "*", and leaves test 0, the
    // selection and the settings alone.
    kv::postrun::SaveLossesTable(env, 2, table);
    EXPECT_EQ(chart.testsel(), 0); // the selection stays
    EXPECT_EQ(rpm(1, 1), 2000.0f);
    EXPECT_EQ(rpm(0, 1), 0.0f);
    EXPECT_EQ(grid.TextMatrix(2, 43), "*");
    EXPECT_EQ(grid.TextMatrix(1, 43), "");
    EXPECT_FALSE(key(1)); // no settings
    const QList<QStringList> shown = LossesTableRows(app, 2);
    ASSERT_EQ(shown.size(), 15);
    // A test's table always shows 15 rows in csvNumber form; unset points read as 0.
    EXPECT_EQ(shown[0], (QStringList{" 1000", " .5"}));
    EXPECT_EQ(shown[2], (QStringList{" 0", "-1.5"})); // text reads as 0
    EXPECT_EQ(shown[14], (QStringList{" 0", " 0"}));
}

TEST_F(LossesTableTest, NoTestTableChangesWhileATestRecords)
{
    running = true;
    // While a test records, neither test 0's table nor the live test's changes, but the settings
    // still take the default table.
    kv::postrun::SaveLossesTable(env, 1, rows(2));
    kv::postrun::SaveLossesTable(env, 0, rows(2));
    EXPECT_EQ(rpm(0, 0), 0.0f);
    EXPECT_EQ(rpm(kv::chart::TEST_GRD, 0), 0.0f);
    EXPECT_EQ(grid.TextMatrix(1, 43), "");
    EXPECT_EQ(key(2), "2000,1,"); // the default table is no test's
}

TEST(LossesMode, FromTheMenuCheckAndTheSumMethod)
{
    struct Case {
        bool checked;
        std::int16_t method, mode;
    };
    // A checked entry gives mode 1 whatever the method. An unchecked entry gives 2 for method 1
    // and 0 for method 0.
    for (const Case c : {Case{true, 0, 1}, Case{true, 1, 1}, Case{false, 1, 2}, Case{false, 0, 0}})
        EXPECT_EQ(kv::postrun::LossesMode(c.checked, c.method), c.mode) << c.checked << c.method;
}

} // namespace
