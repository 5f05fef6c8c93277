// Streams recorded from the bench simulator through the decoder and the
// sample path, for every model and firmware level it offers.
#include "DeviceLinkFixture.h"
#include "RecordingSink.h"
#include "SimRecording.h"

#include "mainapp/common/Units.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace kv::devicelink::test
{
namespace
{

using kv::test::recordRun;
using kv::test::SimChunk;
using kv::test::SimRecording;

struct Level {
    int model;
    int firmware;
};

std::string levelName(const ::testing::TestParamInfo<Level> &info)
{
    return "model" + std::to_string(info.param.model) + "_fw" + std::to_string(info.param.firmware);
}

// Each level runs every SimStream test once.
const Level kLevels[] = {{1, 1}, {3, 3}, {4, 4}, {4, 5}, {5, 5}};

// At one row per 20 ms a 4000 ms run gives 200 rows.
constexpr int kRunMs = 4000;

// Feeds a recording at its controller times; `split` feeds each chunk in
// random pieces instead of byte by byte in one go.
void play(DeviceLink &link, kv::chart::KVView38 &chart, kv::platform::TestClock &clock,
          const SimRecording &rec, bool split)
{
    // The fixed seed makes the split pieces the same on every run.
    std::mt19937 pieces(7);
    for (std::size_t i = 0; i < rec.chunks.size(); ++i) {
        // The chart's recording starts only once the handshake chunks are in, so their answers
        // come before any row.
        if (i == SimRecording::kHandshakeChunks)
            startRecording(chart, link);
        const SimChunk &c = rec.chunks[i];
        // All pieces of a chunk are fed at that chunk's time plus a fixed offset of 1,000,000 ms.
        clock.set(1'000'000 + c.ms);
        const std::uint8_t *p = c.bytes.data();
        std::size_t left = c.bytes.size();
        while (left > 0) {
            // Pieces are 1 to 7 bytes, capped at what is left: a draw of 10 gives 10 % 7 + 1 = 4
            // bytes.
            const std::size_t n = split ? std::min<std::size_t>(left, 1 + pieces() % 7) : left;
            link.decoder.feed(p, n, clock.nowMs());
            p += n;
            left -= n;
        }
    }
}

std::vector<float> rollerRows(kv::chart::KVView38 &chart, const DeviceLink &link)
{
    // Column 0 of test 0 is read from row 50 up to the link's current sample position.
    chart.setTestsel(0);
    std::vector<float> rows;
    for (int pos = 50; pos < link.state.rows.sample_pos; ++pos)
        rows.push_back(chart.DataMatrix(pos, 0));
    return rows;
}

class SimStream : public DeviceLinkTest, public ::testing::WithParamInterface<Level>
{
protected:
    void SetUp() override
    {
        // Each test records its own run before the configuration is reset.
        rec = recordRun(GetParam().model, GetParam().firmware, kRunMs);
        prepare(app);
    }
    // Model 1 and firmware 0 are set so the later checks show the handshake itself set the
    // identity; teeth and prescaler come from the recording and feed the RPM constant.
    void prepare(kv::common::App &a) const
    {
        a.cfg.device_model = 1;
        a.cfg.firmware_ver = 0;
        a.cfg.device_clock = 0;
        a.cfg.roller_teeth = static_cast<std::int16_t>(rec.teeth);
        a.cfg.prescaler = rec.prescaler;
        kv::common::UpdateRpmConstant(a);
    }
    SimRecording rec;
};

TEST_P(SimStream, IdentityChannelsAndParameterFrame)
{
    play(link, chart, clock, rec, false);
    EXPECT_EQ(app.cfg.device_model, GetParam().model);
    EXPECT_EQ(app.cfg.firmware_ver, GetParam().firmware);
    // The frame checksum is on only for model 4 and up with firmware above 4: level {4,4} gives 0,
    // {4,5} gives 1.
    EXPECT_EQ(app.cfg.frame_checksum, GetParam().model >= 4 && GetParam().firmware > 4 ? 1 : 0);
    EXPECT_TRUE(app.cfg.enabled_channels.startsWith("1A"))
        << app.cfg.enabled_channels.toStdString();
    EXPECT_EQ(link.decoder.shared.count_k, 0);
    if (GetParam().model >= 4) {
        EXPECT_GT(chart.ReadConfig(kv::chart::CFG_TEMP_VALUE, kv::chart::CTRL_TEETH), 0);
    }
}

TEST_P(SimStream, RowsFollowTheRollerEvery20ms)
{
    play(link, chart, clock, rec, false);
    const std::vector<float> rows = rollerRows(chart, link);
    // 200 rows are expected, with 5 fewer or 3 more allowed.
    const int expected = kRunMs / 20;
    EXPECT_GE(static_cast<int>(rows.size()), expected - 5);
    // Rows of a standing roller come from its zero frames as well.
    EXPECT_LE(static_cast<int>(rows.size()), expected + 3);
    // The run accelerates the roller; the rows tell its speed.
    double top = 0;
    for (const SimChunk &c : rec.chunks)
        top = std::max(top, c.rollerRpm);
    // The test stops unless the run reached more than 300 rpm.
    ASSERT_GT(top, 300);
    const float best = *std::max_element(rows.begin(), rows.end());
    // The tolerance is 3% of the bench value: a 1000 rpm top allows 970 to 1030.
    EXPECT_NEAR(best, top, top * 0.03) << "fastest row against the bench";
    const double end = rec.chunks.back().rollerRpm;
    EXPECT_NEAR(rows.back(), end, end * 0.03) << "last row against the bench";
    EXPECT_GT(link.state.live.ch_value[49], 0) << "engine";
    EXPECT_GT(link.state.live.ch_value[65], 0) << "first thermocouple";
}

// A second app, chart and link replay the same recording in random pieces; sharing the clock is
// harmless because play sets it for every chunk.
TEST_P(SimStream, SplitReadsGiveTheSameRowsBitForBit)
{
    play(link, chart, clock, rec, false);
    const std::vector<float> whole = rollerRows(chart, link);

    kv::common::App app2{QString::fromStdString(home.configDir())};
    kv::chart::KVView38 chart2;
    DeviceLink link2{app2};
    configureRig(app2, chart2, link2);
    prepare(app2);
    play(link2, chart2, clock, rec, true);
    const std::vector<float> split = rollerRows(chart2, link2);
    ASSERT_EQ(split.size(), whole.size());
    // Rows are compared as bit patterns, a stricter test than float equality.
    EXPECT_EQ(std::memcmp(split.data(), whole.data(), whole.size() * sizeof(float)), 0);
    EXPECT_EQ(link2.state.live.ch_raw, link.state.live.ch_raw);
}

// The handshake's answers as decoder events: the identity lines, the
// channel list and one good parameter frame, nothing else.
TEST_P(SimStream, HandshakeAnswersAsDecoderEvents)
{
    const int m = GetParam().model;
    // The firmware is padded to two digits, so 5 gives "05".
    const std::string fw =
        (GetParam().firmware < 10 ? "0" : "") + std::to_string(GetParam().firmware);
    // The sink records decoder events as text; its context is preset because no device link fills
    // it here.
    RecordingSink sink;
    sink.ctx.device_model = static_cast<std::int16_t>(m);
    sink.ctx.firmware_ver = static_cast<std::int16_t>(GetParam().firmware);
    sink.ctx.frame_checksum = m >= 4 && GetParam().firmware > 4 ? 1 : 0;
    ByteDecoder decoder(sink);
    for (std::size_t i = 0; i < SimRecording::kHandshakeChunks; ++i)
        decoder.feed(rec.chunks[i].bytes.data(), rec.chunks[i].bytes.size(), rec.chunks[i].ms);
    std::vector<std::string> messages;
    int starts = 0, items = 0, goodEnds = 0, other = 0;
    // "M %K-" lines are skipped, other "M " lines are messages, "FS" a frame start, "I " an item
    // and "OK " a good frame end; anything else counts as other.
    for (const std::string &e : sink.events) {
        if (e.rfind("M %K-", 0) == 0)
            continue; // analog set-up lines, checked by the message tests
        if (e.rfind("M ", 0) == 0)
            messages.push_back(e.substr(2));
        else if (e == "FS")
            ++starts;
        else if (e.rfind("I ", 0) == 0)
            ++items;
        else if (e.rfind("OK ", 0) == 0)
            ++goodEnds;
        else
            ++other;
    }
    const std::string kv = "%KV-" + std::to_string(m);
    std::vector<std::string> expected = {kv, "%V-" + fw};
    if (m >= 4) {
        expected.push_back("%F-50");
        expected.push_back(m >= 5 ? "%X-3" : "%X-1");
    }
    // The channel list grows with the model: "$01A" for 1, "$01ABI" for 3, "$01ABIJKO<=" for 4 and
    // 5.
    expected.push_back(m == 1 ? "$01A" : m == 3 ? "$01ABI" : "$01ABIJKO<=");
    // The version line is expected a second time after the channel list.
    expected.push_back("%V-" + fw);
    expected.push_back("%ver:BenchSim KV" + std::to_string(m));
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(starts, 1);
    EXPECT_GT(items, 5);
    EXPECT_EQ(goodEnds, 1);
    EXPECT_EQ(other, 0) << "no data frames, presses or bad frames";
    EXPECT_EQ(decoder.shared.count_k, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, SimStream, ::testing::ValuesIn(kLevels), levelName);

} // namespace
} // namespace kv::devicelink::test
