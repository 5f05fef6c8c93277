#include "EngineUnit.h"
#include "KLineLink.h"

#include <gtest/gtest.h>

#include "platform/MonoClock.h"

#include <chrono>

namespace
{

using namespace kv::kline;
using kv::kline::test::Bytes;
using kv::test::FakeFtdiDevice;

class KLineFrameTest : public ::testing::Test
{
protected:
    KLineFrameTest() : link(dev)
    {
        dev.attach("Pelvarstonix K-Line Interface");
        EXPECT_EQ(link.OpenPort(1), kv::ftdi::kFtOk);
    }
    ~KLineFrameTest() override { link.Close(); }

    std::vector<std::uint8_t> sentBytes() const
    {
        std::vector<std::uint8_t> out;
        for (const auto &w : dev.written())
            out.push_back(w.byte);
        return out;
    }

    FakeFtdiDevice dev;
    KLineLink link;
};

TEST_F(KLineFrameTest, OpensAt10400Baud)
{
    EXPECT_EQ(dev.baud(), 10400u);
    EXPECT_EQ(dev.openedDescription(), "Pelvarstonix K-Line Interface");
    EXPECT_EQ(link.OpenPort(0), kv::ftdi::kFtDeviceNotOpened);
    EXPECT_FALSE(dev.isOpen());
    EXPECT_EQ(link.openStatus(), kv::ftdi::kFtDeviceNotOpened);
}

TEST_F(KLineFrameTest, FramesGoOutByteByByteWithTheirChecksumAndNoEcho)
{
    struct Case {
        std::span<const std::uint8_t> frame;
        Bytes sent;
    };
    const Case cases[] = {
        {kStartCommunication, {0x81, 0x12, 0xF1, 0x81, 0x05}},
        {kIdentification1, {0x80, 0x12, 0xF1, 0x02, 0x1A, 0x91, 0x30}},
        {kIdentification2, {0x80, 0x12, 0xF1, 0x02, 0x1A, 0x9A, 0x39}},
        {kDataRequest0, {0x80, 0x12, 0xF1, 0x02, 0x21, 0x08, 0xAE}},
        {kDataRequest12, {0x72, 0x07, 0x72, 0x10, 0x00, 0x11, 0x0C}}, // F4 replaced
    };
    // A write that is slow to return (a busy machine) must not shorten the
    // line's idle time before the next byte.
    for (const auto writeTime : {std::chrono::microseconds(0), std::chrono::microseconds(2500)}) {
        dev.setWriteTime(writeTime);
        for (const Case &c : cases) {
            dev.clearRecord();
            ASSERT_EQ(link.Send(c.frame), kv::ftdi::kFtOk);
            EXPECT_EQ(sentBytes(), c.sent);
            const auto written = dev.written();
            for (std::size_t i = 1; i < written.size(); ++i)
                EXPECT_GE(written[i].at - written[i - 1].returned, std::chrono::milliseconds(1))
                    << "byte " << i << ", writes taking " << writeTime.count() << " us";
            EXPECT_EQ(link.ReadByte(), -1); // the echo was dropped
        }
    }
}

TEST_F(KLineFrameTest, AWriteErrorEndsTheFrame)
{
    dev.failStep("write");
    EXPECT_EQ(link.Send(kDataRequest0), kv::ftdi::kFtIoError);
    EXPECT_EQ(dev.written().size(), 0u);
}

TEST_F(KLineFrameTest, FastInitialisationHoldsTheLineLowThenHighFor25Ms)
{
    ASSERT_EQ(link.KLineFastInit(), 1);
    ASSERT_EQ(link.Send(kStartCommunication), kv::ftdi::kFtOk);
    ASSERT_EQ(dev.breakLowMs().size(), 1u);
    EXPECT_GE(dev.breakLowMs()[0], 25.0);
    // Real time on a busy machine: a phase may overrun, but a unit slip
    // (25 s) fails.
    EXPECT_LT(dev.breakLowMs()[0], 2500.0);
    EXPECT_GE(dev.idleAfterBreakMs().at(0), 25.0);
    dev.failStep("setBreakOn");
    EXPECT_EQ(link.KLineFastInit(), 0);
}

// The answer's window and its end, on the program's clock: a read that finds
// nothing spends the converter's 1 ms time-out on it.
class KLineAnswerTimingTest : public KLineFrameTest
{
protected:
    KLineAnswerTimingTest() { dev.spendReadTimeoutsOn(&clock); }
    ~KLineAnswerTimingTest() override { dev.spendReadTimeoutsOn(nullptr); }

    kv::platform::TestClock clock;
};

TEST_F(KLineAnswerTimingTest, TheEngineUnitAnswersAfterWakeUpAndTheAnswerEndsInSilence)
{
    kv::kline::test::playTypeZeroUnit(dev);
    Answer answer{};
    ASSERT_EQ(link.Send(kStartCommunication), kv::ftdi::kFtOk);
    std::int64_t t0 = clock.nowMs();
    EXPECT_EQ(link.Receive(answer), 0); // not woken up: no answer in its window
    EXPECT_EQ(clock.nowMs() - t0, KLineLink::kAnswerWindowMs);
    ASSERT_EQ(link.KLineFastInit(), 1);
    ASSERT_EQ(link.Send(kStartCommunication), kv::ftdi::kFtOk);
    t0 = clock.nowMs();
    const int n = link.Receive(answer);
    // It ended on the silence after the answer, long before the window's end.
    EXPECT_EQ(clock.nowMs() - t0, KLineLink::kAnswerSilenceMs);
    ASSERT_EQ(n, 8);
    EXPECT_EQ(KLineCheckAnswer(answer.data(), n), 8);
}

TEST_F(KLineAnswerTimingTest, AnAnswerBeginsWithinItsWindowAndEndsAtASilence)
{
    const Bytes head{0x80, 0xF1, 0x12, 0x03};
    const Bytes tail{0xC1, 0xEA, 0x8F, 0xC0};
    struct Case {
        std::int64_t headAt; // after the receive began
        std::int64_t tailAt; // after the head; -1 none
        int count;
        std::int64_t endsAt;
    };
    const Case cases[] = {
        {0, -1, 4, 30},     // the silence after the last byte ends it
        {299, -1, 4, 329},  // the last moment of the window
        {300, -1, 0, 300},  // too late: the window has closed
        {0, 29, 8, 59},     // a pause shorter than the silence
        {0, 30, 4, 30},     // a pause as long as the silence ends the answer
        {120, 29, 8, 179},
    };
    for (const Case &c : cases) {
        const std::int64_t t0 = clock.nowMs();
        dev.queueInputAt(t0 + c.headAt, head);
        if (c.tailAt >= 0)
            dev.queueInputAt(t0 + c.headAt + c.tailAt, tail);
        Answer answer{};
        EXPECT_EQ(link.Receive(answer), c.count) << "head at " << c.headAt << ", tail after "
                                                 << c.tailAt;
        EXPECT_EQ(clock.nowMs() - t0, c.endsAt) << "head at " << c.headAt << ", tail after "
                                                << c.tailAt;
        clock.advance(1000); // what came too late is gone
        link.PurgeInput();
    }
}

// The line timed on the test's clock too: the unit wakes only to a break of
// about 25 ms; a much shorter or longer one leaves it asleep.
class KLineWakeUpTest : public KLineAnswerTimingTest
{
protected:
    KLineWakeUpTest() { dev.timeTheLineOn(&clock); }
    ~KLineWakeUpTest() override { dev.timeTheLineOn(nullptr); }
};

TEST_F(KLineWakeUpTest, OnlyABreakOfAbout25MsWakesTheUnit)
{
    kv::kline::test::playTypeZeroUnit(dev);
    const struct {
        std::int64_t lowMs;
        bool wakes;
    } cases[] = {{25, true}, {24, true}, {49, true}, {23, false}, {50, false}, {100, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lowMs);
        ASSERT_EQ(link.SetLine(0), kv::ftdi::kFtOk);
        clock.advance(c.lowMs);
        ASSERT_EQ(link.SetLine(1), kv::ftdi::kFtOk);
        clock.advance(25);
        ASSERT_EQ(link.Send(kStartCommunication), kv::ftdi::kFtOk);
        Answer answer{};
        EXPECT_EQ(link.Receive(answer) > 0, c.wakes);
        EXPECT_DOUBLE_EQ(dev.breakLowMs().back(), double(c.lowMs));
        EXPECT_DOUBLE_EQ(dev.idleAfterBreakMs().back(), 25.0);
    }
}

TEST_F(KLineFrameTest, ReceiveKeepsWithinItsBuffer)
{
    dev.queueInput(Bytes(300, 0x55));
    Answer answer{};
    EXPECT_EQ(link.Receive(answer), static_cast<int>(kAnswerSize));
}

TEST(KLineAnswerTest, LengthAndChecksumDecideValidity)
{
    struct Case {
        Bytes bytes;
        int valid; // expected result
    };
    const Case cases[] = {
        {{0x80, 0xF1, 0x12, 0x03, 0xC1, 0xEA, 0x8F, 0xC0}, 8},
        {{0x80, 0xF1, 0x12, 0x03, 0xC1, 0xEA, 0x8F, 0xC0, 0x00, 0x00}, 10}, // trailing bytes
        {{0x80, 0xF1, 0x12, 0x03, 0xC1, 0xEA, 0x8F, 0xC1}, 0},              // checksum
        {{0x80, 0xF1, 0x12, 0x03, 0xC1, 0xEA, 0x8F}, 0},                    // short
        {{0x81, 0x12, 0xF1, 0x81, 0x05}, 5},                                // 0x81 form
        {{0x80, 0xF1, 0x12}, 0},
        {{}, 0},
    };
    for (const Case &c : cases) {
        Answer a{};
        std::copy(c.bytes.begin(), c.bytes.end(), a.begin());
        EXPECT_EQ(KLineCheckAnswer(a.data(), static_cast<int>(c.bytes.size())), c.valid);
    }
    Answer a{};
    const Bytes frame{0x80, 0xF1, 0x12, 0x03, 0xC1, 0xEA, 0x8F, 0xC0, 0x99};
    std::copy(frame.begin(), frame.end(), a.begin());
    EXPECT_EQ(answerLength(a.data(), 9), 8); // the frame, not what followed it
}

TEST(KLineAnswerTest, DecodingScalesMasksAndStaysInsideTheFrame)
{
    const Bytes frame = kv::kline::test::responseFrame(
        57, 0x12, {{17, 0x90}, {18, 0x00}, {21, 160}, {50, 0x2F}, {52, 0x20}, {53, 0x02}});
    std::array<std::atomic<float>, kMaxChannels> values{};
    DecodeAnswer(frame.data(), static_cast<int>(frame.size()), channelTable(0), values);
    EXPECT_NEAR(values[1].load(), 36864 * 0.39215088f, 0.01f); // about 14456 rpm
    EXPECT_NEAR(values[2].load(), 160 * 160.0f / 255.0f - 30, 0.001f);
    EXPECT_EQ(values[16].load(), 2.0f); // 0x2F: two-bit field 0x30 -> 2
    EXPECT_EQ(values[32].load(), 1.0f); // cooling fan, bit 3 of the same byte
    EXPECT_EQ(values[25].load(), 1.0f); // starter, bit 5
    EXPECT_EQ(values[26].load(), 0.0f); // clutch, bit 4
    EXPECT_EQ(values[31].load(), 1.0f); // neutral, bit 1 of byte 53
    EXPECT_EQ(values[8].load(), kNotDelivered);
    EXPECT_EQ(values[34].load(), kNotDelivered);

    // A short frame: rows past its end are not delivered.
    const Bytes shortFrame = kv::kline::test::responseFrame(20, 0x12, {{17, 0x01}, {18, 0x00}});
    DecodeAnswer(shortFrame.data(), static_cast<int>(shortFrame.size()), channelTable(0), values);
    EXPECT_NEAR(values[1].load(), 256 * 0.39215088f, 0.001f);
    EXPECT_EQ(values[2].load(), kNotDelivered); // position 21
    EXPECT_EQ(values[16].load(), kNotDelivered);
}

TEST(KLineAnswerTest, ChannelTables)
{
    EXPECT_EQ(channelTable(0).size(), 35u);
    EXPECT_EQ(channelTable(1).size(), 17u);
    EXPECT_EQ(channelTable(2).data(), channelTable(1).data());
    EXPECT_TRUE(channelTable(3).empty());
    EXPECT_STREQ(channelTable(0)[2].unit, "\272C");
    EXPECT_STREQ(channelTable(1)[16].name, "Driving Table");
    EXPECT_EQ(channelTable(1)[1].position, 9);
    EXPECT_EQ(channelTable(1)[1].factor, channelTable(0)[1].factor);
    EXPECT_EQ(channelTable(0)[19].factor, 3200.0f / 255.0f);
}

} // namespace
