// A step test started with the start button completes every step on every
// bench: a roller sensor whose pulses come sparser than the rows and a dense
// one, a ratio typed in and the ratio the clamp measures, armed while the
// roller still coasts, with the gauges window kept open. It saves the
// bench's ratio and gives a power the torque that ratio gives; a step test
// that never settles leaves the ratio as it was.
#include "BenchRun.h"
#include "KeptMaxima.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Automation.h"
#include "mainapp/automation/StepTest.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/setup/frmTestData.h"

#include "WindowShot.h"

#include "chartcontrol/link/LinkTypes.h"
#include "chartcontrol/model/ChartTypes.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace kv::run::test
{
namespace
{

constexpr double kBenchRatio = 3;

struct Bench {
    const char *name;
    int teeth, prescaler;
    bool measuredRatio; // the clamp's measurement, else 3 typed in
};

class StepTestBench : public BenchRun
{
protected:
    // Model 4 with the roller sensor of `bench`, a fresh store but for the
    // steps (2000 to 3000 rpm by 500, 1 s each), kW and the gauges window
    // kept open; the driver plays as the program plays it; connected.
    void connect(const Bench &bench, int minRpm = 2000, int maxRpm = 3000)
    {
        storeStepTest(minRpm, maxRpm);
        store("main", "unit_hp", "1");
        store("main", "keep_gauges_window", "1");
        kv::benchsim::Config config;
        config.model = 4;
        config.profile.teeth = bench.teeth;
        config.profile.prescaler = bench.prescaler;
        ASSERT_NO_FATAL_FAILURE(begin(config));
        playDriver();
        app().cfg.popup_message = 0;
        kv::devicelink::DeviceLinkState &s = program.link.state;
        ASSERT_TRUE(run(8000, [&] { return s.link.link_state >= 3 && s.link.connected != 0; }));
        ASSERT_EQ(app().cfg.roller_teeth, bench.teeth) << "the controller's sensor";
        // The gauges window the program opened as it started is closed, so
        // that the start button arms.
        if (kv::gaugewin::MDIgauge *frame = program.gauges->frame())
            frame->close();
        ASSERT_TRUE(run(3000, [&] { return !s.windows.gauges_open && s.link.link_state == 3; }));
    }
    // Armed with the gauges window (its panel measuring on the test clock),
    // "Step Test" chosen and the ratio set as `bench` says.
    void arm(const Bench &bench)
    {
        press();
        ASSERT_TRUE(program.link.state.windows.gauges_open);
        panel = program.testDataPanel();
        ASSERT_NE(panel, nullptr);
        panel->tmrWeather->stop();
        ASSERT_TRUE(panel->optTestType[6]->isEnabled());
        panel->optTestType[6]->click();
        if (bench.measuredRatio) {
            ASSERT_TRUE(panel->optPinza[0]->isChecked()) << "a new user's choice";
        } else {
            panel->optPinza[1]->click();
            panel->txtRatio->selectAll();
            QTest::keyClicks(panel->txtRatio, "3");
            panel->txtRatio_Validate();
            ASSERT_FLOAT_EQ(app().cfg.rpm_ratio, kBenchRatio);
        }
    }
    double engineRpm() { return sim->sim().model().engineRpm(); }

    QPointer<kv::setup::frmTestData> panel;
};

class EveryBench : public StepTestBench, public ::testing::WithParamInterface<Bench>
{
};

TEST_P(EveryBench, AStepTestArmedWhileTheRollerCoastsCompletesEveryStepWithTheBenchsRatio)
{
    const Bench &bench = GetParam();
    ASSERT_NO_FATAL_FAILURE(connect(bench));
    kv::devicelink::DeviceLinkState &s = program.link.state;

    // The engine revs up and is let go: the roller coasts down.
    sim->sim().startInertialRun(4500);
    ASSERT_TRUE(run(20000, [&] { return engineRpm() >= 4400; }));
    run(300);
    ASSERT_NO_FATAL_FAILURE(arm(bench));
    ASSERT_TRUE(runMeasuring(3000, [&] { return s.link.link_state == 4; }));
    runMeasuring(2 * kTickMs);
    const double coasting = engineRpm();
    runMeasuring(kMeasureMs);
    ASSERT_LT(engineRpm(), coasting) << "still coasting";
    ASSERT_GT(engineRpm(), 2000) << "still coasting";

    press();
    ASSERT_TRUE(s.run.test_running);
    const kv::automation::StepTest &step = *program.automation->stepTest;
    ASSERT_TRUE(runMeasuring(60000, [&] { return !s.run.test_running; }))
        << "step " << step.status().step << " of " << step.status().steps << " at "
        << step.step_target << " rpm, filtered " << step.step_avg_rpm << " rpm, ratio "
        << app().cfg.rpm_ratio << "; " << testEnding();
    EXPECT_EQ(step.status().step, 3) << "every step recorded; " << testEnding();
    runMeasuring(kMeasureMs);
    w().resize(1400, 900);
    kv::test::SaveShot(w(), QStringLiteral("steptest-bench-") + bench.name);

    // Saved with the bench's ratio.
    const kv::analysis::TestGrid &grid = w().tests;
    ASSERT_EQ(grid.TextMatrix(1, 43), "") << "saved; " << testEnding();
    const QString path = grid.TextMatrix(1, 34);
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    const double saved = kv::common::readNumber(headerValue(path, "ratio2"));
    EXPECT_NEAR(saved, kBenchRatio, kBenchRatio * 0.01)
        << headerValue(path, "ratio2").toStdString();
    if (bench.measuredRatio) {
        EXPECT_NEAR(app().cfg.rpm_ratio, kBenchRatio, kBenchRatio * 0.01) << "the settings' ratio";
    }

    // At each step's end the power shown and the torque shown agree with
    // the bench's ratio: torque times the engine's angular speed (the
    // bench's ratio times the roller's the power was computed at) is the
    // power, within 1 %.
    kv::chart::KVView38 &chart = *app().chart;
    chart.setTestsel(0);
    const std::int16_t power = chart.FindCh(kv::chart::CH_POWER);
    const std::int16_t torque = chart.FindCh(kv::chart::CH_TORQUE);
    ASSERT_GE(power, 0);
    ASSERT_GE(torque, 0);
    const double powerFactor = chart.Info(power, kv::chart::chfactor).toDouble();
    const double torqueFactor = chart.Info(torque, kv::chart::chfactor).toDouble();
    // The pre-trigger holds the rows received since arming.
    const int pre = chart.Test(kv::chart::TD_PreCount).toInt();
    constexpr int kStep = 50;
    for (int k = 1; k <= 3; ++k) {
        const int end = pre + k * kStep - 1;
        const double rawPower = chart.DataMatrix(end, power);
        const double rawTorque = chart.DataMatrix(end, torque);
        ASSERT_GT(rawPower, 0) << "step " << k;
        ASSERT_GT(rawTorque, 0) << "step " << k;
        const double kW = rawPower * powerFactor;
        const double engineOmega = kBenchRatio * rawPower / rawTorque;
        const double expected = kW * 1000 / engineOmega;
        EXPECT_NEAR(rawTorque * torqueFactor, expected, expected * 0.01)
            << "step " << k << " at " << kW << " kW";
    }

    // The maximum power and torque lie on rows that hold a recorded step's
    // speed, not on one drawn from the coasting roller before the first.
    const std::int16_t roller = chart.FindCh(kv::chart::CH_ROLLER);
    for (const std::int16_t ch : {power, torque}) {
        const int at = chart.Info(ch, kv::chart::chmaxAT).toInt();
        const float speed = chart.DataMatrix(at, roller);
        bool aStep = false;
        for (int k = 1; k <= 3; ++k)
            aStep =
                aStep || std::fabs(speed - chart.DataMatrix(pre + k * kStep - 1, roller)) < 0.5f;
        EXPECT_TRUE(aStep) << "channel " << chart.Info(ch, kv::chart::chkey).toInt()
                           << ": maximum at row " << at << ", roller " << speed << " rpm";
    }
}

INSTANTIATE_TEST_SUITE_P(Benches, EveryBench,
                         ::testing::Values(Bench{"4_teeth_typed_ratio", 4, 1, false},
                                           Bench{"4_teeth_measured_ratio", 4, 1, true},
                                           Bench{"110_teeth_typed_ratio", 110, 16, false},
                                           Bench{"110_teeth_measured_ratio", 110, 16, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A step test whose first step lies above the engine's limiter never
// settles; stopped with the start button, it has sent no ratio of its own,
// and the test, the settings and the stored settings keep the ratio the
// clamp measured before it.
TEST_F(StepTestBench, AStepTestThatNeverSettlesLeavesTheRatioAsItWas)
{
    const Bench bench{"110_teeth_measured_ratio", 110, 16, true};
    ASSERT_NO_FATAL_FAILURE(connect(bench, 9500, 10000));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_NO_FATAL_FAILURE(arm(bench));
    // Armed at idle: the clamp measures the ratio.
    ASSERT_TRUE(runMeasuring(10000, [&] { return app().cfg.rpm_ratio != 0; }));
    runMeasuring(2000);
    run(200); // what the panel sent reaches the controller
    const float before = app().cfg.rpm_ratio;
    EXPECT_NEAR(before, kBenchRatio, kBenchRatio * 0.01);
    const std::size_t writes = paramWrites(kv::chart::CTRL_RATIO).size();

    press();
    ASSERT_TRUE(s.run.test_running);
    runMeasuring(15000);
    ASSERT_TRUE(s.run.test_running);
    EXPECT_EQ(program.automation->stepTest->status().step, 0) << "never settled";
    EXPECT_EQ(paramWrites(kv::chart::CTRL_RATIO).size(), writes) << "no ratio sent";
    EXPECT_FLOAT_EQ(app().cfg.rpm_ratio, before);

    press();
    ASSERT_TRUE(run(5000, [&] { return !s.run.test_running; }));
    EXPECT_FLOAT_EQ(app().cfg.rpm_ratio, before) << "the settings' ratio";
    EXPECT_FLOAT_EQ(float(kv::common::readNumber(w().tests.TextMatrix(1, 13))), before)
        << "the test's ratio";
    kv::common::SaveSettings(app());
    const auto stored = app().store.find(kv::common::kAppSettings, "main", "ratio");
    ASSERT_TRUE(stored.has_value());
    EXPECT_FLOAT_EQ(float(kv::common::readNumber(*stored)), before) << stored->toStdString();
}

} // namespace
} // namespace kv::run::test
