// What the controller sends over time: data records while streaming, the
// identity lines while idle, and the faults injected into the stream.
#include "SimFixture.h"

#include <cmath>

using namespace kv::benchsim;
using namespace kv::benchsim::test;

namespace
{

// The keys of the data frames, in the order they came.
std::string keysOf(const FrameReader &r)
{
    std::string keys;
    for (const Event &e : r.data())
        keys += static_cast<char>(e.key);
    return keys;
}

} // namespace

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
