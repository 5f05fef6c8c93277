// Recalculation: the grid row's coefficients in the chart, the power and
// torque curves recomputed, the unit captions.
#include "mainapp/analysis/TestRecalc.h"

#include "TestContextFixture.h"

#include "mainapp/analysis/CurrentTest.h"

#include <cmath>

namespace kv::analysis::test
{
namespace
{

using namespace kv::chart;

// rpm to rad/s: the chart's acceleration takes the bench's 1 % slip, its
// power the plain 2 pi / 60; torque carries the newer algorithm's 1.0201.
constexpr double kSlip = 1.01 * 2 * 3.1415926535 / 60;
constexpr double kRadPerRpm = 2 * 3.1415926535 / 60;
constexpr double kTorqueGain = 1.0201;
// DIN at 25 C and 1000 mbar: (1013.25 / 1000) * sqrt(298 / 293).
constexpr double kDinFactor = 1.0218589057661118;

// Fixture on the shared test context. Every test starts with 40-sample tests, CV and KG*M units,
// the first axis tab, and power and torque on channel indexes 2 and 3. So expected factors divide
// by 736 and 9.8 unless a case changes the units.
class TestRecalcTest : public TestContextTest
{
protected:
    TestRecalcTest()
    {
        app.cfg.max_test_samples = 40;
        app.cfg.vehicle_dyno = 1;
        app.cfg.unit_hp = 0; // CV, KG*M: 736 W and 9.8 N*m per unit
        app.cfg.torque_mode = 0;
        app.frmMain.optX_selected = 1;
        app.channels.ch_idx_power = 2;
        app.channels.ch_idx_torque = 3;
    }

    // A recorded test whose roller speed climbs `step` rpm per sample from
    // 500 rpm; its grid row says DIN at 25 C, 1000 mbar.
    void addRamp(const QString &name, float step)
    {
        AddTest(ctx, name);
        // TD_HFfilter and TD_LowPass2 are set to 0 so that the roller samples can be traced by
        // hand into the expected torque and power below.
        chart.setTest(TD_HFfilter, 0);
        chart.setTest(TD_LowPass2, 0);
        const i16 roller = chart.AddCh(CH_ROLLER, 0);
        for (int i = 0; i < 40; ++i)
            chart.setDataMatrix(i, roller, 500 + step * static_cast<float>(i));
        // Cells 14, 17 and 16 hold temperature, pressure and humidity. Cell 20 holds the norm, 29
        // the inertia, 8 the inertia added when 9 is "Y", 13 the ratio, 24 the weight and 26 the
        // roller diameter.
        setCells({{14, " 25"}, {16, " 50"}, {17, " 1000"}, {20, "DIN70020"}, {29, " 4.6"},
                  {8, " .4"}, {9, "Y"}, {13, " 2.5"}, {24, " 950"}, {26, " 330"}});
    }
    // Row 1 is the newest test, because AddTest inserts each new test there.
    void setCells(std::initializer_list<std::pair<int, const char *>> cells, int row = 1)
    {
        for (const auto &[col, text] : cells)
            grid.setTextMatrix(row, col, QString::fromLatin1(text));
    }
    // FindCh returns a negative index when the current test has no channel with that key.
    float factorOf(int key) { return chart.Info(chart.FindCh(key), chfactor).toFloat(); }
    float sampleOf(int key, int pos) { return chart.DataMatrix(pos, chart.FindCh(key)); }
};

TEST_F(TestRecalcTest, WithoutTestsOnlyUnitsAndAxisAreRefreshed)
{
    app.cfg.unit_hp = 1;
    app.cfg.device_model = 4;
    app.cfg.roller_diameter = 318;
    app.frmMain.optX_selected = 3;
    // With no tests, even a recalculating call only refreshes captions, chart units, the axis mode
    // and the road simulation, logging focusMain then UpdateVisibleChannels.
    ActualizaTodo(ctx, true);
    EXPECT_EQ(grid.TextMatrix(0, 3), "KW at rpm");
    EXPECT_EQ(grid.TextMatrix(0, 4), "N*M at rpm");
    EXPECT_EQ(chart.gch(2, chunit).toString(), "KW");
    EXPECT_EQ(chart.gch(3, chunit).toString(), "N*M");
    EXPECT_EQ(chart.mode(), GM_MODE_RPM);
    EXPECT_EQ(roadSimul, 1);
    EXPECT_EQ(chart.testsel(), -1);
    // The configured roller diameter reaches the chart even without a test.
    EXPECT_FLOAT_EQ(chart.Test(TD_Diameter).toFloat(), 318.0f);
    EXPECT_EQ(steps, QStringList({"focusMain", "UpdateVisibleChannels"}));

    app.cfg.unit_hp = 2;
    app.cfg.device_model = 3;
    app.frmMain.optX_selected = 2;
    ActualizaTodo(ctx, false);
    EXPECT_EQ(grid.TextMatrix(0, 3), "HP at KMH");
    EXPECT_EQ(grid.TextMatrix(0, 4), "FT*LB at KMH");
    EXPECT_EQ(chart.mode(), GM_MODE_SPEED);
    EXPECT_EQ(roadSimul, 0);
}

TEST_F(TestRecalcTest, TheRowsCoefficientsReachTheChart)
{
    addRamp("a", 10);
    // Copies the current row's inertia, weight and correction factor into the current test's chart
    // data.
    ActCoeficientesEnsayo(ctx);
    EXPECT_FLOAT_EQ(chart.Test(TD_Inertia).toFloat(), 5.0f); // 4.6 + .4 with "Y"
    EXPECT_FLOAT_EQ(chart.Test(TD_Weight).toFloat(), 950.0f);
    // The empty factor cell is filled from the DIN norm at 25 C and 1000 mbar: kDinFactor rounded
    // to three places gives 1.022.
    EXPECT_EQ(grid.TextMatrix(1, 19), "1.022");
    EXPECT_FLOAT_EQ(chart.Test(TD_CorrFactor).toFloat(), 1.022f);

    // Only an exact "Y" adds the engine's inertia.
    setCells({{9, "y"}});
    ActCoeficientesEnsayo(ctx);
    EXPECT_FLOAT_EQ(chart.Test(TD_Inertia).toFloat(), 4.6f);
}

TEST_F(TestRecalcTest, TheXRatioFollowsTheAxisTab)
{
    addRamp("a", 10);
    // Road speed per rpm: the 330 mm roller gives 0.33 m * pi / 60 m/s per rpm, times 3.6 for
    // km/h.
    const double perRpm = 330 / 1000.0 * 3.1415926535 / 60 * 3.6;
    const struct {
        int tab;
        const char *kind;
        int unitSpeed;
        double sampleRate, xratio;
    } cases[] = {
        {1, "Vehicle", 0, 0, 1.0 / 50}, // no sample rate: 50
        {1, "Vehicle", 0, 200, 1.0 / 200},
        {2, "VEHICLE", 0, 50, perRpm},
        {2, "vehicle", 1, 50, perRpm / 1.609},
        {2, "Engine", 0, 50, 1},
        {2, "", 0, 50, perRpm}, // the bench's own kind: vehicle
        {3, "Vehicle", 0, 50, 2.5},
    };
    // Tab 1 scales by 1 / sample rate and tab 2 by road speed per rpm, unless the kind in cell 33
    // is Engine. Tab 3 scales by the ratio in cell 13, here 2.5. The kind is matched without
    // regard to case, and unit_speed 1 divides by 1.609.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tab << " " << c.kind << " " << c.sampleRate);
        app.frmMain.optX_selected = c.tab;
        app.cfg.unit_speed = static_cast<i16>(c.unitSpeed);
        app.cfg.sample_rate = c.sampleRate;
        grid.setTextMatrix(1, 33, QString::fromLatin1(c.kind));
        ActCoeficientesEnsayo(ctx);
        EXPECT_NEAR(chart.Xratio(), c.xratio, 1e-7);
    }
    EXPECT_EQ(app.cfg.sample_rate, 50); // kept for the whole program
}

TEST_F(TestRecalcTest, TheCorrectionFactorCellIsWrittenOnlyWhenEmpty)
{
    const struct {
        const char *what, *norm, *before, *temperature, *pressure, *humidity;
        int recalculable;
        const char *after;
        float corrFactor;
        double cf;
    } cases[] = {
        {"computed by the row's norm", "DIN70020", "", " 25", " 1000", " 50", 1, "1.022", 1.022f,
         kDinFactor},
        {"a filled cell is kept", "DIN70020", "1.1", " 25", " 1000", " 50", 1, "1.1", 1.1f,
         kDinFactor},
        {"no weather: limited, factor 1", "ISO1585", "", "", "", "", 1, "+1.000", 1, 1},
        {"FIXED reads the cell back", "FIXED", "", " 25", " 1000", " 50", 1, "1.000", 1, 1},
        {"FIXED with a factor", "FIXED", " 1.05", " 25", " 1000", " 50", 1, " 1.05", 1.05f,
         1.05f},
        {"an averaged test keeps 1", "DIN70020", "", " 25", " 1000", " 50", 0, "", 0, 1},
    };
    // Each case adds a fresh test at row 1, so the cells set for earlier cases do not carry over.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addRamp(c.what, 10);
        chart.HPcalculate(); // power and torque channels
        chart.setTest(TD_Recalculable, c.recalculable);
        grid.setTextMatrix(1, 20, QString::fromLatin1(c.norm));
        grid.setTextMatrix(1, 19, QString::fromLatin1(c.before));
        grid.setTextMatrix(1, 14, QString::fromLatin1(c.temperature));
        grid.setTextMatrix(1, 17, QString::fromLatin1(c.pressure));
        grid.setTextMatrix(1, 16, QString::fromLatin1(c.humidity));
        // ISO1585 with no weather cells writes "+1.000", while FIXED reads the cell back and
        // writes "1.000" for an empty one. An averaged test (recalculable 0) leaves the cell
        // empty, stores factor 0 and scales the channels with 1.
        ActCoeficientesEnsayo(ctx);
        EXPECT_EQ(grid.TextMatrix(1, 19), QString::fromLatin1(c.after));
        EXPECT_FLOAT_EQ(chart.Test(TD_CorrFactor).toFloat(), c.corrFactor);
        // Channel factors are the correction factor divided by the unit size. For DIN, kDinFactor
        // / 736 comes to about 0.0013884 for CV.
        EXPECT_FLOAT_EQ(factorOf(CH_POWER), static_cast<float>(c.cf / 736));
        EXPECT_FLOAT_EQ(factorOf(CH_TORQUE), static_cast<float>(c.cf / 9.8));
        EXPECT_EQ(chart.Info(chart.FindCh(CH_POWER), chunit).toString(), "CV");
        EXPECT_EQ(chart.Info(chart.FindCh(CH_TORQUE), chunit).toString(), "KG*M");
    }
}

TEST_F(TestRecalcTest, TheTorqueFactorFollowsTheTorqueMode)
{
    addRamp("a", 10);
    chart.HPcalculate();
    // A blank norm with 1 in the factor cell gives cf 1, so each expected factor below is only the
    // unit and mode scaling.
    setCells({{20, ""}, {19, "1"}}); // no norm: cf 1
    // Preset on the torque channel before every case; mode 3 must leave it unchanged.
    const float old = 0.125f;
    const struct {
        int mode;
        const char *ratio, *diameter;
        float factor;
    } cases[] = {
        {0, " 2.5", " 330", 1 / 9.8f},
        {1, " 2.5", " 330", static_cast<float>(1 / 9.8 / 2.5)},
        {1, " .05", " 330", 0},
        {1, " .0501", " 330", static_cast<float>(1 / 9.8 / 0.0501)},
        {1, "", " 330", 0},
        {2, " 2.5", " 330", static_cast<float>(1 / 9.8 / 0.165)},
        {2, " 2.5", "", 0}, // no roller to divide by
        {3, " 2.5", " 330", old},
    };
    // Mode 0 uses 1 / 9.8, and mode 1 also divides by the ratio, which must exceed .05. Mode 2
    // divides by the roller radius in metres, 330 mm giving 0.165. A divisor that is missing or
    // too small yields 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.ratio << " " << c.diameter);
        app.cfg.torque_mode = static_cast<i16>(c.mode);
        setCells({{13, c.ratio}, {26, c.diameter}});
        chart.setInfo(chart.FindCh(CH_TORQUE), chfactor, old);
        ActCoeficientesEnsayo(ctx);
        EXPECT_FLOAT_EQ(factorOf(CH_TORQUE), c.factor);
        // A rejected divisor must give 0, never inf or NaN.
        EXPECT_TRUE(std::isfinite(factorOf(CH_TORQUE)));
    }
}

TEST_F(TestRecalcTest, CalculatedChannelsMarkedPowerOrTorqueAreScaled)
{
    addRamp("a", 10);
    setCells({{20, ""}, {19, "1"}});
    // Only the chcalculated mark 'p' or 't' makes recalculation give a calculated channel the
    // power or torque factor and unit.
    const i16 p = chart.AddCh(200, 0), t = chart.AddCh(201, 0), other = chart.AddCh(202, 0);
    chart.setInfo(p, chcalculated, int('p'));
    chart.setInfo(t, chcalculated, int('t'));
    chart.setInfo(other, chcalculated, 1);
    chart.setInfo(other, chfactor, 3.0f);
    ActCoeficientesEnsayo(ctx);
    EXPECT_FLOAT_EQ(chart.Info(p, chfactor).toFloat(), 1 / 736.0f);
    EXPECT_EQ(chart.Info(p, chunit).toString(), "CV");
    EXPECT_FLOAT_EQ(chart.Info(t, chfactor).toFloat(), 1 / 9.8f);
    EXPECT_EQ(chart.Info(t, chunit).toString(), "KG*M");
    // Any other mark leaves the factor as set, here 3.
    EXPECT_FLOAT_EQ(chart.Info(other, chfactor).toFloat(), 3.0f);
}

TEST_F(TestRecalcTest, RecalculationComputesEachTestsPowerFromItsOwnRow)
{
    addRamp("first", 10);
    addRamp("second", 20);
    // Row 1 is the second test, the newest; "N" keeps its inertia at 4.6.
    setCells({{9, "N"}}, 1); // the second test: 4.6 only
    MakeCurrentTest(chart, 1); // the first test stays current
    // Without recalculation no channel is computed, but the grid is still refreshed once.
    ActualizaTodo(ctx, false);
    EXPECT_LT(chart.FindCh(CH_POWER), 0); // nothing recomputed
    EXPECT_EQ(steps.count("ActualizaGrid"), 1);

    // Recalculating computes each test from its own row and keeps the current test and its row, 2.
    ActualizaTodo(ctx, true);
    EXPECT_EQ(chart.testsel(), 1);
    EXPECT_EQ(grid.Row(), 2);
    // Speed S at sample 10, acceleration step * slip / 0.02 s, torque
    // I * acceleration * 1.0201, power S * 2 pi / 60 * torque.
    const struct {
        int test;
        double step, inertia;
    } tests[] = {{1, 10, 5.0}, {0, 20, 4.6}};
    for (const auto &t : tests) {
        SCOPED_TRACE(t.test);
        chart.setTestsel(static_cast<i16>(t.test));
        const double speed = 500 + t.step * 10;
        // For test 1: 10 * kSlip = 1.0577, divided by 0.02 gives 52.88. Times 5.0 gives 264.4, and
        // times 1.0201 gives about 269.7 N*m. At 600 rpm the power is about 16,948 W.
        const double torque = t.inertia * t.step * kSlip / 0.02 * kTorqueGain;
        EXPECT_NEAR(sampleOf(CH_TORQUE, 10), torque, torque * 1e-5);
        EXPECT_NEAR(sampleOf(CH_POWER, 10), speed * kRadPerRpm * torque, speed * torque * 1e-6);
        // The factors are those of the row, not those the computation leaves.
        EXPECT_FLOAT_EQ(factorOf(CH_POWER), static_cast<float>(kDinFactor / 736));
        EXPECT_FLOAT_EQ(factorOf(CH_TORQUE), static_cast<float>(kDinFactor / 9.8));
        EXPECT_FLOAT_EQ(chart.Test(TD_Inertia).toFloat(), static_cast<float>(t.inertia));
    }
    // ActualizaGrid runs once per ActualizaTodo call.
    EXPECT_EQ(steps.count("ActualizaGrid"), 2);

    // A changed inertia in the grid changes the curve at the next recalculation.
    setCells({{29, " 9.6"}}, 2);
    ActualizaTodo(ctx, true);
    // The data calls addressed test 0; the row stays the current test's.
    EXPECT_EQ(grid.Row(), 2);
    chart.setTestsel(1);
    EXPECT_NEAR(sampleOf(CH_TORQUE, 10), 10.0 * 10 * kSlip / 0.02 * kTorqueGain, 1e-2);
}

} // namespace
} // namespace kv::analysis::test
