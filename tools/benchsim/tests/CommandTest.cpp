// Answers to the program's commands, decoded by the tests' own reader.
#include "CommandParser.h"
#include "ConsoleCommands.h"
#include "SimFixture.h"

#include <algorithm>
#include <cmath>

using namespace kv::benchsim;
using namespace kv::benchsim::test;
using Texts = std::vector<std::string>;

// One table row: a model and firmware, a command string, and the text lines its answer must decode
// to, in order. With firmware 0, the expected version lines carry the model's own number.
struct TextAnswer {
    int model;
    int firmware;
    std::string command;
    Texts expected;
};

class TextAnswers : public ::testing::TestWithParam<TextAnswer>
{
};

TEST_P(TextAnswers, AreTheLinesTheProgramReads)
{
    const TextAnswer &p = GetParam();
    BenchSim sim(configOf(p.model, p.firmware));
    // Only text events are compared, so data frames in the same answer do not matter. An empty
    // expectation, as for 'Z', demands that no text line comes back at all.
    EXPECT_EQ(answerTo(sim, p.command).texts(), p.expected);
}

// The 'S' answer grows with the model: 4 and 5 add the '%F-' and '%X-' lines. The 'C' answer lists
// channel keys after '$', then one '%K-' line for each listed analog input (J, K, O).
INSTANTIATE_TEST_SUITE_P(
    Commands, TextAnswers,
    ::testing::Values(TextAnswer{5, 0, "S", {"%KV-5", "%V-05", "%F-50", "%X-3"}},
                      TextAnswer{4, 0, "S", {"%KV-4", "%V-04", "%F-50", "%X-1"}},
                      TextAnswer{3, 0, "S", {"%KV-3", "%V-03"}},
                      TextAnswer{1, 0, "S", {"%KV-1", "%V-01"}},
                      TextAnswer{5, 0, "V", {"%V-05", "%ver:BenchSim KV5"}},
                      TextAnswer{4, 7, "V", {"%V-07", "%ver:BenchSim KV4"}},
                      TextAnswer{5, 0, "C", {"$01ABIJKO<=", "%K-J|0|50", "%K-K|0|50", "%K-O|0|50"}},
                      TextAnswer{3, 0, "C", {"$01ABI"}}, TextAnswer{1, 0, "C", {"$01A"}},
                      TextAnswer{5, 0, "Z", {}}));

TEST(Commands, StopCanBeSilent)
{
    Config c = configOf(5);
    // With answerStop off, a stop produces no bytes at all, yet streaming still ends.
    c.switches.answerStop = false;
    BenchSim sim(c);
    sim.receive("R");
    // A step lets streaming produce output before "S" arrives.
    sim.step(40);
    EXPECT_TRUE(answerTo(sim, "S").events.empty());
    EXPECT_FALSE(sim.streaming());
}

TEST(Commands, ParameterFrameCarriesTheTableInKeyOrderWithItsCheck)
{
    BenchSim sim(configOf(5));
    const FrameReader r = answerTo(sim, "&");
    ASSERT_EQ(r.events.size(), 1u);
    const Event &frame = r.events[0];
    ASSERT_EQ(frame.type, Event::Type::Frame);
    EXPECT_TRUE(frame.checkOk);
    ASSERT_FALSE(frame.items.empty());
    // The frame opens with key 192 holding raw 4711. The loop below requires the keys to rise
    // strictly, and each value to equal the stored raw value.
    EXPECT_EQ(frame.items.front(), std::make_pair(192, 4711));
    for (std::size_t i = 1; i < frame.items.size(); ++i)
        EXPECT_LT(frame.items[i - 1].first, frame.items[i].first);
    for (const auto &[key, value] : frame.items) {
        EXPECT_NE(key, 203); // tables are read back with "L" and "K"
        EXPECT_NE(key, 204);
        EXPECT_EQ(value, sim.params().raw(key)) << key;
    }

    // badCheckNextFrame spoils only one frame: the next '&' answer fails its XOR, and the one
    // after it passes again.
    sim.faults().badCheckNextFrame();
    EXPECT_FALSE(answerTo(sim, "&").events.at(0).checkOk);
    EXPECT_TRUE(answerTo(sim, "&").events.at(0).checkOk);
}

TEST(Commands, ParameterWritesAreCheckedAndStoredRaw)
{
    BenchSim sim(configOf(5));
    send(sim, bytesOf({0xD2, 0x70, 0x17, 0xB5})); // target 3000 rpm
    // The raw word is stored as received (0x1770 = 6000), and value() scales it to 3000.
    EXPECT_EQ(sim.params().raw(210), 6000);
    EXPECT_DOUBLE_EQ(sim.params().value(210), 3000);
    send(sim, bytesOf({0xC1, 0xEC, 0xFF, 0xD2})); // ramp rate -10
    // Raw 0xFFEC read as signed 16 bits is -20, which scales to -10. The check byte 0xC1^0xEC^0xFF
    // gives 0xD2.
    EXPECT_DOUBLE_EQ(sim.params().value(193), -10);
    // Key, low and high XOR to 0xC2, not 0x00, so the write is dropped and 6000 remains.
    send(sim, bytesOf({0xD2, 0x10, 0x00, 0x00})); // wrong check byte
    EXPECT_EQ(sim.params().raw(210), 6000);
    EXPECT_TRUE(sim.takeOutput().empty()); // no echo by default

    const FrameReader r = answerTo(sim, "&");
    bool seen = false;
    // The raw value written is what the parameter frame reports back.
    for (const auto &[key, value] : r.events.at(0).items)
        seen |= key == 210 && value == 6000;
    EXPECT_TRUE(seen);
}

// The driver holds the throttle wide open in a run until the program sets
// the throttle itself, or the driver lets go; a target speed or a mode
// leaves it holding.
TEST(Commands, AThrottleSetPointFromTheProgramEndsTheDriversRun)
{
    BenchSim sim(configOf(5));
    // The console's "run" starts the driver's inertial run, with the throttle held at the
    // profile's open stop.
    runConsoleLine("run", sim);
    send(sim, bytesOf({0xD2, 0x70, 0x17, 0xB5})); // target 3000 rpm
    send(sim, bytesOf({0xCD, 0x01, 0x00, 0xCC})); // mode 1
    EXPECT_TRUE(sim.inertialRunActive());
    EXPECT_DOUBLE_EQ(sim.throttlePositionPercent(), sim.config().profile.throttleOpenStop);
    // The throttle raw value is 20 divided by key 212's scale, rounded. The high byte is 0, so the
    // check byte is 0xD4 XOR the low byte.
    const std::uint8_t raw = std::uint8_t(std::lround(20 / ParamTable::scaleOf(212)));
    send(sim, bytesOf({0xD4, raw, 0x00, 0xD4 ^ raw})); // throttle 20 %
    EXPECT_FALSE(sim.inertialRunActive());
    EXPECT_LT(sim.throttlePositionPercent(), sim.config().profile.throttleOpenStop);

    // A second run is ended by the console's "lift" instead, which answers with the throttle state
    // it leaves.
    runConsoleLine("run", sim);
    EXPECT_TRUE(sim.inertialRunActive());
    EXPECT_EQ(runConsoleLine("lift", sim), "throttle as the program sets it");
    EXPECT_FALSE(sim.inertialRunActive());
}

TEST(Commands, EchoedWritesCarryTheFourthByteOnLevelFive)
{
    Config c = configOf(5);
    c.switches.echoParamWrites = true;
    BenchSim sim(c);
    send(sim, bytesOf({0xD2, 0x70, 0x17, 0xB5}));
    // Model 5 echoes all four bytes including the check byte; model 4 echoes only key, low and
    // high.
    EXPECT_EQ(sim.takeOutput(), bytesOf({0xD2, 0x70, 0x17, 0xB5}));

    Config four = configOf(4);
    four.switches.echoParamWrites = true;
    BenchSim sim4(four);
    send(sim4, bytesOf({0xD2, 0x70, 0x17, 0xB5}));
    EXPECT_EQ(sim4.takeOutput(), bytesOf({0xD2, 0x70, 0x17}));
}

TEST(Commands, RollerSetupArrivesByteByByte)
{
    BenchSim sim(configOf(1));
    // The roller set-up is 'X' (0x58), the teeth (0x86 = 134), the prescaler (0x10 = 16) and a
    // final byte. Each byte arrives alone, 50 ms apart, which stays under the timeout.
    for (const int b : {0x58, 0x86, 0x10, 0x01}) {
        send(sim, bytesOf({b}));
        sim.step(50);
    }
    EXPECT_EQ(sim.teeth(), 134);
    EXPECT_EQ(sim.prescaler(), 16);

    // A pause of more than 0.5 s drops the unfinished set-up.
    send(sim, bytesOf({0x58, 20}));
    // Waiting 600 ms exceeds the 0.5 s limit, so the later bytes do not complete the dropped
    // set-up and the teeth stay 134.
    sim.step(600);
    send(sim, bytesOf({4, 1}));
    EXPECT_EQ(sim.teeth(), 134);
}

TEST(Commands, AnalogSetupIsStoredAndReportedByTheChannelList)
{
    BenchSim sim(configOf(5));
    // An analog set-up is 'F' (70), the input key, the voltage code, the frequency in tens, then
    // the XOR of those four bytes: 70^74^1^30 = 19.
    send(sim, bytesOf({70, 74, 1, 30, 19}));
    EXPECT_EQ(sim.analogSetup('J').voltageCode, 1);
    EXPECT_EQ(sim.analogSetup('J').freqTens, 30);
    send(sim, bytesOf({70, 75, 0, 60, 0})); // wrong check byte: ignored
    // K keeps its default frequency code 5, which the channel list shows as 50; J's 30 shows as
    // 300.
    EXPECT_EQ(sim.analogSetup('K').freqTens, 5);
    EXPECT_EQ(answerTo(sim, "C").texts(),
              (Texts{"$01ABIJKO<=", "%K-J|1|300", "%K-K|0|50", "%K-O|0|50"}));
}

// The on-line channels window switches an input off with frequency code 0
// and on again with 1; its mark follows the values that arrive.
TEST(Commands, AnalogInputSwitchedOffSendsNoValues)
{
    BenchSim sim(configOf(5));
    // Collects the keys of the data frames in a command's answer into one string, so a channel's
    // presence becomes a find().
    auto keysAfter = [&](const std::string &command) {
        std::string keys;
        for (const Event &e : answerTo(sim, command).data())
            keys += static_cast<char>(e.key);
        return keys;
    };
    // Frequency code 0 switches input J off.
    send(sim, bytesOf({70, 74, 1, 0, 70 ^ 74 ^ 1}));
    EXPECT_EQ(keysAfter("D").find('J'), std::string::npos);
    EXPECT_NE(keysAfter("D").find('K'), std::string::npos);
    // The channel list leaves the input out.
    EXPECT_EQ(answerTo(sim, "C").texts(), (Texts{"$01ABIKO<=", "%K-K|0|50", "%K-O|0|50"}));

    // Streaming after "R" must leave J out too, not only the "D" answer. Earlier output is
    // discarded first so only streamed bytes are checked.
    sim.receive("R");
    sim.takeOutput();
    sim.step(100);
    FrameReader streamed;
    streamed.feed(sim.takeOutput());
    for (const Event &e : streamed.data())
        EXPECT_NE(e.key, 'J');
    sim.receive("S");

    // Code 1 switches J back on. The two 1s cancel in the check byte, leaving 70^74 = 12.
    send(sim, bytesOf({70, 74, 1, 1, 70 ^ 74 ^ 1 ^ 1}));
    EXPECT_NE(keysAfter("D").find('J'), std::string::npos);
}

TEST(Commands, TablesAreAcknowledgedAndReadBack)
{
    BenchSim sim(configOf(5));
    // Frames a table write as key, low and high, followed by their XOR.
    auto write = [&](int key, int raw) {
        Bytes f = bytesOf({key, raw & 0xFF, raw >> 8});
        f.push_back(xorOf(f));
        send(sim, f);
    };
    // 32767 marks a table's start. The start and each of the three values are acknowledged with
    // 64, so four bytes of 64 arrive.
    write(204, 32767);
    for (int v : {10, 20, 1023})
        write(204, v);
    EXPECT_EQ(sim.takeOutput(), Bytes(4, 64));
    sim.receive("L");
    const Bytes map = sim.takeOutput();
    ASSERT_EQ(map.size(), 3 * BenchSim::kBrakeMapSize);
    // "L" returns the whole brake map as kBrakeMapSize triples, starting with the written values;
    // 1023 comes back as 255, 3.
    EXPECT_EQ(Bytes(map.begin(), map.begin() + 9), bytesOf({204, 10, 0, 204, 20, 0, 204, 255, 3}));

    write(203, 32767);
    // After a road table start and one value, "K" returns kRoadTableSize triples beginning with
    // that value.
    write(203, 3);
    sim.takeOutput();
    sim.receive("K");
    const Bytes road = sim.takeOutput();
    ASSERT_EQ(road.size(), 3 * BenchSim::kRoadTableSize);
    EXPECT_EQ(Bytes(road.begin(), road.begin() + 3), bytesOf({203, 3, 0}));
}

TEST(Commands, NetworkSettingsAreStoredAndEnquiriesAnswered)
{
    BenchSim sim(configOf(5));
    // A network setting is '(' (0x28), an index, two value bytes and the XOR (0xA5); 0x1F90 is
    // 8080. The reply is '(', the index and their XOR, 0x2A.
    send(sim, bytesOf({0x28, 0x02, 0x90, 0x1F, 0xA5})); // port 8080
    EXPECT_EQ(sim.takeOutput(), bytesOf({0x28, 0x02, 0x2A}));
    EXPECT_EQ(sim.networkSetting(2), bytesOf({0x90, 0x1F}));
    send(sim, bytesOf({0x28, 0x04, 0xC0, 0xA8, 0x01, 0x32, 0x77}));
    sim.takeOutput();
    // The enquiry ')' with index 4 and check 0x2D is answered with the four stored bytes and the
    // XOR of everything before it.
    send(sim, bytesOf({0x29, 0x04, 0x2D}));
    EXPECT_EQ(sim.takeOutput(), bytesOf({0x29, 0x04, 0xC0, 0xA8, 0x01, 0x32,
                                         0x29 ^ 0x04 ^ 0xC0 ^ 0xA8 ^ 0x01 ^ 0x32}));
    send(sim, bytesOf({0x28, 0x02, 0x90, 0x1F, 0x00})); // wrong check byte
    EXPECT_TRUE(sim.takeOutput().empty());
}

TEST(Commands, StartButtonPressByModel)
{
    BenchSim kv3(configOf(3));
    kv3.pressStartButton();
    // Model 3 reports a start-button press as one '#', and model 5 as three.
    EXPECT_EQ(kv3.takeOutput(), Bytes{'#'});
    BenchSim kv5(configOf(5));
    kv5.pressStartButton();
    EXPECT_EQ(kv5.takeOutput(), Bytes(3, '#'));
}

TEST(Commands, EveryReceivedByteIsRecordedWithItsTime)
{
    BenchSim sim(configOf(5));
    // Times come from the simulator's own clock: 0 for the first byte, and 120 after a 120 ms
    // step.
    sim.receive("S");
    sim.step(120);
    sim.receive("R");
    ASSERT_EQ(sim.received().size(), 2u);
    EXPECT_EQ(sim.received()[0].timeMs, 0);
    EXPECT_EQ(sim.received()[1].timeMs, 120);
    EXPECT_EQ(sim.receivedBytes(), (Bytes{'S', 'R'}));
    // Each of the two bytes also forms one command of its own.
    ASSERT_EQ(sim.commands().size(), 2u);
    EXPECT_EQ(sim.commands()[1].command.bytes, Bytes{'R'});
}

namespace
{

// A table write as the program frames it: key, low, high, check.
Bytes tableWrite(int key, int raw)
{
    // Only the low 16 bits of raw are sent.
    const int low = raw & 0xFF, high = (raw >> 8) & 0xFF;
    return bytesOf({key, low, high, key ^ low ^ high});
}

// Start marker and values, each answered with 64 unless lost; the count of
// acknowledgements.
std::size_t writeTable(BenchSim &sim, int key, const std::vector<int> &values)
{
    // Earlier output is discarded so only this table's acknowledgements are counted.
    sim.takeOutput();
    send(sim, tableWrite(key, 32767));
    for (const int v : values)
        send(sim, tableWrite(key, v));
    const Bytes out = sim.takeOutput();
    // Any byte other than 64 fails the test here, but the count is still returned.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 64; }));
    return out.size();
}

// The table the simulator sends back on `letter`: key, low, high per value.
std::vector<int> readTable(BenchSim &sim, const std::string &letter, int key)
{
    sim.takeOutput();
    sim.receive(letter);
    const Bytes out = sim.takeOutput();
    std::vector<int> values;
    // The condition i + 2 < size skips a trailing partial triple. Each value is low + 256 × high.
    for (std::size_t i = 0; i + 2 < out.size(); i += 3) {
        EXPECT_EQ(out[i], key);
        values.push_back(out[i + 1] + 256 * out[i + 2]);
    }
    return values;
}

} // namespace

TEST(Commands, TableSwitchesLoseAnAcknowledgementOrSpoilTheReadBack)
{
    BenchSim sim(configOf(5));
    const std::vector<int> road(15, 10);
    // loseTableAck = 3 drops one acknowledgement, so 16 writes (the start plus 15 values) give 15
    // bytes of 64. The switch then resets to -1, and the next table gets all 16.
    sim.switches().loseTableAck = 3;
    EXPECT_EQ(writeTable(sim, 203, road), 15u);
    EXPECT_EQ(sim.switches().loseTableAck, -1); // once
    EXPECT_EQ(writeTable(sim, 203, road), 16u);
    // wrongReadBack = 4 alters the read-back at index 4, so that 10 is reported as 11.
    sim.switches().wrongReadBack = 4;
    std::vector<int> spoilt = road;
    spoilt[4] = 11;
    EXPECT_EQ(readTable(sim, "K", 203), spoilt);
}
