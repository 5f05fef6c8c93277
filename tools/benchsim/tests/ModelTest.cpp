// The bench physics: torque curve in, roller acceleration out, and an
// inertial run whose power, measured from the streamed roller periods the
// way the program measures it, matches the model's known curve.
#include "SimFixture.h"

#include <cmath>
#include <numbers>

using namespace kv::benchsim;
using namespace kv::benchsim::test;

namespace
{

constexpr double kRadSPerRpm = 2 * std::numbers::pi / 60;

} // namespace

struct AccelCase {
    const char *profile;
    double engineRpm;
};

class RollerAcceleration : public ::testing::TestWithParam<AccelCase>
{
};

TEST_P(RollerAcceleration, FollowsTheTorqueCurveThroughTheRatio)
{
    Profile p = *findProfile(GetParam().profile);
    p.lossStaticNm = 3;
    p.lossNmPerRadS = 0.05;
    BenchModel m(p);
    m.setRollerRpm(GetParam().engineRpm / p.ratio);
    m.setThrottle(1);
    m.step(0.001);
    const double omega = GetParam().engineRpm / p.ratio * kRadSPerRpm;
    const double expected = (m.fullTorqueNm(GetParam().engineRpm) * p.ratio - p.lossStaticNm -
                             p.lossNmPerRadS * omega) /
                            p.rollerInertia;
    EXPECT_NEAR(m.rollerAccel(), expected, 1e-9);
    EXPECT_NEAR(m.expectedPowerW(GetParam().engineRpm), m.rollerAccel() * p.rollerInertia * omega,
                1e-6);
}

INSTANTIATE_TEST_SUITE_P(Model, RollerAcceleration,
                         ::testing::Values(AccelCase{"car", 2000}, AccelCase{"car", 4000},
                                           AccelCase{"car", 6500}, AccelCase{"bike", 9000}));

TEST(Model, TorqueCurvePeaksAndStopsAtTheLimiter)
{
    const BenchModel m(*findProfile("car"));
    EXPECT_DOUBLE_EQ(m.fullTorqueNm(4000), 200);
    EXPECT_LT(m.fullTorqueNm(3000), 200);
    EXPECT_DOUBLE_EQ(m.fullTorqueNm(7001), 0);
}

TEST(Model, IdleHoldsAndShutThrottleSlowsTheRoller)
{
    const Profile p = *findProfile("car");
    BenchModel m(p);
    for (int i = 0; i < 3000; ++i)
        m.step(0.001);
    EXPECT_NEAR(m.engineRpm(), p.idleRpm, 20);
    m.setRollerRpm(1500);
    m.step(0.001);
    EXPECT_LT(m.rollerAccel(), 0);
}

struct PeriodSample {
    double t;   // time at the end of the period, s
    double rpm; // mean roller speed over the period
};

TEST(Model, InertialRunYieldsTheKnownPowerCurve)
{
    BenchSim sim(configOf(5));
    const Profile &p = sim.config().profile;
    sim.receive("R");
    sim.startInertialRun(6500);
    FrameReader reader;
    int ms = 0;
    for (; ms < 20000 && (sim.inertialRunActive() || ms == 0); ms += 20) {
        sim.step(20);
        reader.feed(sim.takeOutput());
    }
    const double seconds = ms / 1000.0;
    EXPECT_GT(seconds, 2);
    EXPECT_LT(seconds, 10);

    std::vector<PeriodSample> periods;
    double t = 0;
    const double pulsesPerTurn = double(sim.teeth()) / sim.prescaler();
    for (const RollerPeriod &period : rollerPeriods(reader, sim.deviceClockHz(), pulsesPerTurn)) {
        ASSERT_GT(period.pulses, 0);
        t += period.dt;
        periods.push_back({t, period.rpm});
    }
    ASSERT_GT(periods.size(), 100u);
    // The periods follow each other without gaps: they add up to the run.
    EXPECT_NEAR(t, seconds, 0.1);

    // Power from the acceleration between period mid-points, every 10th
    // period to keep the quantisation small, against the model's curve.
    int compared = 0;
    for (std::size_t i = 20; i + 10 < periods.size(); i += 10) {
        const PeriodSample &a = periods[i];
        const PeriodSample &b = periods[i + 10];
        const double omega = (a.rpm + b.rpm) / 2 * kRadSPerRpm;
        const double alpha = (b.rpm - a.rpm) * kRadSPerRpm / (b.t - a.t);
        const double measured = p.rollerInertia * omega * alpha;
        const double expected = sim.model().expectedPowerW(omega / kRadSPerRpm * p.ratio);
        EXPECT_NEAR(measured, expected, 0.03 * expected) << "at " << omega / kRadSPerRpm << " rpm";
        ++compared;
    }
    EXPECT_GT(compared, 10);
}

TEST(Model, SteadyModeHoldsTheTargetAgainstFullThrottle)
{
    BenchSim sim(configOf(5));
    sim.params().setValue(210, 3000); // target engine rpm
    sim.params().setValue(212, 100);  // throttle
    sim.params().setValue(205, 1);    // steady
    sim.step(8000);
    EXPECT_NEAR(sim.model().engineRpm(), 3000, 30);
    EXPECT_GT(sim.model().brakeTorqueNm(), 0);
}

TEST(Model, RampModeMovesTheTargetAtTheRampRate)
{
    BenchSim sim(configOf(5));
    sim.params().setValue(210, 2500);
    sim.params().setValue(193, 500); // rpm per second
    sim.params().setValue(212, 100);
    sim.params().setValue(205, 2);
    sim.model().setRollerRpm(2500 / sim.config().profile.ratio);
    sim.step(2000);
    EXPECT_NEAR(sim.brakeControl().target(), 3500, 1);
    EXPECT_NEAR(sim.model().engineRpm(), 3500, 150);
}

// The engine only creeps up to its limiter: a run asked to go beyond it
// ends short of it instead of holding full throttle for ever.
TEST(Model, InertialRunBeyondTheLimiterEndsShortOfIt)
{
    BenchSim sim(configOf(5));
    sim.startInertialRun(1e9);
    for (int s = 0; s < 30 && sim.inertialRunActive(); ++s)
        sim.step(1000);
    EXPECT_FALSE(sim.inertialRunActive());
    EXPECT_LT(sim.model().engineRpm(), sim.config().profile.maxRpm);
}
