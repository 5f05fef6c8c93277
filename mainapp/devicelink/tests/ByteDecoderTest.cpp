// Bytes with their arrival times in, decoder events out.
#include "RecordingSink.h"

#include "mainapp/devicelink/ByteDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace kv::devicelink::test
{
namespace
{

struct Burst {
    std::int64_t ms;
    std::vector<int> bytes;
    // Bytes that waited while the program was held arrived from here on
    // (-1: at `ms` exactly).
    std::int64_t earliest = -1;
    // The port was last seen empty here before they were read (-1: at
    // `earliest`).
    std::int64_t seenEmpty = -1;

    kv::chart::Arrival arrival() const
    {
        const std::int64_t from = earliest < 0 ? ms : earliest;
        return {ms, from, seenEmpty < 0 ? from : seenEmpty};
    }
};

void feedAll(ByteDecoder &decoder, const std::vector<Burst> &input)
{
    for (const Burst &burst : input)
        for (const int b : burst.bytes)
            decoder.feed(static_cast<std::uint8_t>(b), burst.arrival());
}

struct Case {
    const char *name;
    RxContext ctx;
    std::vector<Burst> input;
    std::vector<std::string> events;
    std::int32_t count_k = 0;
};

std::vector<int> text(const std::string &s)
{
    return {s.begin(), s.end()};
}

std::vector<int> cat(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

int xorOf(std::initializer_list<int> bytes)
{
    int x = 0;
    for (int b : bytes)
        x ^= b;
    return x;
}

RxContext model(std::int16_t m, std::int16_t fw = 5, std::int16_t checksum = 0)
{
    RxContext c;
    c.device_model = m;
    c.firmware_ver = fw;
    c.frame_checksum = checksum;
    return c;
}

RxContext running(RxContext c)
{
    c.test_running = true;
    return c;
}

RxContext awaitingTableAck(RxContext c)
{
    c.table_ack_waiting = true;
    return c;
}

RxContext awaitingNetwork(RxContext c)
{
    c.network_answer_waiting = true;
    return c;
}

const int kGood = xorOf({254, 200, 1, 0, 255});
const int kGoodWithData = xorOf({254, 200, 1, 0, '0', 5, 0, 201, 2, 0, 255});

const std::vector<Case> kCases = {
    {"data frame", model(4), {{0, {'0', 16, 39}}}, {"S 48 16 39"}},
    {"control bytes ignored", model(4), {{0, {1, 2, 31, '0', 1, 0}}}, {"S 48 1 0"}},
    {"good parameter frame", model(4), {{0, {254, 200, 1, 0, 255, kGood}}},
     {"FS", "I 200 1", "OK " + std::to_string(kGood)}},
    {"bad parameter frame", model(4), {{0, {254, 200, 1, 0, 255, kGood ^ 1}}},
     {"FS", "I 200 1", "BAD " + std::to_string(kGood ^ 1) + " " + std::to_string(kGood)},
     1},
    {"data inside a parameter frame", model(4),
     {{0, {254, 200, 1, 0, '0', 5, 0, 201, 2, 0, 255, kGoodWithData}}},
     {"FS", "I 200 1", "S 48 5 0", "I 201 2", "OK " + std::to_string(kGoodWithData)}},
    {"frame spoiled by a data key", model(4),
     {{0, {254, 'A', 1, 2, 200, 1, 0, 255, xorOf({254, 'A', 1, 2, 200, 1, 0, 255})}}},
     {"S 65 1 2", "I 200 1"}},
    {"frame bytes inside values", model(4), {{0, {'0', 254, 255, '0', 36, 35}}},
     {"S 48 254 255", "S 48 36 35"}},
    {"end without items is reported to nobody", model(4), {{0, {255, 7}}}, {}, 1},
    {"dollar starts a line when idle", model(4), {{0, cat({text("$01AI"), {13}})}},
     {"M $01AI"}},
    {"dollar is a data key during a run", running(model(4)), {{0, {'$', 0, 1}}},
     {"S 36 0 1"}},
    {"line without CR and LF", model(4), {{0, cat({text("%V-05"), {13, 10}, {'0', 1, 2}})}},
     {"M %V-05", "S 48 1 2"}},
    {"line ended by 255", model(4), {{0, cat({text("%K-J|0|500"), {255}})}},
     {"M %K-J|0|500"}},
    // During a run "%" is the data key 37 whatever bytes follow it: no
    // value can start a message, nor swallow the frames after it.
    {"message bytes are data during a run", running(model(4)),
     {{0, cat({text("%PANIC"), {13}, {'0', 1, 2}})}}, {"S 37 80 65", "S 78 73 67", "S 48 1 2"}},
    {"firmware-like value during a run", running(model(4)),
     {{0, cat({text("%V-05"), {13}, {'0', 1, 2}})}}, {"S 37 86 45", "S 48 53 13", "S 48 1 2"}},
    {"clock-like value during a run", running(model(4)),
     {{0, cat({text("%X-"), {'%', 'X', '-'}, {'0', 1, 2}})}},
     {"S 37 88 45", "S 37 88 45", "S 48 1 2"}},
    {"percent values that are line ends during a run", running(model(4)),
     {{0, {'%', 13, 10, '%', 255, 36, '0', 1, 2}}}, {"S 37 13 10", "S 37 255 36", "S 48 1 2"}},
    {"percent data key during a run", running(model(4)), {{0, {'%', '0', 1, '0', 1, 2}}},
     {"S 37 48 1", "S 48 1 2"}},
    {"percent data frame resembling a message", running(model(4)),
     {{0, {'%', 'P', 'A', '0', 1, 2}}}, {"S 37 80 65", "S 48 1 2"}},
    {"model 4: one press byte does nothing", model(4), {{0, {'#'}}}, {}},
    {"model 4: three presses", model(4), {{0, {'#'}}, {50, {'#'}}, {90, {'#'}}, {95, {'#'}}},
     {"P"}},
    {"model 4: press count reset by a late frame", model(4),
     {{0, {'#', '#'}}, {200, {'0', 1, 2}}, {210, {'#'}}}, {"S 48 1 2"}},
    {"model 4: presses far apart still count", model(4),
     {{0, {'#'}}, {1000, {'#'}}, {3000, {'#'}}}, {"P"}},
    {"model 3: every press byte", model(3, 3), {{0, {'#'}}, {300, {'#'}}}, {"P", "P"}},
    {"ratio tool takes the press",
     [] {
         RxContext c = model(3, 3);
         c.frmRatio_open = true;
         return c;
     }(),
     {{0, {'#'}}}, {"RATIO"}},
    {"tool window drops the press",
     [] {
         RxContext c = model(3, 3);
         c.tool_window_open = true;
         return c;
     }(),
     {{0, {'#', '0', 1, 2}}}, {"S 48 1 2"}},
    {"checked item outside a frame", model(5, 5, 1),
     {{0, {200, 1, 0, xorOf({200, 1, 0}), '0', 1, 2}}}, {"I 200 1", "S 48 1 2"}},
    {"checked item with a wrong check byte is dropped", model(5, 5, 1),
     {{0, {200, 1, 0, xorOf({200, 1, 0}) ^ 4, '0', 1, 2}}}, {"S 48 1 2"}},
    // Noise: a byte no frame starts with, or a wrong check byte, holds off
    // the reports outside a frame for a second; a frame has its own check.
    {"item amid noise is not taken", model(5, 4, 0), {{0, {7, 200, 1, 0, '0', 1, 2}}},
     {"S 48 1 2"}},
    {"checked item after a wrong one is not taken", model(5, 5, 1),
     {{0, {200, 1, 0, 0}}, {900, {200, 1, 0, xorOf({200, 1, 0})}}}, {}},
    {"item a second after the noise is taken", model(5, 4, 0), {{0, {7}}, {1001, {200, 1, 0}}},
     {"I 200 1"}},
    {"frame amid noise is taken by its check", model(4), {{0, {7, 254, 200, 1, 0, 255, kGood}}},
     {"FS", "I 200 1", "OK " + std::to_string(kGood)}},
    {"unchecked item outside a frame", model(5, 4, 0), {{0, {200, 1, 0, '0', 1, 2}}},
     {"I 200 1", "S 48 1 2"}},
    {"items in a frame take three bytes", model(5, 5, 1),
     {{0, {254, 200, 1, 0, 201, 2, 0, 255, xorOf({254, 200, 1, 0, 201, 2, 0, 255})}}},
     {"FS", "I 200 1", "I 201 2", "OK " + std::to_string(xorOf({254, 200, 1, 0, 201, 2, 0, 255}))}},
    // Items that keep failing their check on a quiet line, from a
    // controller whose frames pass: told once. Noise right after a failed
    // item makes it noise.
    {"items of another check rule are told once", model(5, 5, 1),
     {{0, {254, 200, 1, 0, 255, kGood}},
      {2000, {200, 1, 0, 202}},
      {4000, {200, 1, 0, 202}},
      {6000, {200, 1, 0, 202}},
      {8000, {'0', 1, 2}},
      {10000, {200, 1, 0, 202}},
      {12000, {'0', 1, 2}}},
     {"FS", "I 200 1", "OK " + std::to_string(kGood), "RULE", "S 48 1 2", "S 48 1 2"}},
    {"failed items amid noise are no other rule", model(5, 5, 1),
     {{0, {254, 200, 1, 0, 255, kGood}},
      {2000, {200, 1, 0, 202}},
      {2010, {7}},
      {4000, {200, 1, 0, 202}},
      {4010, {7}},
      {6000, {200, 1, 0, 202}},
      {6010, {7}},
      {8000, {'0', 1, 2}}},
     {"FS", "I 200 1", "OK " + std::to_string(kGood), "S 48 1 2"}},
    {"failed items without a passing frame are no other rule", model(5, 5, 1),
     {{2000, {200, 1, 0, 202}},
      {4000, {200, 1, 0, 202}},
      {6000, {200, 1, 0, 202}},
      {8000, {'0', 1, 2}}},
     {"S 48 1 2"}},
    // A checked report is taken once what follows it shows where it began:
    // a stray byte turns a report round into one whose check passes.
    {"a report turned round by a stray byte is not taken", model(5, 5, 1),
     {{0, {205, 206, 3, 0, 205}}, {2000, {'0', 1, 2}}}, {"I 206 3", "S 48 1 2"}},
    {"a report whose bytes came apart is not taken", model(5, 5, 1),
     {{0, {205}}, {200, {206, 3, 0, 205}}, {400, {'0', 1, 2}}}, {"I 206 3", "S 48 1 2"}},
    {"a report followed by a byte no frame starts with is not taken", model(5, 5, 1),
     {{0, {206, 3, 0, 205, 7}}, {2000, {'0', 1, 2}}}, {"S 48 1 2"}, 0},
    // After a failed item the bytes after its key are framed again, and the
    // noise second counts from the byte that was noise.
    {"reports close together frame again after a failed one", model(5, 5, 1),
     {{0, {150}},        {0, {206, 3, 0, 205}},    {200, {206, 3, 0, 205}},
      {400, {206, 3, 0, 205}},  {600, {206, 3, 0, 205}},  {800, {206, 3, 0, 205}},
      {1000, {206, 3, 0, 205}}, {1200, {206, 3, 0, 205}}, {2000, {'0', 1, 2}}},
     {"I 206 3", "I 206 3", "S 48 1 2"}},
    {"the noise second counts from the noise", model(5, 5, 1),
     {{0, {7}},
      {400, {150}},
      {600, {206, 3, 0, 205}},
      {800, {206, 3, 0, 205}},
      {1000, {206, 3, 0, 205}},
      {1200, {206, 3, 0, 205}},
      {1400, {206, 3, 0, 205}},
      {3000, {'0', 1, 2}}},
     {"I 206 3", "I 206 3", "I 206 3", "S 48 1 2"}},
    // A frame noise opened and never ended swallows nothing after its second.
    {"a frame without its end swallows nothing after its second", model(5, 5, 1),
     {{0, {254}},
      {100, {206, 3, 0, 205}},
      {300, {206, 3, 0, 205}},
      {500, {206, 3, 0, 205}},
      {700, {206, 3, 0, 205}},
      {900, {206, 3, 0, 205}},
      {1100, {206, 3, 0, 205}},
      {1300, {206, 3, 0, 205}},
      {2000, {'0', 1, 2}}},
     {"FS", "I 206 3", "I 205 974", "I 205 974", "I 205 974", "I 205 974", "I 206 3", "I 206 3",
      "S 48 1 2"}},
    {"old firmware period keys", model(3, 3), {{0, {'G', 1, 2, 'H', 3, 4}}},
     {"S -2 1 2", "S -3 3 4"}},
    {"new firmware G is a data key", model(4, 4), {{0, {'G', 1, 2}}}, {"S 71 1 2"}},
    {"special keys", model(1, 1), {{0, {'!', 1, 2, ':', 3, 4, ';', 5, 6}}},
     {"S -4 1 2", "S -2 3 4", "S -3 5 6"}},
    {"gap drops an unfinished frame", model(4), {{0, {'0', 16}}, {501, {'0', 1, 2}}},
     {"S 48 1 2"}},
    {"no gap at exactly half a second", model(4), {{0, {'0', 16}}, {500, {39}}},
     {"S 48 16 39"}},
    {"gap drops a partial line", model(4), {{0, text("%V-0")}, {600, {'0', 1, 2}}},
     {"S 48 1 2"}},
    {"gap drops a missing check byte", model(4),
     {{0, {254, 200, 1, 0, 255}}, {600, {'0', 1, 2}}}, {"FS", "I 200 1", "S 48 1 2"}},
    // Bytes that waited while the program was held prove no pause, no
    // frame's second and no end of a press window their span leaves open.
    {"held bytes may have come at once", model(4), {{0, {'0', 16}}, {900, {39}, 100}},
     {"S 48 16 39"}},
    {"held bytes after a pause they prove", model(4), {{0, {'0', 16}}, {900, {'0', 1, 2}, 501}},
     {"S 48 1 2"}},
    {"a frame ended by held bytes", model(4),
     {{0, {254, 200, 1, 0}}, {400, {201, 2, 0}}, {1300, {255, kGood ^ 201 ^ 2}, 800}},
     {"FS", "I 200 1", "I 201 2", "OK " + std::to_string(kGood ^ 201 ^ 2)}},
    {"held presses within the window", model(4), {{0, {'#'}}, {700, {'#', '#'}, 60}}, {"P"}},
    {"roller frame refreshes the PID monitor",
     [] {
         RxContext c = model(4);
         c.frmPIDMonitor_open = true;
         return c;
     }(),
     {{0, {'0', 1, 2, '1', 3, 4}}}, {"S 48 1 2", "PID", "S 49 3 4"}},
    {"table acknowledgement is one byte", awaitingTableAck(model(5)), {{0, {64, '0', 1, 2}}},
     {"ACK", "S 48 1 2"}},
    {"network answer keeps the frames aligned", awaitingNetwork(model(5)),
     {{0, {')', 2, 0x39, 0x79, xorOf({')', 2, 0x39, 0x79}), '0', 1, 2}}},
     {"N 2 57 121", "S 48 1 2"}},
    {"network answer with a bad check", awaitingNetwork(model(5)),
     {{0, {')', 1, 1, 0, '0', 1, 2}}}, {"S 48 1 2"}},
    {"network setting acknowledgement is not a data frame", awaitingNetwork(model(5)),
     {{0, {'(', 4, '(' ^ 4, '0', 1, 2}}}, {"NA 4", "S 48 1 2"}},
    {"network acknowledgement with a bad check", awaitingNetwork(model(5)),
     {{0, {'(', 6, 0, '0', 1, 2}}}, {"S 48 1 2"}},
    // With no request waiting they are data keys, idle or during a run.
    {"acknowledgement and answer bytes are data keys", model(5),
     {{0, {64, 1, 2, ')', 2, 0x39, '(', 4, 44, '0', 1, 2}}},
     {"S 64 1 2", "S 41 2 57", "S 40 4 44", "S 48 1 2"}},
    {"acknowledgement and answer bytes are data keys during a run", running(model(5)),
     {{0, {64, 1, 2, ')', 2, 0x39, '(', 4, 44, '0', 1, 2}}},
     {"S 64 1 2", "S 41 2 57", "S 40 4 44", "S 48 1 2"}},
};

class ByteDecoderTable : public ::testing::TestWithParam<Case>
{
};

TEST_P(ByteDecoderTable, Events)
{
    const Case &c = GetParam();
    RecordingSink sink;
    sink.ctx = c.ctx;
    ByteDecoder decoder(sink);
    feedAll(decoder, c.input);
    EXPECT_EQ(sink.events, c.events);
    EXPECT_EQ(decoder.shared.count_k, c.count_k);
}

INSTANTIATE_TEST_SUITE_P(Decoder, ByteDecoderTable, ::testing::ValuesIn(kCases),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// A model-5 controller streams a record every 20 ms; a second of random
// bytes is spliced into its stream. Once the line has been quiet for the
// noise hold, its next report and start-button press are taken, whatever
// the noise left open.
TEST(ByteDecoder, AfterAnyBurstOfNoiseTheNextReportAndPressAreTaken)
{
    const std::vector<int> record = {'0', 40, 1, '1', 20, 9, 'A', 3, 0};
    const std::vector<std::string> recordEvents = {"S 48 40 1", "S 49 20 9", "S 65 3 0"};
    int failed = 0;
    for (unsigned seed = 0; seed < 200; ++seed) {
        RecordingSink sink;
        sink.ctx = model(5, 5, 1);
        ByteDecoder decoder(sink);
        const auto send = [&](const std::vector<int> &bytes, std::int64_t ms) {
            for (int b : bytes)
                decoder.feed(static_cast<std::uint8_t>(b), ms);
        };
        std::mt19937 random(seed);
        for (std::int64_t ms = 0; ms < 1000; ms += 20) {
            send(record, ms);
            for (int i = 0; i < 23; ++i)
                decoder.feed(static_cast<std::uint8_t>(random()), ms + 10);
        }
        for (std::int64_t ms = 1000; ms < 2200; ms += 20)
            send(record, ms);
        sink.events.clear();
        send(record, 2200);
        send({200, 1, 0, xorOf({200, 1, 0})}, 2205);
        send({'#', '#', '#'}, 2210);
        send(record, 2220);
        std::vector<std::string> expected = recordEvents;
        expected.push_back("I 200 1");
        expected.push_back("P");
        expected.insert(expected.end(), recordEvents.begin(), recordEvents.end());
        if (sink.events != expected)
            ++failed;
        EXPECT_EQ(sink.events, expected) << "seed " << seed;
        EXPECT_EQ(decoder.shared.config_frame_state, 0) << "seed " << seed;
        if (failed > 3)
            break;
    }
}

TEST(ByteDecoder, FrameStateFollowsTheFrame)
{
    RecordingSink sink;
    sink.ctx = model(4);
    ByteDecoder decoder(sink);
    decoder.feed(254, 0);
    EXPECT_EQ(decoder.shared.config_frame_state, 1);
    decoder.feed(200, 0);
    EXPECT_EQ(decoder.shared.config_frame_state, 3);
    for (int b : {1, 0, 255})
        decoder.feed(static_cast<std::uint8_t>(b), 0);
    EXPECT_EQ(decoder.shared.config_frame_state, 3) << "until the check byte";
    decoder.feed(static_cast<std::uint8_t>(kGood), 0);
    EXPECT_EQ(decoder.shared.config_frame_state, 0);
}

// After 254 a data key spoils the frame; it stays spoiled until its end, a
// pause, a byte the controller never sends there or a second after its 254.
TEST(ByteDecoder, ASpoiledFrameStaysSpoiledUntilItEnds)
{
    struct Ending {
        const char *name;
        std::vector<Burst> before; // the frame stays spoiled
        Burst end;
        std::int32_t countK;
    };
    const int check = xorOf({254, 'A', 1, 2, 200, 1, 0, 255});
    const std::vector<Ending> endings = {
        {"its end", {}, {10, {255, check}}, 0},
        {"its end with a wrong check", {}, {10, {255, check ^ 1}}, 1},
        {"a pause", {}, {600, {'0', 1, 2}}, 0},
        {"a byte never sent there", {}, {10, {7}}, 0},
        {"its second", {{400, {'0', 1, 2}}, {800, {'0', 1, 2}}}, {1010, {'0', 1, 2}}, 0},
    };
    for (const Ending &e : endings) {
        RecordingSink sink;
        sink.ctx = model(5, 5, 1);
        ByteDecoder decoder(sink);
        for (int b : {254, int{'A'}, 1, 2, 200, 1, 0})
            decoder.feed(static_cast<std::uint8_t>(b), 0);
        for (const Burst &burst : e.before)
            for (int b : burst.bytes)
                decoder.feed(static_cast<std::uint8_t>(b), burst.ms);
        EXPECT_EQ(decoder.shared.config_frame_state, 2) << e.name;
        decoder.feed(static_cast<std::uint8_t>(e.end.bytes[0]), e.end.ms);
        EXPECT_EQ(decoder.shared.config_frame_state, e.end.bytes[0] == 255 ? 2 : 0) << e.name;
        for (std::size_t i = 1; i < e.end.bytes.size(); ++i)
            decoder.feed(static_cast<std::uint8_t>(e.end.bytes[i]), e.end.ms);
        EXPECT_EQ(decoder.shared.config_frame_state, 0) << e.name;
        EXPECT_EQ(decoder.shared.count_k, e.countK) << e.name;
        ASSERT_GE(sink.events.size(), 2u) << e.name;
        const std::vector<std::string> items = {"S 65 1 2", "I 200 1"};
        EXPECT_EQ(std::vector<std::string>(sink.events.begin(), sink.events.begin() + 2), items)
            << e.name << ": its items go to the item routine, which ignores them";
        EXPECT_EQ(std::count(sink.events.begin(), sink.events.end(), "FS"), 0) << e.name;
    }
}

// A frame start that noise formed opens a frame that ends at its second at
// the latest; closed without its end, it is a sign of noise the test's end
// tells, and it holds nothing off.
TEST(ByteDecoder, AFrameClosedWithoutItsEndIsASignOfNoise)
{
    const std::vector<std::vector<Burst>> afters = {
        {{900, {200, 2, 0}}},                                           // a pause
        {{700, {'0', 1, 2}}, {1100, {'0', 1, 2}}, {1200, {200, 2, 0}}}, // its second
    };
    for (const auto &after : afters) {
        RecordingSink sink;
        sink.ctx = model(4);
        ByteDecoder decoder(sink);
        decoder.feed(254, 100);
        for (int b : {200, 1, 0})
            decoder.feed(static_cast<std::uint8_t>(b), 300);
        EXPECT_EQ(decoder.shared.noise_first_ms, -1);
        for (const Burst &burst : after)
            for (int b : burst.bytes)
                decoder.feed(static_cast<std::uint8_t>(b), burst.ms);
        EXPECT_EQ(decoder.shared.config_frame_state, 0);
        EXPECT_EQ(decoder.shared.noise_first_ms, 100);
        EXPECT_EQ(decoder.shared.noise_last_ms, 100);
        EXPECT_EQ(sink.events.back(), "I 200 2") << "taken: the frame holds off nothing";
        EXPECT_FALSE(decoder.noisy());
    }
}

// A controller whose reports all fail the check (another rule) is named
// once however often it reports; from then on its reports start no noise
// second, so its data frames are all taken.
TEST(ByteDecoder, AControllerOfAnotherCheckRuleIsNamedWhateverTheSpacingOfItsReports)
{
    for (const std::int64_t spacing : {200, 500, 900}) {
        RecordingSink sink;
        sink.ctx = model(5, 5, 1);
        ByteDecoder decoder(sink);
        for (int b : {254, 200, 1, 0, 255, kGood})
            decoder.feed(static_cast<std::uint8_t>(b), 0);
        std::int64_t namedMs = -1;
        int framesAfter = 0;
        int noisyAfter = 0;
        for (std::int64_t ms = 1000; ms < 9000; ms += 20) {
            if ((ms - 1000) % spacing == 0)
                for (int b : {206, 3, 0, 0})
                    decoder.feed(static_cast<std::uint8_t>(b), ms);
            for (int b : {int{'0'}, 1, 2})
                decoder.feed(static_cast<std::uint8_t>(b), ms);
            if (namedMs < 0 && std::count(sink.events.begin(), sink.events.end(), "RULE") > 0)
                namedMs = ms;
            if (namedMs >= 0) {
                ++framesAfter;
                noisyAfter += decoder.noisy() ? 1 : 0;
            }
        }
        EXPECT_EQ(std::count(sink.events.begin(), sink.events.end(), "RULE"), 1) << spacing;
        ASSERT_GE(namedMs, 0) << spacing;
        EXPECT_LT(namedMs, 5000) << spacing;
        EXPECT_GT(framesAfter, 100) << spacing;
        EXPECT_EQ(noisyAfter, 0) << spacing;
        EXPECT_LE(decoder.shared.noise_last_ms, namedMs) << spacing;
        EXPECT_EQ(std::count(sink.events.begin(), sink.events.end(), "S 48 1 2"), 400) << spacing;
        EXPECT_EQ(decoder.shared.count_k, 0) << spacing << ": no frame failed its end";
    }
}

RxContext listing(RxContext c, const std::string &keys)
{
    for (const char k : keys)
        c.streamed[std::uint8_t(k) / 64] |= std::uint64_t{1} << (std::uint8_t(k) % 64);
    return c;
}

// A burst of frames of a key in neither the list nor the table, their
// values' high byte 255: noise, whose frame ends end no parameter frame and
// count nothing; a parameter frame that fails its end amid it still counts.
TEST(ByteDecoder, FramesOfAKeyNobodyKnowsCountNoFailedFrame)
{
    RecordingSink sink;
    sink.ctx = listing(model(5, 4), "01");
    sink.ctx.channels = sink.ctx.streamed; // the table holds no 'R' either
    ByteDecoder decoder(sink);
    for (int i = 0; i < 161; ++i)
        for (int b : {int{'R'}, 0x10, 0xFF})
            decoder.feed(static_cast<std::uint8_t>(b), 20 * i);
    EXPECT_EQ(decoder.shared.count_k, 0);
    EXPECT_GT(decoder.shared.noise_signs, 0);
    for (int b : {254, 200, 1, 0, 255, 0})
        decoder.feed(static_cast<std::uint8_t>(b), 4000);
    EXPECT_EQ(decoder.shared.count_k, 1);
}

// A channel switched on since the controller's list came (or missing from
// a stored list at a connect): its frames are framed as any data frame but
// not taken, and nothing around them is refused for them.
TEST(ByteDecoder, AFrameOfAKeyMissingFromTheListIsNeitherTakenNorNoise)
{
    const int report = xorOf({206, 3, 0});
    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "recording" : "streaming");
        RecordingSink sink;
        sink.ctx = listing(model(5, 5, 1), "01");
        if (recording)
            sink.ctx = running(sink.ctx);
        ByteDecoder decoder(sink);
        std::vector<std::string> expected;
        for (std::int64_t ms = 0; ms < 2000; ms += 20) {
            std::vector<int> bytes = {'0', 1, 2, 'J', 250, 7, '1', 3, 4, 'B', 1, 2};
            std::vector<std::string> events = {"S 48 1 2", "S 49 3 4"};
            if (ms == 400) {
                // A report the frame of the unlisted key follows at once.
                bytes.insert(bytes.begin() + 3, {206, 3, 0, report});
                events.insert(events.begin() + 1, "I 206 3");
            } else if (ms == 800) {
                bytes.insert(bytes.end(), {'#', '#', '#'});
                events.push_back("P");
            } else if (ms == 1200) {
                bytes.insert(bytes.begin(), {254, 'J', 1, 2, 200, 1, 0, 255,
                                             xorOf({254, 'J', 1, 2, 200, 1, 0, 255})});
                events.insert(events.begin(), "I 200 1");
            }
            for (const int b : bytes)
                decoder.feed(static_cast<std::uint8_t>(b), ms);
            expected.insert(expected.end(), events.begin(), events.end());
        }
        decoder.quiet(2500);
        EXPECT_EQ(sink.events, expected);
        EXPECT_EQ(decoder.shared.noise_first_ms, -1);
        EXPECT_EQ(decoder.shared.count_k, 0);
        EXPECT_FALSE(decoder.noisy());
    }
}

// A key of no channel the program knows is no frame of the controller's:
// a sign of noise, listed channels or not.
TEST(ByteDecoder, AKeyOfNoChannelIsASignOfNoise)
{
    RecordingSink sink;
    sink.ctx = listing(model(5, 5, 1), "01");
    for (const char k : std::string("01BJ"))
        sink.ctx.channels[std::uint8_t(k) / 64] |= std::uint64_t{1} << (std::uint8_t(k) % 64);
    ByteDecoder decoder(sink);
    for (const int b : {int{'B'}, 1, 2, int{'0'}, 3, 4})
        decoder.feed(static_cast<std::uint8_t>(b), 0);
    EXPECT_EQ(decoder.shared.noise_first_ms, -1);
    for (const int b : {int{'z'}, 1, 2, int{'0'}, 3, 4})
        decoder.feed(static_cast<std::uint8_t>(b), 20);
    EXPECT_EQ(decoder.shared.noise_first_ms, 20);
}

// Noise that took the place of a text line's CR leaves the line open; the
// controller sends a line at once, so a byte well after it starts afresh:
// a press 101 ms later is a press, and the broken line is no message.
TEST(ByteDecoder, APressAfterALineThatLostItsEndIsTaken)
{
    for (const std::int16_t m : {std::int16_t{4}, std::int16_t{5}}) {
        SCOPED_TRACE(m);
        RecordingSink sink;
        sink.ctx = model(m, 5, 1);
        ByteDecoder decoder(sink);
        for (const int b : cat({text("%KV-05"), {13}}))
            decoder.feed(static_cast<std::uint8_t>(b), 0);
        // A line whose bytes were read in two parts is still one line.
        for (const int b : text("%X-"))
            decoder.feed(static_cast<std::uint8_t>(b), 500);
        for (const int b : cat({text("53"), {'Q'}}))
            decoder.feed(static_cast<std::uint8_t>(b), 502);
        for (const int b : {'#', '#', '#'})
            decoder.feed(static_cast<std::uint8_t>(b), 603);
        for (const int b : cat({text("%F-50"), {13}}))
            decoder.feed(static_cast<std::uint8_t>(b), 1000);
        EXPECT_EQ(sink.events, (std::vector<std::string>{"M %KV-05", "P", "M %F-50"}));
        EXPECT_EQ(decoder.shared.noise_first_ms, -1);
        sink.events.clear();
        // Bytes that waited together while the program was held are one line.
        for (const int b : text("%X-5"))
            decoder.feed(static_cast<std::uint8_t>(b), {1500, 1400});
        for (const int b : cat({text("3"), {13}}))
            decoder.feed(static_cast<std::uint8_t>(b), {1700, 1500});
        EXPECT_EQ(sink.events, (std::vector<std::string>{"M %X-53"}));
    }
}

// While a test records, a "$" or "%" the controller's list does not hold
// begins one of its messages as when no test runs only where it is the
// emergency stop, the ratio request or the answer to a "C" the program
// sent (the list and the lines after it): they are read whole, amid the
// records, and none is a sign of noise. Any other such line is a sign of
// noise from its first byte. A key the list holds stays a data key. A line
// that lost its end gives way to the next message's "%" or "$".
TEST(ByteDecoder, TheControllersMessagesAreReadWhileATestRecords)
{
    struct Message {
        const char *name;
        RxContext ctx;
        std::vector<Burst> input;
        std::vector<std::string> events;
        std::int64_t noise = -1;
    };
    const std::vector<int> record = {'0', 40, 1, '1', 20, 9};
    const RxContext recording = running(listing(model(5, 5, 1), "01A"));
    const RxContext idle = listing(model(5, 5, 1), "01A");
    RxContext asked = recording;
    asked.channel_list_waiting = true;
    const std::vector<Message> cases = {
        {"the emergency stop", recording,
         {{0, cat({record, text("%PANIC"), {13}, record})}},
         {"S 48 40 1", "S 49 20 9", "M %PANIC", "S 48 40 1", "S 49 20 9"}},
        {"the ratio request", recording, {{0, cat({text("%RATIO"), {13, 10}, record})}},
         {"M %RATIO", "S 48 40 1", "S 49 20 9"}},
        {"the channel list asked for", asked,
         {{0, record}, {20, cat({text("$01AB"), {13}, record})}},
         {"S 48 40 1", "S 49 20 9", "M $01AB", "S 48 40 1", "S 49 20 9"}},
        {"the lines of the answer after the list", asked,
         {{0, cat({text("$01AB"), {13}, text("%K-A|0|500"), {255}, text("%K-B|1|10"), {13, 10},
                   record})}},
         {"M $01AB", "M %K-A|0|500", "M %K-B|1|10", "S 48 40 1", "S 49 20 9"}},
        {"a line ended by 255", recording, {{0, cat({text("%RATIO"), {255}, record})}},
         {"M %RATIO", "S 48 40 1", "S 49 20 9"}},
        {"a list nobody asked for", recording,
         {{0, record}, {20, cat({text("$01AB"), {13}, record})}},
         {},
         20},
        {"a sample rate nobody asked for", recording,
         {{0, record}, {20, cat({text("%F-00"), {13}, record})}},
         {},
         20},
        {"an answer's line without its list", asked,
         {{0, record}, {20, cat({text("%K-A|0|500"), {255}, record})}},
         {},
         20},
        {"a listed key stays a data key", running(listing(model(5, 5, 1), "01%$")),
         {{0, cat({{'%', 'P', 'A', '$', 13, 10}, record})}},
         {"S 37 80 65", "S 36 13 10", "S 48 40 1", "S 49 20 9"}},
        {"the emergency stop 0.1 s after a line that lost its end", recording,
         {{0, text("%PAN")}, {100, cat({text("%PANIC"), {13}})}}, {"M %PANIC"}, 0},
        {"the emergency stop 0.1 s after a line that is none of them", recording,
         {{0, text("%X-53Q")}, {100, cat({text("%PANIC"), {13}})}}, {"M %PANIC"}, 0},
        {"the emergency stop 0.3 s after a line that lost its end, idle", idle,
         {{0, text("%X-53Q")}, {300, cat({text("%PANIC"), {13}})}}, {"M %PANIC"}},
        {"the list at once after a line that lost its end", idle,
         {{0, cat({text("%X-53Q$01A"), {13}})}}, {"M $01A"}},
    };
    for (const Message &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        sink.ctx = c.ctx;
        ByteDecoder decoder(sink);
        feedAll(decoder, c.input);
        // Amid noise only the messages count: what else the bytes after a
        // sign form is not taken.
        std::vector<std::string> events = sink.events;
        if (c.noise >= 0)
            std::erase_if(events, [](const std::string &e) { return !e.starts_with("M "); });
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(decoder.shared.noise_first_ms, c.noise);
    }
}

// The data frames the sample path takes (none amid noise), with their
// arrival.
class TakingSink : public RecordingSink
{
public:
    const ByteDecoder *decoder = nullptr;
    void ProcessSample(std::int16_t key, std::int16_t low, std::int16_t high) override
    {
        if (!decoder->noisy())
            add(std::to_string(decoder->arrivalMs()) + " S " + std::to_string(key) + " " +
                std::to_string(low) + " " + std::to_string(high));
    }
};

// While a test records, a "%" or a "$" the controller's list lacks, before
// a roller frame whose value bytes hold a line's end (13, 255) or before
// random bytes, is a sign of noise from its first byte: the span is told
// from there, and every frame taken is the clean twin's, at its moment;
// after the span the frames are the twin's again, none shifted.
TEST(ByteDecoder, AStrayPercentOrDollarDuringARecordingIsNoiseFromItsFirstByte)
{
    struct Stray {
        std::string name;
        std::vector<int> before; // put before the roller frame at 1 s
        std::vector<int> roller; // that frame's value bytes
    };
    std::vector<Stray> strays;
    for (const int b : {'%', '$'})
        for (const std::vector<int> &v : std::vector<std::vector<int>>{
                 {0x37, 13}, {13, 0x37}, {0x10, 255}, {255, 0x10}, {13, 255}})
            strays.push_back({std::string(1, char(b)) + " before " + std::to_string(v[0]) + " " +
                                  std::to_string(v[1]),
                              {b},
                              v});
    std::mt19937 random(115);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<int> bytes(1 + random() % 12);
        for (int &b : bytes)
            b = int(random() % 256);
        bytes.insert(bytes.begin(), '%');
        strays.push_back({"% and random bytes, trial " + std::to_string(trial), bytes,
                          {int(random() % 256), int(random() % 256)}});
    }
    for (const Stray &stray : strays) {
        SCOPED_TRACE(stray.name);
        const auto decode = [&](bool noisy, RxShared &rx) {
            TakingSink sink;
            sink.ctx = running(listing(model(5, 5, 1), "01A"));
            ByteDecoder decoder(sink);
            sink.decoder = &decoder;
            for (std::int64_t ms = 0; ms <= 3000; ms += 20) {
                std::vector<int> bytes = {'0', 40, 1, '1', 20, 9, 'A', 3, 0};
                if (ms == 1000) {
                    bytes[1] = stray.roller[0];
                    bytes[2] = stray.roller[1];
                    if (noisy)
                        bytes.insert(bytes.begin(), stray.before.begin(), stray.before.end());
                }
                for (const int b : bytes)
                    decoder.feed(static_cast<std::uint8_t>(b), ms);
            }
            rx = decoder.shared;
            return sink.events;
        };
        RxShared clean, noisy;
        const std::vector<std::string> twin = decode(false, clean);
        const std::vector<std::string> taken = decode(true, noisy);
        ASSERT_EQ(clean.noise_first_ms, -1);
        EXPECT_EQ(noisy.noise_first_ms, 1000) << "told from the stray byte";
        // Nothing taken that the twin does not hold then, and outside the
        // span everything the twin holds.
        std::vector<std::string> outside;
        for (const std::string &e : twin) {
            const std::int64_t ms = std::stoll(e);
            if (ms < 900 || ms >= noisy.noise_last_ms + ByteDecoder::kNoiseHoldMs)
                outside.push_back(e);
        }
        for (const std::string &e : taken)
            EXPECT_TRUE(std::find(twin.begin(), twin.end(), e) != twin.end()) << e;
        for (const std::string &e : outside)
            EXPECT_TRUE(std::find(taken.begin(), taken.end(), e) != taken.end()) << e;
        EXPECT_LT(noisy.noise_last_ms, 1400);
    }
}

// A network splits the controller's report 194 = 61 (check byte 255), its
// parts 51 ms to 0.5 s apart, wherever it cuts it: no report, a sign of
// noise at its key, and nothing taken from its bytes (61, 0, 255 is no data
// frame of the listed key 61).
TEST(ByteDecoder, AReportANetworkSplitIsNoiseAndGivesNothing)
{
    const std::vector<int> report = {194, 61, 0, 255};
    ASSERT_EQ(xorOf({194, 61, 0}), 255);
    for (const std::int64_t apart : {51, 120, 300, 500})
        for (std::size_t cut = 1; cut < report.size(); ++cut) {
            SCOPED_TRACE(std::to_string(apart) + " ms, cut after byte " + std::to_string(cut));
            RecordingSink sink;
            sink.ctx = running(listing(model(5, 5, 1), "01="));
            ByteDecoder decoder(sink);
            std::vector<int> first = {'0', 1, 2};
            first.insert(first.end(), report.begin(), report.begin() + std::ptrdiff_t(cut));
            // The rest came after the port was seen empty since the first.
            feedAll(decoder, {{0, {'0', 1, 2}},
                              {20, first},
                              {20 + apart, {report.begin() + std::ptrdiff_t(cut), report.end()}},
                              {40 + apart, {'0', 1, 2}}});
            decoder.quiet(2000);
            for (const std::string &e : sink.events)
                EXPECT_TRUE(e == "S 48 1 2") << e;
            EXPECT_EQ(decoder.shared.noise_first_ms, 20);
        }
}

// A reader unscheduled for less than its held threshold stamps exactly
// bytes that waited since it last saw the port empty; a network may hold
// the end of a line. Such bytes are together: a report is taken and a line
// is whole, with no sign of noise. A press's mark ends a line that lost its
// end at once. Bytes the port proves apart stay apart.
TEST(ByteDecoder, BytesALateReaderOrANetworkHeldStayTogether)
{
    struct Late {
        const char *name;
        RxContext ctx;
        std::vector<Burst> input;
        std::vector<std::string> events;
        bool noise = false;
    };
    const int check = xorOf({200, 1, 0});
    const std::vector<Late> cases = {
        {"a line split 60 ms", model(4), {{0, text("%PA")}, {60, cat({text("NIC"), {13}})}},
         {"M %PANIC"}},
        {"a line split 200 ms", model(5, 5, 1),
         {{0, text("%F-")}, {200, cat({text("50"), {13}})}, {220, {'0', 1, 2}}},
         {"M %F-50", "S 48 1 2"}},
        {"a report read 60 ms late", model(5, 5, 1),
         {{0, {200, 1}}, {60, {0, check, '0', 1, 2}, -1, 0}}, {"I 200 1", "S 48 1 2"}},
        {"a report read 100 ms late", model(5, 5, 1),
         {{0, {'0', 3, 4, 200}}, {100, {1, 0, check, '0', 1, 2}, -1, 0}},
         {"S 48 3 4", "I 200 1", "S 48 1 2"}},
        {"a press right after a line that lost its end", model(5, 5, 1),
         {{0, cat({text("%X-53Q"), {'#', '#', '#'}})}}, {"P"}},
        {"a report the port proves apart", model(5, 5, 1),
         {{0, {200, 1}}, {60, {0, check, '0', 1, 2}, -1, 51}}, {"S 48 1 2"}, true},
    };
    for (const Late &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        sink.ctx = c.ctx;
        ByteDecoder decoder(sink);
        feedAll(decoder, c.input);
        decoder.quiet(c.input.back().ms);
        EXPECT_EQ(sink.events, c.events);
        EXPECT_EQ(decoder.shared.noise_first_ms >= 0, c.noise);
    }
}

// Checked items that fail close together, or near other noise, are noise:
// a burst of a few noise bytes in one record never names the controller,
// whatever its bytes and wherever it falls.
TEST(ByteDecoder, NoiseBurstsNeverNameTheController)
{
    const std::vector<int> record = {'0', 40, 1, '1', 20, 9, 'A', 3, 0};
    struct Noise {
        std::int64_t ms; // the record it comes with
        std::size_t at;  // its place among the record's bytes
        std::vector<int> bytes;
    };
    const auto trial = [&](const std::vector<Noise> &noise) {
        RecordingSink sink;
        sink.ctx = model(5, 5, 1);
        ByteDecoder decoder(sink);
        for (int b : {254, 200, 1, 0, 255, kGood})
            decoder.feed(static_cast<std::uint8_t>(b), 0);
        for (std::int64_t ms = 20; ms < 4000; ms += 20) {
            std::vector<int> bytes = record;
            for (const Noise &n : noise)
                if (n.ms == ms)
                    bytes.insert(bytes.begin() + std::ptrdiff_t(std::min(n.at, bytes.size())),
                                 n.bytes.begin(), n.bytes.end());
            for (const int b : bytes)
                decoder.feed(static_cast<std::uint8_t>(b), ms);
        }
        return std::count(sink.events.begin(), sink.events.end(), "RULE") == 0;
    };
    // Three failing items in three records.
    EXPECT_TRUE(trial({{1000, 9, {206, 3, 0, 0}},
                       {1020, 9, {206, 3, 0, 0}},
                       {1040, 9, {206, 3, 0, 0}}}));
    std::mt19937 random(99);
    int named = 0;
    std::string first;
    for (int i = 0; i < 4000; ++i) {
        std::vector<int> burst(3 + random() % 10);
        for (int &b : burst)
            b = int(random() % 256);
        const Noise n{500 + 20 * std::int64_t(random() % 50), random() % 10, burst};
        if (!trial({n}) && named++ == 0)
            for (const int b : burst)
                first += " " + std::to_string(b);
    }
    EXPECT_EQ(named, 0) << "first:" << first;
}

TEST(ByteDecoder, CountKStopsAtOneThousand)
{
    RecordingSink sink;
    ByteDecoder decoder(sink);
    for (int i = 0; i < 1100; ++i) {
        for (int b : {254, 255, 0})
            decoder.feed(static_cast<std::uint8_t>(b), 0);
    }
    EXPECT_EQ(decoder.shared.count_k, 1000);
}

TEST(ByteDecoder, BytesArrivedIgnoresZeroAnd255)
{
    RecordingSink sink;
    ByteDecoder decoder(sink);
    decoder.feed(0, 0);
    EXPECT_EQ(decoder.shared.bytes_arrived, 0);
    decoder.feed(255, 0);
    EXPECT_EQ(decoder.shared.bytes_arrived, 0);
    decoder.feed('0', 0);
    EXPECT_EQ(decoder.shared.bytes_arrived, -1);
}

// A sink that feeds the decoder again from inside a callback, as a nested
// drain of the link would.
class ReentrantSink : public RecordingSink
{
public:
    ByteDecoder *decoder = nullptr;

protected:
    void add(std::string event) override
    {
        const bool first = events.empty();
        RecordingSink::add(std::move(event));
        if (first) {
            for (int b : {int{'1'}, 7, 0})
                decoder->feed(static_cast<std::uint8_t>(b), 0);
            RecordingSink::add("callback returned");
        }
    }
};

TEST(ByteDecoder, BytesFedDuringACallbackAreDecodedAfterIt)
{
    ReentrantSink sink;
    ByteDecoder decoder(sink);
    sink.decoder = &decoder;
    for (int b : {int{'0'}, 1, 2, int{'A'}, 3, 4})
        decoder.feed(static_cast<std::uint8_t>(b), 0);
    const std::vector<std::string> expected = {"S 48 1 2", "callback returned", "S 49 7 0",
                                               "S 65 3 4"};
    EXPECT_EQ(sink.events, expected);
}

} // namespace
} // namespace kv::devicelink::test
