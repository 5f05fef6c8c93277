/*
 * Plays a simulation profile through ChartLink and checks what reaches the serial wire. A Profile
 * supplies columns of samples, and play() hands it to the link and writes a positive simulation
 * time. That starts a playback thread which at each step sends the current sample's target rpm and
 * throttle, as two parameter frames or, when a route is set, through the route. The current sample
 * is the first whose time is not earlier than the elapsed time. Writing 0 or passing the last
 * sample ends the playback with SimulationTime back at 0, and destroying the link stops it as
 * well.
 */
#include "chartcontrol/link/ChartLink.h"
#include "chartcontrol/link/ConfigKeyTable.h"

#include "LoopbackPeers.h"
#include "PtyPair.h"
#include "TempHome.h"
#include "WaitUntil.h"

#include "platform/MonoClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <mutex>

using namespace kv::chart;
using kv::chart::test::Bytes;
using kv::chart::test::WaitFor;

namespace
{

// A simulation test: channel 0 time in seconds, 1 target rpm, 2 throttle.
class Profile final : public SimulationSource
{
public:
    std::vector<std::vector<float>> channels;

    // There is one channel per column, and the sample count is the length of column 0.
    int ChannelCount() const override { return static_cast<int>(channels.size()); }
    int SampleCount() const override
    {
        return channels.empty() ? 0 : static_cast<int>(channels[0].size());
    }
    // Positions outside the column read 0. A channel index outside channels throws from at().
    float FilteredAt(int channel, int pos) const override
    {
        const auto &c = channels.at(static_cast<std::size_t>(channel));
        return pos >= 0 && pos < static_cast<int>(c.size()) ? c[static_cast<std::size_t>(pos)]
                                                            : 0.0f;
    }
};

// Sample i of the standard profile: rpm 1000 (i + 1), throttle 10 (i + 1).
Profile steps(const std::vector<float> &times)
{
    // The three columns are times, then 1000 × (i + 1) rpm and 10 × (i + 1) throttle, so sample 2
    // is 3000 rpm and 30.
    Profile p;
    p.channels.resize(3);
    for (std::size_t i = 0; i < times.size(); ++i) {
        p.channels[0].push_back(times[i]);
        p.channels[1].push_back(1000.0f * static_cast<float>(i + 1));
        p.channels[2].push_back(10.0f * static_cast<float>(i + 1));
    }
    return p;
}

class PlaybackTest : public kv::test::TempHomeTest
{
protected:
    void SetUp() override
    {
        kv::chart::test::MapPort(9, pty.slavePath());
        // The link is made here, after any clock a derived fixture created before calling this
        // SetUp.
        link = std::make_unique<ChartLink>();
        ASSERT_EQ(link->PortOpen(9), 1);
    }
    // Resetting the link first ends any playback while the profile and pty it uses still exist.
    void TearDown() override { link.reset(); }

    void play(const Profile &p)
    {
        // The profile is copied into the fixture, so the pointer given to the link stays valid for
        // the rest of the test.
        profile = p;
        link->SetSimulationSource(&profile);
        // Writing a positive time starts the playback.
        link->setSimulationTime(1);
    }
    // Reads the wire until `done` holds for the samples seen so far.
    // Every frame pair must be (target rpm, throttle) of one sample.
    bool readUntil(const std::function<bool()> &done, int timeoutMs = kv::test::generousMs(3000))
    {
        return WaitFor(
            [&] {
                // Each round appends whatever the pty holds to the wire and parses every whole
                // pair before testing done.
                const Bytes b = pty.drain(1);
                wire.insert(wire.end(), b.begin(), b.end());
                parse();
                return done();
            },
            timeoutMs);
    }
    // Gives -1 until the first pair has been parsed.
    int lastSample() const { return sent.empty() ? -1 : sent.back(); }
    // A playback has ended when it is no longer playing and SimulationTime reads 0.
    bool ended() { return !link->Playback().Playing() && link->SimulationTime() == 0; }

    kv::test::PtyPair pty;
    std::unique_ptr<kv::platform::TestClock> clock; // outlives the link
    std::unique_ptr<ChartLink> link;
    Profile profile;
    Bytes wire;
    std::vector<int> sent; // sample index of every frame pair, in order

private:
    void parse()
    {
        // Consumes 8 bytes at a time: the rpm frame, then the throttle frame, both built with
        // BuildParameterFrame.
        while (wire.size() >= 8) {
            const Bytes pair(wire.begin(), wire.begin() + 8);
            wire.erase(wire.begin(), wire.begin() + 8);
            int sample = -1;
            // Compares the pair with every sample's expected pair. If several samples matched, the
            // last index would win.
            for (int i = 0; i < profile.SampleCount(); ++i) {
                const ParameterFrame rpm =
                    BuildParameterFrame(CTRL_PID_REF, profile.FilteredAt(1, i));
                const ParameterFrame thr = BuildParameterFrame(CTRL_THR1, profile.FilteredAt(2, i));
                Bytes expected(rpm.begin(), rpm.end());
                expected.insert(expected.end(), thr.begin(), thr.end());
                if (pair == expected)
                    sample = i;
            }
            if (sample < 0)
                ADD_FAILURE() << "a frame pair that is no sample's set points";
            // A pair that matches no sample is still recorded, as -1.
            sent.push_back(sample);
        }
    }
};

class ClockedPlaybackTest : public PlaybackTest
{
protected:
    void SetUp() override
    {
        // The clock must exist before the base SetUp builds the link.
        clock = std::make_unique<kv::platform::TestClock>();
        PlaybackTest::SetUp();
    }
};

} // namespace

TEST_F(ClockedPlaybackTest, FollowsTheTimeColumnAndEndsAfterTheLastSample)
{
    play(steps({0.0f, 0.1f, 0.2f}));
    ASSERT_TRUE(readUntil([&] { return lastSample() == 0; }));
    clock->advance(50); // the first sample not earlier than 50 ms: 0.1 s
    ASSERT_TRUE(readUntil([&] { return lastSample() == 1; }));
    // SimulationTime counts microseconds, so 50 ms reads 50'000.
    EXPECT_EQ(link->SimulationTime(), 50'000);
    clock->advance(100);
    ASSERT_TRUE(readUntil([&] { return lastSample() == 2; }));
    clock->advance(100);
    EXPECT_TRUE(WaitFor([&] { return ended(); }, kv::test::generousMs(3000)));
    // Collects the frames still in transit after the end.
    readUntil([] { return false; }, 30);
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
    // After the end the link keeps the last sample's set points: 3 × 1000 rpm and 3 × 10 throttle.
    EXPECT_EQ(link->ReadCommand(CTRL_PID_REF), 3000.0f);
    EXPECT_EQ(link->ReadCommand(CTRL_THR1), 30.0f);
}

TEST_F(ClockedPlaybackTest, AProfileStartingLaterSendsItsFirstSampleAtOnce)
{
    play(steps({1.0f, 2.0f}));
    // At elapsed 0 the first sample, at 1.0 s, is already the first not earlier than the clock, so
    // it goes out at once.
    ASSERT_TRUE(readUntil([&] { return lastSample() == 0; }));
    EXPECT_TRUE(link->Playback().Playing());
}

TEST_F(ClockedPlaybackTest, WritingAPositiveTimeDuringPlaybackDoesNotRestartIt)
{
    play(steps({0.0f, 0.1f, 0.2f, 0.3f}));
    clock->advance(150);
    // At 150 ms sample 2 (0.2 s) is the first not earlier than the clock.
    ASSERT_TRUE(readUntil([&] { return lastSample() == 2; }));
    // Writing a positive time while playing neither restarts the playback nor resets its time:
    // sample 2 keeps repeating and SimulationTime stays 150'000.
    link->setSimulationTime(1);
    sent.clear();
    ASSERT_TRUE(readUntil([&] { return sent.size() >= 3; }));
    EXPECT_EQ(sent, std::vector<int>(sent.size(), 2));
    EXPECT_TRUE(
        WaitFor([&] { return link->SimulationTime() == 150'000; }, kv::test::generousMs(3000)));
}

TEST_F(ClockedPlaybackTest, AnEndedPlaybackStartsAgainFromTheFirstSample)
{
    play(steps({0.0f, 0.1f}));
    // 500 ms passes both samples' times.
    clock->advance(500);
    ASSERT_TRUE(WaitFor([&] { return ended(); }, kv::test::generousMs(3000)));
    readUntil([] { return false; }, 20);
    sent.clear();
    // A positive time written after the end starts again at sample 0.
    link->setSimulationTime(1);
    ASSERT_TRUE(readUntil([&] { return !sent.empty(); }));
    EXPECT_EQ(sent.front(), 0);
}

TEST_F(ClockedPlaybackTest, TimeIsCountedBeyondThirtyTwoBitsOfMicroseconds)
{
    play(steps({0.0f, 4000.0f}));
    clock->advance(2'200'000); // 2200 s: more microseconds than 32 bits hold
    ASSERT_TRUE(readUntil([&] { return lastSample() == 1; }));
    // 2'200'000'000 µs exceeds the 32-bit maximum of 2'147'483'647, and SimulationTime reads that
    // maximum.
    EXPECT_TRUE(
        WaitFor([&] { return link->SimulationTime() == std::numeric_limits<std::int32_t>::max(); },
                kv::test::generousMs(3000)));
    // 4200 s passes the last sample at 4000 s, so the playback ends.
    clock->advance(2'000'000);
    EXPECT_TRUE(WaitFor([&] { return ended(); }, kv::test::generousMs(3000)));
}

TEST_F(ClockedPlaybackTest, TooFewChannelsEndThePlaybackAtOnce)
{
    Profile two = steps({0.0f, 1.0f});
    // Dropping the throttle column leaves two channels, fewer than the three the playback reads.
    two.channels.pop_back();
    clock->advance(10);
    play(two);
    EXPECT_TRUE(WaitFor([&] { return ended(); }, kv::test::generousMs(3000)));
    EXPECT_TRUE(pty.drain(30).empty());

    link->SetSimulationSource(nullptr);
    // With no source at all, a positive time also ends the playback at once, sending nothing.
    link->setSimulationTime(5);
    EXPECT_TRUE(WaitFor([&] { return ended(); }, kv::test::generousMs(3000)));
    EXPECT_TRUE(pty.drain(30).empty());
}

TEST_F(ClockedPlaybackTest, WritingZeroStopsAndJoinsTheThread)
{
    play(steps({0.0f, 100.0f}));
    ASSERT_TRUE(readUntil([&] { return !sent.empty(); }));
    // Right after writing 0, Playing() is already false and SimulationTime reads 0.
    link->setSimulationTime(0);
    EXPECT_FALSE(link->Playback().Playing());
    EXPECT_EQ(link->SimulationTime(), 0);
    pty.drain(20); // frames written before the stop
    EXPECT_TRUE(pty.drain(60).empty());
}

TEST_F(ClockedPlaybackTest, DestroyingTheLinkEndsAPlayback)
{
    play(steps({0.0f, 100.0f}));
    ASSERT_TRUE(readUntil([&] { return !sent.empty(); }));
    link.reset(); // joins the thread before the cache and link go
    pty.drain(20);
    EXPECT_TRUE(pty.drain(60).empty());
}

TEST_F(PlaybackTest, InRealTimeSamplesGoInOrderNeverBeforeTheirTimesAtMostOncePerStep)
{
    // No TestClock here: the playback follows the real steady clock.
    const auto start = std::chrono::steady_clock::now();
    play(steps({0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
    // The last sample is at 0.5 s, so the playback cannot end sooner.
    ASSERT_TRUE(WaitFor([&] { return ended(); }, kv::test::generousMs(5000)));
    const auto took = std::chrono::steady_clock::now() - start;
    readUntil([] { return false; }, 30);

    // Never faster than its times; a busy machine may make it slower and
    // send less often, never more often.
    EXPECT_GE(took, std::chrono::milliseconds(490));
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
    // 100 ms per sample at one step per 15 ms: about seven sends each.
    for (int i = 0; i <= 5; ++i)
        EXPECT_LE(std::count(sent.begin(), sent.end(), i), 9) << "sample " << i;
}

// While the clock stays within a sample, every step sends it again; the
// next sample follows once the clock reaches its time, through the last.
TEST_F(ClockedPlaybackTest, EveryStepSendsTheCurrentSampleUpToTheLast)
{
    const std::vector<float> times = {0.0f, 0.1f, 0.2f};
    play(steps(times));
    for (int sample = 0; sample < int(times.size()); ++sample) {
        SCOPED_TRACE(sample);
        // Waits for three sends of this sample before moving the clock on.
        ASSERT_TRUE(readUntil([&] { return std::count(sent.begin(), sent.end(), sample) >= 3; }));
        EXPECT_TRUE(link->Playback().Playing());
        // 100 ms brings the clock to the next sample's time.
        clock->advance(100);
    }
    EXPECT_TRUE(WaitFor([&] { return ended(); }, kv::test::generousMs(3000)));
    readUntil([] { return false; }, 30);
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
    // The last sample is sent before the playback ends.
    EXPECT_EQ(sent.back(), int(times.size()) - 1);
}

// A host that judges every command gives the playback its route: each
// sample's set points go to it, in order, and nothing goes to the link.
TEST_F(ClockedPlaybackTest, WithARouteTheSetPointsGoToItAndNotToTheLink)
{
    // The route runs on the playback thread while the test reads routed, so both sides take the
    // mutex.
    std::mutex mutex;
    std::vector<std::pair<int, float>> routed;
    // The route gets each set point as a key and a value, rpm first and then throttle.
    link->Playback().SetRoute([&](int key, float value) {
        std::lock_guard lock(mutex);
        routed.push_back({key, value});
    });
    play(steps({0.0f, 0.1f}));
    // Each sample goes out before the clock passes it.
    ASSERT_TRUE(WaitFor(
        [&] {
            std::lock_guard lock(mutex);
            return routed.size() >= 2;
        },
        kv::test::generousMs(3000)));
    clock->advance(100);
    ASSERT_TRUE(WaitFor(
        [&] {
            std::lock_guard lock(mutex);
            // Once the clock reaches 100 ms, sample 1's throttle of 20 is the last value routed.
            return routed.back() == std::pair<int, float>{CTRL_THR1, 20.0f};
        },
        kv::test::generousMs(3000)));
    clock->advance(100);
    EXPECT_TRUE(WaitFor([&] { return ended(); }, kv::test::generousMs(3000)));
    readUntil([] { return false; }, 30);
    // With a route set, no frame was written to the pty.
    EXPECT_TRUE(wire.empty() && sent.empty()) << "nothing straight to the link";
    std::lock_guard lock(mutex);
    ASSERT_GE(routed.size(), 4u);
    EXPECT_EQ(routed[0], (std::pair<int, float>{CTRL_PID_REF, 1000.0f}));
    EXPECT_EQ(routed[1], (std::pair<int, float>{CTRL_THR1, 10.0f}));
    EXPECT_EQ(routed.back(), (std::pair<int, float>{CTRL_THR1, 20.0f}));
}
