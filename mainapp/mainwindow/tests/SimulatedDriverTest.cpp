// The driver the program plays at its own bench simulator holds the
// throttle only in the runs the operator starts with the start button, and
// lets go when their recording ends: a step test from idle completes every
// step, whatever the units, and leaves the engine to fall back to idle; a
// run stopped early ends the driver's run with it; a recording the
// sequencer starts runs no driver.
#include "SimulatedBenchFixture.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Automation.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/StepTest.h"
#include "mainapp/setup/frmTestData.h"

#include "WindowShot.h"

#include <QFile>
#include <QRadioButton>

#include <algorithm>

namespace kv::mainwindow::test
{
namespace
{

struct Units {
    const char *name;
    const char *power; // main/unit_hp: 0 CV, 1 kW
    const char *speed; // menu/unit_speed: 0 KMH, 1 MPH
};

// The engine's speed from the roller's, through the bench's fixed ratio of 3.
class DriverFixture : public OnSimulatedBench
{
protected:
    float engineRpm() { return link().live.roller_rpm * 3; }
    static constexpr float kIdleAtMostRpm = 1600;
};

class SimulatedDriver : public DriverFixture, public ::testing::WithParamInterface<Units>
{
};

TEST_P(SimulatedDriver, AStepTestFromIdleCompletesEveryStepAndLetsTheEngineBackToIdle)
{
    store("main", "unit_hp", GetParam().power);
    store("menu", "unit_speed", GetParam().speed);
    ASSERT_NO_FATAL_FAILURE(armStepTest());

    // From idle, with nothing but the start button.
    ASSERT_LT(engineRpm(), 1500) << "idle";
    ASSERT_NO_FATAL_FAILURE(startTest());
    const kv::automation::StepTest &step = *program.automation->stepTest;
    kv::automation::StepTestStatus last;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (step.status().running)
                last = step.status();
            return !link().run.test_running;
        },
        kv::test::generousMs(150000)))
        << "step " << last.step << " of " << last.steps << " at " << last.step_target << " rpm; "
        << testEnding();
    EXPECT_EQ(last.steps, 3);
    EXPECT_EQ(step.status().step, 3) << "every step recorded; " << testEnding();
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "") << "saved; " << testEnding();
    kv::test::SaveShot(w(), QStringLiteral("step-test-from-idle-") + GetParam().name);

    // The driver let go with the recording: armed again, the bench shows
    // the engine back at idle.
    ASSERT_NO_FATAL_FAILURE(arm());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return engineRpm() < kIdleAtMostRpm; }, kv::test::generousMs(30000)))
        << "engine at " << engineRpm() << " rpm";
}

using StoppedRun = DriverFixture;

// The operator stops a run while the engine still speeds up: the driver
// lets go with the recording's end, and the engine falls back to idle from
// about where the recording left it, never run on towards the limiter.
TEST_F(StoppedRun, TheDriversRunEndsWithTheRecording)
{
    ASSERT_NO_FATAL_FAILURE(startConnected());
    ASSERT_NO_FATAL_FAILURE(arm());
    ASSERT_NO_FATAL_FAILURE(startTest());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineRpm() > 2500; }, kv::test::generousMs(30000)))
        << "the driver runs the engine up; at " << engineRpm() << " rpm";
    ASSERT_NO_FATAL_FAILURE(stopTest());
    const float atEnd = engineRpm();

    ASSERT_NO_FATAL_FAILURE(arm());
    float top = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            top = std::max(top, engineRpm());
            return engineRpm() < kIdleAtMostRpm;
        },
        kv::test::generousMs(30000)))
        << "engine at " << engineRpm() << " rpm";
    EXPECT_LT(top, atEnd + 2500) << "the driver's run outlasted the recording, which ended at "
                                 << atEnd << " rpm";
}

using SequencedRecording = DriverFixture;

// A recording the sequencer starts is the script's alone: the driver keeps
// off the throttle, and the engine stays at idle through it.
TEST_F(SequencedRecording, StartsNoDriverRun)
{
    const QString script = QString::fromStdString(home.root()) + "/record.seq";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RECORD=ON\nTIME=3\nRECORD=OFF\n");
    }
    ASSERT_NO_FATAL_FAILURE(startConnected());
    ASSERT_NO_FATAL_FAILURE(arm());
    ASSERT_TRUE(program.sequencer->SeqOpenFile(script));
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->optTestType[5]->isEnabled());
    panel->optTestType[5]->click(); // "Sequencer"
    ASSERT_NE(link().run.test_sequencer, 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return link().link.link_state == 4; }, kv::test::generousMs(10000)));
    ASSERT_LT(engineRpm(), 1500) << "idle";

    ASSERT_NO_FATAL_FAILURE(pressRun());
    ASSERT_TRUE(program.sequencer->seq_running());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return link().run.test_running; }, kv::test::generousMs(10000)))
        << "RECORD=ON starts a test";
    float top = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            top = std::max(top, engineRpm());
            return !link().run.test_running && !program.sequencer->seq_running();
        },
        kv::test::generousMs(60000)))
        << "RECORD=OFF ends it";
    EXPECT_LT(top, kIdleAtMostRpm) << "the driver ran the engine";
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "") << "saved";
}

INSTANTIATE_TEST_SUITE_P(Units, SimulatedDriver,
                         ::testing::Values(Units{"CV_KMH", "0", "0"}, Units{"kW_MPH", "1", "1"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::mainwindow::test
