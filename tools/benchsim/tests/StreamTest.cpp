// What the controller sends over time: data records while streaming, the
// identity lines while idle, and the faults injected into the stream.
#include "SimFixture.h"

#include <algorithm>
#include <cmath>

using namespace kv::benchsim;
using namespace kv::benchsim::test;

TEST(Stream, EveryTickSendsTheChannelsThenTheRollerThenItsPeriod)
{
    BenchSim sim(configOf(5));
    sim.step(300);                  // idle chatter
    sim.model().setRollerRpm(1500); // about two pulses a tick
    sim.receive("R");
    sim.takeOutput();
    sim.step(100);
    FrameReader r;
    r.feed(sim.takeOutput());
    EXPECT_TRUE(r.texts().empty());
    const std::string keys = keysOf(r);
    EXPECT_EQ(keys.substr(0, 12), "1ABIJKO<=0:;");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), '0'), 5);
}

TEST(Stream, IdleChatterEveryHalfSecondButNeverWhileStreaming)
{
    BenchSim sim(configOf(4));
    sim.step(1000);
    FrameReader idle;
    idle.feed(sim.takeOutput());
    EXPECT_EQ(idle.texts(), (std::vector<std::string>{"%KV-4", "%V-04", "%F-50", "%X-1", "%KV-4",
                                                      "%V-04", "%F-50", "%X-1"}));

    sim.receive("R");
    sim.step(2000);
    FrameReader streaming;
    streaming.feed(sim.takeOutput());
    EXPECT_TRUE(streaming.texts().empty());
    const std::string keys = keysOf(streaming);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), '0'), 100);

    Config quiet = configOf(4);
    quiet.switches.idleChatter = false;
    BenchSim silent(quiet);
    silent.step(2000);
    EXPECT_TRUE(silent.takeOutput().empty());
}

// The program takes a model 4 or 5 clock only from "%X-"; without it the
// roller periods would be read at the old 921600 Hz.
TEST(Stream, IdleLinesAnnounceTheClockWhenStopIsNotAnswered)
{
    Config c = configOf(5);
    c.switches.answerStop = false;
    BenchSim sim(c);
    sim.step(500);
    FrameReader r;
    r.feed(sim.takeOutput());
    EXPECT_EQ(r.texts(), (std::vector<std::string>{"%KV-5", "%V-05", "%F-50", "%X-3"}));
}

TEST(Stream, KeepAliveSwitchStopsStreamingWithoutR)
{
    Config c = configOf(5);
    c.switches.keepAliveMs = 1500;
    BenchSim sim(c);
    sim.receive("R");
    sim.step(1100);
    sim.receive("R");
    sim.step(1400);
    EXPECT_TRUE(sim.streaming());
    sim.step(200);
    EXPECT_FALSE(sim.streaming());
}

TEST(Stream, DataRecordOnRequest)
{
    BenchSim sim(configOf(3));
    const std::string keys = keysOf(answerTo(sim, "D"));
    EXPECT_EQ(keys.substr(0, 5), "1ABI0");
}

TEST(Stream, FirmwareOneSendsTheTurnPeriodAndBoardTemperature)
{
    BenchSim sim(configOf(1));
    sim.model().setRollerRpm(1000);
    const FrameReader r = answerTo(sim, "D");
    std::map<int, int> v;
    for (const Event &e : r.data())
        v[e.key] = e.value;
    EXPECT_EQ(v.at('0'), 55296); // 60 x 921600 / 1000 rpm
    EXPECT_EQ(v.at('!'), (30 + 273) * 2);
    EXPECT_EQ(v.at('1'), 300); // 3000 engine rpm in tens
    EXPECT_EQ(v.count(':'), 0u);

    sim.model().setRollerRpm(500); // too slow to time: standstill
    EXPECT_EQ(answerTo(sim, "D").data().back().value, 65535);
}

// While idle nobody takes the periods; a data record asked for after a
// while must still tell the speed of now, not of the start of the idle.
TEST(Stream, DataRecordAfterALongIdleTellsThePresentRollerSpeed)
{
    Config c = configOf(5);
    c.profile = *findProfile("bike");
    BenchSim sim(c);
    sim.model().setRollerRpm(2000); // coasts down to the idle speed
    sim.step(10000);
    const double now = sim.model().rollerRpm();
    ASSERT_LT(now, 1000);
    const auto periods = rollerPeriods(answerTo(sim, "D"), sim.deviceClockHz(),
                                       double(sim.teeth()) / sim.prescaler());
    ASSERT_EQ(periods.size(), 1u);
    EXPECT_NEAR(periods[0].rpm, now, 0.02 * now);
}

TEST(Stream, StoppedRollerSendsZeroAndNoPeriod)
{
    BenchSim sim(configOf(5));
    sim.model().setRollerRpm(0);
    const FrameReader r = answerTo(sim, "D");
    EXPECT_EQ(keysOf(r).back(), '0');
    EXPECT_EQ(r.data().back().value, 0);
}

TEST(Stream, LoadCellReadsTheBrakeTorqueThroughTheStoredCalibration)
{
    BenchSim sim(configOf(5));
    sim.params().setValue(205, 4);  // fixed brake
    sim.params().setValue(194, 50); // 50 %
    sim.model().setRollerRpm(1000);
    sim.step(1);
    const double torque = sim.model().brakeTorqueNm();
    EXPECT_NEAR(torque, 0.5 * sim.config().profile.brakeMaxNm, 1);
    bool seen = false;
    for (const Event &e : answerTo(sim, "D").data()) {
        if (e.key == 'I') {
            seen = true;
            EXPECT_NEAR((e.value - 32000) * 5000.0 / 65536, torque, 0.1);
        }
    }
    EXPECT_TRUE(seen);
}

struct FaultCase {
    const char *name;
    void (*inject)(Faults &);
    std::size_t expectedNow;   // bytes out right after the identity lines
    std::size_t expectedLater; // after a further 600 ms (no chatter: switched off)
};

class FaultInjection : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(FaultInjection, ShapesTheOutput)
{
    Config c = configOf(5);
    c.switches.idleChatter = false;
    BenchSim sim(c);
    GetParam().inject(sim.faults());
    sim.receive("S"); // 4 lines: 6 + 6 + 6 + 5 bytes
    EXPECT_EQ(sim.takeOutput().size(), GetParam().expectedNow);
    sim.step(600);
    EXPECT_EQ(sim.takeOutput().size(), GetParam().expectedLater);
}

INSTANTIATE_TEST_SUITE_P(
    Stream, FaultInjection,
    ::testing::Values(FaultCase{"none", [](Faults &) {}, 23, 0},
                      FaultCase{"drop", [](Faults &f) { f.dropBytes(5); }, 18, 0},
                      FaultCase{"silence", [](Faults &f) { f.setSilent(true); }, 0, 0},
                      FaultCase{"pauseMidLine", [](Faults &f) { f.pause(550, 3); }, 3, 20}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Stream, DisconnectIsRequestedOnce)
{
    BenchSim sim(configOf(5));
    sim.faults().disconnect();
    EXPECT_TRUE(sim.faults().takeDisconnect());
    EXPECT_FALSE(sim.faults().takeDisconnect());
}

namespace
{

// The last value of each key in what the simulator streams for `ms`.
std::map<int, int> streamedValues(BenchSim &sim, int ms)
{
    sim.receive("R");
    sim.takeOutput();
    sim.step(ms);
    FrameReader r;
    r.feed(sim.takeOutput());
    std::map<int, int> v;
    for (const Event &e : r.data())
        v[e.key] = e.value;
    return v;
}

} // namespace

TEST(Stream, PidChannelsCarryTheTargetAndTheBrakeOutput)
{
    BenchSim sim(configOf(5));
    std::map<int, int> v = streamedValues(sim, 100);
    EXPECT_EQ(v.at('<'), 0); // idle: no target, brake off
    EXPECT_EQ(v.at('='), 0);

    sim.params().setValue(210, 3000); // target engine rpm
    sim.params().setValue(212, 100);  // full throttle
    sim.params().setValue(205, 1);    // steady
    v = streamedValues(sim, 6000);
    EXPECT_EQ(v.at('<'), 3000);
    const double brakePercent = sim.model().brakeDemand() * 100;
    EXPECT_GT(brakePercent, 5);
    EXPECT_NEAR(v.at('='), brakePercent, 0.5); // whole percent

    Config off = configOf(5, 0, "01AB");
    BenchSim without(off);
    v = streamedValues(without, 100);
    EXPECT_EQ(v.count('<') + v.count('='), 0u);
}

struct ThrottleCase {
    int command; // raw 0..255 of key 212
    int min;     // raw of 213 (100 / 255 % a step), -1: the bench's own
    int max;     // raw of 214, -1: the bench's own
    int mv;      // sensor, channels "O" and "J"
};

class ThrottleSensor : public ::testing::TestWithParam<ThrottleCase>
{
};

// The standard bench's plate stops at 12 % and 88 % of the actuator's
// travel, where the sensor reads 0.5 V and 4.5 V.
TEST_P(ThrottleSensor, FollowsTheActuatorBetweenTheStoredLimits)
{
    const ThrottleCase &c = GetParam();
    BenchSim sim(configOf(5));
    sim.params().setRaw(212, static_cast<std::uint16_t>(c.command));
    if (c.min >= 0)
        sim.params().setRaw(213, static_cast<std::uint16_t>(c.min));
    if (c.max >= 0)
        sim.params().setRaw(214, static_cast<std::uint16_t>(c.max));
    sim.step(1);
    std::map<int, int> mv;
    for (const Event &e : answerTo(sim, "D").data())
        mv[e.key] = e.value;
    EXPECT_EQ(mv['O'], c.mv);
    EXPECT_EQ(mv['J'], c.mv);
}

INSTANTIATE_TEST_SUITE_P(Stream, ThrottleSensor,
                         ::testing::Values(ThrottleCase{0, 51, 204, 921},    // min 20 %
                                           ThrottleCase{0, 0, 204, 500},     // below the stop
                                           ThrottleCase{255, 51, 153, 3026}, // max 60 %
                                           ThrottleCase{255, 51, 255, 4500}, // past the stop
                                           ThrottleCase{0, -1, -1, 500},     // the defaults
                                           ThrottleCase{255, -1, -1, 4500},
                                           ThrottleCase{128, -1, -1, 2508}));

// The throttle window's self-tune of the minimum: the throttle shut, the
// minimum stepped down 0.2 % every 50 ms from 30 %; it ends when the sensor
// has not moved by 0.02 V for 11 ticks, which happens once the plate rests
// on its stop.
TEST(Stream, ThrottleSelfTuneFindsTheClosedStop)
{
    BenchSim sim(configOf(5));
    sim.params().setValue(212, 0);
    sim.receive("R");
    double minimum = 30;
    double filtered = -1;
    double reference = 0;
    int steady = 0;
    for (int tick = 0; tick < 1000 && steady < 10; ++tick) {
        const double m = minimum;
        minimum = m - 0.2;
        sim.params().setValue(213, minimum);
        sim.takeOutput();
        sim.step(50);
        FrameReader r;
        r.feed(sim.takeOutput());
        double volts = 0;
        for (const Event &e : r.data())
            if (e.key == 'O')
                volts = e.value / 1000.0;
        filtered = filtered < 0 ? volts : (3 * filtered + volts) / 4;
        if (m > 25 || std::fabs(filtered - reference) > 0.02) {
            reference = filtered;
            steady = 0;
        } else {
            ++steady;
        }
    }
    const double stop = sim.config().profile.throttleClosedStop;
    EXPECT_LT(minimum, stop);
    EXPECT_GT(minimum, stop - 3);
}

TEST(Stream, AnalogInputsFollowTheirSamplingFrequency)
{
    BenchSim sim(configOf(5));
    send(sim, bytesOf({70, 74, 0, 30, 70 ^ 74 ^ 30}));   // J at 300 Hz
    send(sim, bytesOf({70, 75, 1, 1, 70 ^ 75 ^ 1 ^ 1})); // K at 10 Hz
    sim.receive("R");
    sim.takeOutput();
    sim.step(200); // ten records
    FrameReader r;
    r.feed(sim.takeOutput());
    const std::string keys = keysOf(r);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 'J'), 60);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 'K'), 2);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 'O'), 10);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 'A'), 10);
    // A record asked for carries each input once.
    const std::string asked = keysOf(answerTo(sim, "D"));
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 'J'), 1);
}
