// What the controller sends on its own, decoded by the tests' reader as the
// program decodes it: text requests, thermocouple offsets, unasked frames,
// console changes, a lost link; the parameter frames checked against the
// program's key table; model 2; the commands typed on stdin.
#include "ConsoleCommands.h"
#include "SimFixture.h"

#include "chartcontrol/link/ConfigKeyTable.h"

using namespace kv::benchsim;
using namespace kv::benchsim::test;
using Texts = std::vector<std::string>;

namespace
{

// What `act` made the simulator send, read as the program reads it.
template <typename Act> FrameReader sentBy(BenchSim &sim, Act act)
{
    // Drops whatever the simulator had already queued, so the reader sees only what `act`
    // produced; the reader is built with `itemsChecked()` so that it decodes items the same way
    // the program does for this model.
    sim.takeOutput();
    act();
    FrameReader reader(sim.itemsChecked());
    reader.feed(sim.takeOutput());
    return reader;
}

// Keeps only the Item events, as key/raw pairs in the order they arrived.
std::vector<std::pair<int, int>> itemsOf(const FrameReader &r)
{
    std::vector<std::pair<int, int>> items;
    for (const Event &e : r.events)
        if (e.type == Event::Type::Item)
            items.emplace_back(e.key, e.value);
    return items;
}

// Thermocouple offset as the program reads items 177 and 178.
int offsetOf(int raw)
{
    // The raw byte is read as a signed value: 3 stays 3, and 254 becomes 254 - 256 = -2, which is
    // why `tc 4 -2` below expects {178, 254}.
    return raw < 128 ? raw : raw - 256;
}

} // namespace

TEST(Messages, RequestsAreTextLines)
{
    const std::pair<BenchSim::Message, const char *> cases[] = {
        {BenchSim::Message::IntegralLabel, "%TI"},
        {BenchSim::Message::Panic, "%PANIC"},
        {BenchSim::Message::Ratio, "%RATIO"}};
    for (const auto &c : cases) {
        // A fresh simulator for each case, so output queued by one case cannot reach the next.
        BenchSim sim(configOf(5));
        EXPECT_EQ(sentBy(sim, [&] { sim.sendMessage(c.first); }).texts(), Texts{c.second});
    }
}

TEST(Messages, ThermocoupleOffsetsAreSingleItemsByModel)
{
    for (const int model : {4, 5}) {
        BenchSim sim(configOf(model));
        const FrameReader r = sentBy(sim, [&] { sim.reportThermoOffsets(3, -3); });
        const auto items = itemsOf(r);
        ASSERT_EQ(items.size(), 2u) << model;
        EXPECT_EQ(items[0].first, 177);
        EXPECT_EQ(offsetOf(items[0].second), 3);
        EXPECT_EQ(items[1].first, 178);
        EXPECT_EQ(offsetOf(items[1].second), -3);
        // The offsets go out only as the two items, never as a data record.
        EXPECT_TRUE(r.data().empty());
    }
}

TEST(Messages, UnaskedFrameIsTheAnswerToAmpersand)
{
    BenchSim sim(configOf(5));
    const FrameReader asked = answerTo(sim, "&");
    const FrameReader unasked = sentBy(sim, [&] { sim.sendParamFrame(); });
    ASSERT_EQ(unasked.events.size(), 1u);
    EXPECT_TRUE(unasked.events[0].checkOk);
    // An unasked frame must carry the same items, in the same order, as the answer to "&".
    EXPECT_EQ(unasked.events[0].items, asked.events.at(0).items);
    // The fault spoils only the next frame's check, and the reader reports that as `checkOk`
    // false.
    sim.faults().badCheckNextFrame();
    EXPECT_FALSE(sentBy(sim, [&] { sim.sendParamFrame(); }).events.at(0).checkOk);
}

TEST(Messages, ConsoleChangeIsStoredAndReported)
{
    BenchSim sim(configOf(5));
    const FrameReader r = sentBy(sim, [&] { EXPECT_TRUE(sim.consoleChange(205, 1)); });
    EXPECT_EQ(itemsOf(r), (std::vector<std::pair<int, int>>{{205, 1}}));
    EXPECT_EQ(sim.params().raw(205), 1);
    // The target in rpm goes out raw, at 0.5 rpm a step.
    EXPECT_EQ(itemsOf(sentBy(sim, [&] { sim.consoleChange(210, 3000); })),
              (std::vector<std::pair<int, int>>{{210, 6000}}));
    // Key 177 is refused: `consoleChange` returns false and nothing is sent.
    EXPECT_TRUE(sentBy(sim, [&] { EXPECT_FALSE(sim.consoleChange(177, 1)); }).events.empty());
}

TEST(Messages, LostLinkNeitherHearsNorAnswersAndComesBack)
{
    BenchSim sim(configOf(5));
    // Streaming is started before the link goes down, so the stream should resume once the link is
    // back.
    sim.receive("R");
    sim.step(100);
    sim.setLinkLost(true);
    sim.takeOutput();
    sim.receive("S");
    sim.receive("V");
    sim.step(1000);
    EXPECT_TRUE(sim.takeOutput().empty());
    EXPECT_TRUE(sim.streaming()); // the "S" never arrived
    // While the link was lost, "S" and "V" never counted as received; only the earlier "R" did.
    EXPECT_EQ(sim.receivedBytes(), Bytes{'R'});

    sim.setLinkLost(false);
    // After 40 ms, the next 20 ms must end its data with ';', the last key of a streamed tick.
    sim.step(40);
    EXPECT_EQ(keysOf(sentBy(sim, [&] { sim.step(20); })).back(), ';');
    EXPECT_EQ(answerTo(sim, "V").texts().at(0), "%V-05");
}

TEST(Messages, ModelFiveFrameCarriesEveryNamedKeyOfTheProgramsTable)
{
    for (const int model : {3, 4, 5}) {
        BenchSim sim(configOf(model));
        std::vector<int> expected;
        for (int key = kv::chart::kFirstConfigKey; key <= kv::chart::kLastConfigKey; ++key) {
            const kv::chart::ConfigKey &k = kv::chart::ConfigKeyTable(key);
            // A key is expected if it has a name and its level is at most the model; model 5 takes
            // every named key, whatever its level. So a model 3 frame leaves out level 4 and 5
            // keys.
            if (*k.text != '\0' && (model >= 5 || k.level <= model))
                expected.push_back(key);
        }
        const FrameReader frame = answerTo(sim, "&");
        std::vector<int> keys;
        for (const auto &[key, raw] : frame.events.at(0).items)
            keys.push_back(key);
        EXPECT_EQ(keys, expected) << "model " << model;
    }
}

TEST(Messages, ModelTwoIsAnOldController)
{
    BenchSim sim(configOf(2));
    // Model 2 answers "S" with only two identity lines, with no "%F-" or "%X-".
    EXPECT_EQ(answerTo(sim, "S").texts(), (Texts{"%KV-2", "%V-02"}));
    EXPECT_EQ(answerTo(sim, "C").texts(), Texts{"$01ABI"});
    EXPECT_EQ(sentBy(sim, [&] { sim.pressStartButton(); }).events.size(), 1u);
    // Model 2 items carry no check.
    EXPECT_FALSE(sim.itemsChecked());
    // Sets teeth to 40 and prescaler to 4 in one raw "X" command.
    send(sim, bytesOf({'X', 40, 4, 1}));
    EXPECT_EQ(sim.teeth(), 40);
    EXPECT_EQ(sim.prescaler(), 4);
}

struct ConsoleCase {
    std::string line;
    std::string reply; // the start of what the command reports
    Texts texts;       // lines sent
    std::vector<std::pair<int, int>> items;
    // Expected number of Press events. It defaults to 0, and only the empty line sets it.
    std::size_t presses = 0;
};

class ConsoleLine : public ::testing::TestWithParam<ConsoleCase>
{
};

TEST_P(ConsoleLine, ProducesTheControllersMessage)
{
    const ConsoleCase &c = GetParam();
    BenchSim sim(configOf(5));
    std::string reply;
    const FrameReader r = sentBy(sim, [&] { reply = runConsoleLine(c.line, sim); });
    // Only the start of the reply is compared, so the text after it can vary.
    EXPECT_EQ(reply.substr(0, c.reply.size()), c.reply);
    EXPECT_EQ(r.texts(), c.texts);
    EXPECT_EQ(itemsOf(r), c.items);
    std::size_t presses = 0;
    for (const Event &e : r.events)
        presses += e.type == Event::Type::Press;
    EXPECT_EQ(presses, c.presses);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ConsoleLine,
    ::testing::Values(ConsoleCase{"", "start button", {}, {}, 3},
                      ConsoleCase{"ti", "sent %TI", {"%TI"}, {}},
                      ConsoleCase{" panic ", "sent %PANIC", {"%PANIC"}, {}},
                      ConsoleCase{"ratio", "sent %RATIO", {"%RATIO"}, {}},
                      ConsoleCase{"tc 4 -2", "thermocouple", {}, {{177, 4}, {178, 254}}},
                      ConsoleCase{"set 212 100", "parameter 212", {}, {{212, 255}}},
                      ConsoleCase{"set 100 1", "no parameter 100", {}, {}},
                      ConsoleCase{"tc x 1", "not a number: x", {}, {}},
                      ConsoleCase{"weight -1", "weight must not", {}, {}},
                      ConsoleCase{"bogus", "unknown command", {}, {}}));

TEST(Messages, ConsoleLinesChangeTheBench)
{
    BenchSim sim(configOf(5));
    // 10 × 9.8 = 98 N·m, which means the default arm is 1 m.
    EXPECT_EQ(runConsoleLine("weight 10", sim), "load cell carries 98 N·m");
    // The second argument is the arm in millimetres: 400 gives 5 × 9.8 × 0.4 = 19.6 N·m.
    runConsoleLine("weight 5 400", sim);
    EXPECT_NEAR(sim.staticTorqueNm(), 5 * 9.8 * 0.4, 1e-9);
    runConsoleLine("lost", sim);
    EXPECT_TRUE(sim.linkLost());
    runConsoleLine("back", sim);
    EXPECT_FALSE(sim.linkLost());
    runConsoleLine("run 6000", sim);
    EXPECT_TRUE(sim.inertialRunActive());
    // "frame" sends the parameter frame unasked, and it arrives with a good check.
    EXPECT_TRUE(sentBy(sim, [&] { runConsoleLine("frame", sim); }).events.at(0).checkOk);
}
