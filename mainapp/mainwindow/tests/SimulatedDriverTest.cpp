// The driver the program plays at its own bench simulator holds the
// throttle only in the runs the operator starts with the start button, and
// lets go when their recording ends: a step test from idle completes every
// step, whatever the units, and leaves the engine to fall back to idle.
#include "SimulatedBenchFixture.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Automation.h"
#include "mainapp/automation/StepTest.h"

#include "WindowShot.h"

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

class SimulatedDriver : public OnSimulatedBench, public ::testing::WithParamInterface<Units>
{
};

TEST_P(SimulatedDriver, AStepTestFromIdleCompletesEveryStepAndLetsTheEngineBackToIdle)
{
    store("main", "unit_hp", GetParam().power);
    store("menu", "unit_speed", GetParam().speed);
    ASSERT_NO_FATAL_FAILURE(armStepTest());

    // From idle, with nothing but the start button.
    ASSERT_LT(link().live.roller_rpm * 3, 1500) << "idle";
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
        << "step " << last.step << " of " << last.steps << " at " << last.step_target << " rpm";
    EXPECT_EQ(last.steps, 3);
    EXPECT_EQ(step.status().step, 3) << "every step recorded";
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "") << "saved";
    kv::test::SaveShot(w(), QStringLiteral("step-test-from-idle-") + GetParam().name);

    // The driver let go with the recording: armed again, the bench shows
    // the engine back at idle.
    ASSERT_NO_FATAL_FAILURE(arm());
    EXPECT_TRUE(QTest::qWaitFor([&] { return link().live.roller_rpm * 3 < 1600; },
                                kv::test::generousMs(30000)))
        << "engine at " << link().live.roller_rpm * 3 << " rpm";
}

INSTANTIATE_TEST_SUITE_P(Units, SimulatedDriver,
                         ::testing::Values(Units{"CV_KMH", "0", "0"}, Units{"kW_MPH", "1", "1"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::mainwindow::test
