// New tests: the chart test and the grid row the current settings give.
#include "TestContextFixture.h"

namespace kv::analysis::test
{
namespace
{

using namespace kv::chart;

using TestCreationTest = TestContextTest;

// Sets every setting a new row copies, then checks each cell, which cells are greyed and the chart
// test's own fields.
TEST_F(TestCreationTest, TheRowTakesTheCurrentSettings)
{
    kv::common::SettingsState &c = app.cfg;
    c.engine_cc = 125;
    c.engine_inertia = 0.45f;
    c.add_engine_inertia = 0;
    c.rpm_ratio = 2.83f;
    c.temperature = 21.5f;
    c.humidity = 45;
    c.pressure = 1013;
    c.correction_norm = QStringLiteral("ISO1585");
    c.test_comment = QStringLiteral("gear 3|dry");
    c.enabled_channels = QStringLiteral("01Jt");
    c.roller_diameter = 330;
    c.roller_teeth = 110;
    c.prescaler = 8;
    c.roller_inertia = 4.6f;
    c.vehicle_dyno = 0;
    c.device_model = 4;
    c.device_clock = 20000000;
    c.max_test_samples = 3000;
    // The fixture's ReadParam hook returns this as the controller's stored mode; it becomes column
    // 41 and TD_Test_Mode.
    params[CTRL_MODE] = 3;

    AddTest(ctx, QStringLiteral("/home/op/tests/run12.kv1"));

    // Float settings come out with a leading blank and no leading zero (" .45", " 2.83"). Column
    // 33 reads "Engine" because vehicle_dyno is 0, and column 37 is the fixture's firmware text.
    const std::pair<int, const char *> cells[] = {
        {0, ""},          {1, "RUN12"},       {2, ""},
        {7, "125"},       {8, " .45"},        {9, "N"},
        {13, " 2.83"},    {14, " 21.5"},      {15, ""},
        {16, " 45"},      {17, " 1013"},      {18, ""},
        {19, ""},         {20, "ISO1585"},    {21, "0"},
        {22, "gear 3|dry"}, {23, "13/12/2026 09:05:07"}, {24, ""},
        {25, "01Jt"},     {26, " 330"},       {27, " 110"},
        {28, " 8"},       {29, " 4.6"},       {30, ""},
        {31, "0"},        {32, "0"},          {33, "Engine"},
        {34, "/home/op/tests/run12.kv1"},     {35, "14-DEC-2015"},
        {36, "3.8.28.5"}, {37, "KV4 fw 2.31"}, {38, ""},
        {40, "4"},        {41, "3"},          {42, "20000000"},
        {43, "n"},
    };
    for (const auto &[col, text] : cells)
        EXPECT_EQ(grid.TextMatrix(1, col), QString::fromLatin1(text)) << "column " << col;
    // Twenty columns are greyed; all other columns stay editable.
    for (int col = 0; col < kTestColumns; ++col) {
        const bool grey = QList<int>{0,  5,  6,  10, 11, 12, 25, 26, 27, 28, 31,
                                     32, 34, 35, 36, 37, 38, 39, 42, 43}
                              .contains(col);
        EXPECT_EQ(grid.grey(1, col), grey) << "column " << col;
    }

    ASSERT_EQ(chart.testcount(), 1);
    EXPECT_EQ(chart.testsel(), 0);
    EXPECT_EQ(grid.Row(), 1);
    // AddTest resets the shared sample position, which the fixture started at 1234.
    EXPECT_EQ(sample_pos, 0);
    EXPECT_EQ(chart.count(), 0); // no channel yet
    EXPECT_EQ(chart.model().loadedTest(0)->header.count0, 3000);
    EXPECT_EQ(chart.Test(TD_Path).toString(), "/home/op/tests/run12.kv1");
    EXPECT_FLOAT_EQ(chart.Test(TD_Version).toFloat(), 3.8f);
    EXPECT_FLOAT_EQ(chart.Test(TD_Diameter).toFloat(), 330.0f);
    EXPECT_EQ(chart.Test(TD_KVx_device).toInt(), 4);
    EXPECT_EQ(chart.Test(TD_Test_Mode).toInt(), 3);
}

// The name is the last part of the path, after either separator, upper-cased, with a ".kv1" ending
// of either case removed; other endings stay.
TEST_F(TestCreationTest, TheNameComesFromTheLastPartOfThePath)
{
    const struct {
        const char *argument, *name;
    } cases[] = {
        {"C:\\tests\\run12.kv1", "RUN12"},
        {"/srv/dyno/Run7.KV1", "RUN7"},
        {"Average", "AVERAGE"},
        {"TEST_004", "TEST_004"},
        {"runs/old.kv1.bak", "OLD.KV1.BAK"},
    };
    for (const auto &c : cases) {
        AddTest(ctx, QString::fromLatin1(c.argument));
        EXPECT_EQ(grid.TextMatrix(1, 1), QString::fromLatin1(c.name)) << c.argument;
        // Column 34 keeps the argument exactly as given.
        EXPECT_EQ(grid.TextMatrix(1, 34), QString::fromLatin1(c.argument));
    }
}

// Only the exact "FIXED" copies the fixed factor; an empty norm gives "1", and any other norm
// leaves the cell empty.
TEST_F(TestCreationTest, TheCorrectionFactorCellFollowsTheNorm)
{
    const struct {
        const char *norm;
        float fixed;
        const char *cell;
    } cases[] = {
        {"FIXED", 1.05f, " 1.05"},
        {"", 1.05f, "1"},
        {"SAE J1349 (298 K)", 1.05f, ""},
        {"fixed", 1.05f, ""}, // the norm is compared exactly
    };
    for (const auto &c : cases) {
        app.cfg.correction_norm = QString::fromLatin1(c.norm);
        app.cfg.fixed_factor = c.fixed;
        AddTest(ctx, QStringLiteral("run"));
        EXPECT_EQ(grid.TextMatrix(1, 19), QString::fromLatin1(c.cell)) << c.norm;
        EXPECT_EQ(grid.TextMatrix(1, 20), QString::fromLatin1(c.norm));
    }
}

TEST_F(TestCreationTest, TheParameterSnapshotNeedsAControllerModel)
{
    app.cfg.device_model = 0;
    params[CTRL_MODE] = 1;
    AddTest(ctx, QStringLiteral("none"));
    EXPECT_EQ(grid.TextMatrix(1, 39), "");
    EXPECT_FALSE(grid.grey(1, 39));

    app.cfg.device_model = 3;
    params[CTRL_RAMP_RATE] = 12.5f;
    params[CTRL_PID_REF] = 0.25f;
    AddTest(ctx, QStringLiteral("some"));
    const QStringList entries = grid.TextMatrix(1, 39).split(u'|');
    // N keys from CTRL_MIN_KEY to CTRL_MAX_KEY give N "|"-closed entries, so splitting yields N +
    // 1 pieces, the last one empty.
    ASSERT_EQ(entries.size(), CTRL_MAX_KEY - CTRL_MIN_KEY + 2); // a "|" closes each
    EXPECT_EQ(entries.last(), "");
    // Each entry is "caption:value" and sits at its key's offset from CTRL_MIN_KEY.
    EXPECT_EQ(entries[CTRL_RAMP_RATE - CTRL_MIN_KEY], "Ramp Rate:12.5");
    EXPECT_EQ(entries[CTRL_MODE - CTRL_MIN_KEY], "Mode:1");
    EXPECT_EQ(entries[CTRL_PID_REF - CTRL_MIN_KEY], "Target RPM:0.25");
    // Missing values are written as the controller's "none".
    EXPECT_EQ(entries[CTRL_BRAKE - CTRL_MIN_KEY], "Fixed Brake:-999999");
    EXPECT_EQ(entries[CTRL_ROAD_TABLE - CTRL_MIN_KEY], ":-999999"); // unnamed key
    EXPECT_TRUE(grid.grey(1, 39));
}

// Model 5 with a stored -1e7 also ends at the default 2.
TEST_F(TestCreationTest, WithoutAStoredModeOnlyModel4AndUpTakeTheFileDefault)
{
    // A stored mode is rounded half to even; none gives an inertial test
    // below model 4, else what a file without "test_mode" gets (2).
    const struct {
        int model;
        float stored;
        int mode;
    } cases[] = {{1, -999999, 0}, {2, -999999, 0}, {3, -999999, 0}, {4, -999999, 2},
                 {5, -1e7f, 2},   {4, 2.5f, 2},    {1, 3, 3},       {3, 1, 1}};
    for (const auto &c : cases) {
        app.cfg.device_model = static_cast<i16>(c.model);
        params[CTRL_MODE] = c.stored;
        AddTest(ctx, QStringLiteral("run"));
        EXPECT_EQ(chart.Test(TD_Test_Mode).toInt(), c.mode) << c.model << " " << c.stored;
        EXPECT_EQ(grid.TextMatrix(1, 41), QString::number(c.mode));
    }
}

// Each new test goes first both in the grid (row 1) and in the chart (test 0), so after "a", "b"
// and "c" the chart's test 2 is "a".
TEST_F(TestCreationTest, EachNewTestStandsFirstAndIsCounted)
{
    app.frmMain.cargando = false;
    for (const char *name : {"a", "b", "c"})
        AddTest(ctx, QString::fromLatin1(name));
    // The panel counts the tests with the fixture's language text 123.
    EXPECT_EQ(panel, "3 Dyno runs");
    EXPECT_EQ(steps.count("ActualizaColoresEnsayos"), 3);
    // ActualizaColoresEnsayos ran once per new test, and the loading flag was false while it ran.
    EXPECT_FALSE(loadingAtRepaint);
    ASSERT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(1, 1), "C");
    EXPECT_EQ(grid.TextMatrix(3, 1), "A");
    EXPECT_EQ(grid.Row(), 1);
    chart.setTestsel(2);
    EXPECT_EQ(chart.Test(TD_Path).toString(), "a");

    // A load in progress stays marked as such.
    app.frmMain.cargando = true;
    AddTest(ctx, QStringLiteral("d"));
    // A loading flag that was true before AddTest is true again after it.
    EXPECT_TRUE(app.frmMain.cargando);
}

// Columns 35 to 37 are greyed otherwise, as the first test of this file shows.
TEST_F(TestCreationTest, ServiceModeLeavesTheVersionCellsEditable)
{
    service_mode = 1;
    AddTest(ctx, QStringLiteral("svc"));
    for (int col : {35, 36, 37})
        EXPECT_FALSE(grid.grey(1, col)) << col;
}

} // namespace
} // namespace kv::analysis::test
