/*
 * Tests ChannelRecord through a ChartTest that holds the channels. The tests cover allocation,
 * item defaults and types, and conversion and limits on writes. They also cover calibration
 * interpolation and the per-position processing of CalcChannelSample. That processing mends
 * isolated zeros in the filtered series and smooths through halving stages whose output lags the
 * raw position. It also keeps a list of non-finite filtered samples. Each test adds its channels
 * through the fixture by key and count, and in these tests key 65 with count 0 yields a
 * fifty-sample ring with a calibration table.
 */
#include "chartcontrol/model/ChartTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kv::chart;

namespace
{

class ChannelTest : public ::testing::Test
{
protected:
    // Returns the record the test holds at the index AddChannel gave, so the caller works on the
    // test's own copy.
    ChannelRecord &channel(std::int16_t key, std::int32_t count)
    {
        return *test.channelAt(test.AddChannel(key, count));
    }
    // Writes the values as raw samples from index 0 upward, one index per value.
    static void feed(ChannelRecord &ch, std::initializer_list<float> values)
    {
        int i = 0;
        for (float v : values)
            ch.SetSample(i++, v);
    }

    // Declared before test, which is given its address, so the array exists before the ChartTest
    // is built.
    std::array<float, kConstantCount> constants{};
    ChartTest test{&constants, 0, 0};
};

// A negative count does not throw. It marks the record as failed, leaves it with no samples, and
// reads from it give 0.
TEST_F(ChannelTest, RingRecordsHaveFiftySamplesAndACalibrationTable)
{
    ChannelRecord &ring = channel(65, 0);
    EXPECT_EQ(ring.count(), 50);
    EXPECT_TRUE(ring.hasCalibration());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ring.RawAt(i), 0.0f);
    for (int p = 0; p < kCalibrationPoints; ++p)
        EXPECT_EQ(ring.calibrationVoltage(p) + ring.calibrationValue(p), 0.0f);

    ChannelRecord &recording = channel(48, 2000);
    EXPECT_EQ(recording.count(), 2000);
    EXPECT_FALSE(recording.hasCalibration());

    ChannelRecord bad(48, -5, test.header, &constants);
    EXPECT_TRUE(bad.allocationFailed());
    EXPECT_EQ(bad.count(), 0);
    EXPECT_EQ(bad.RawAt(0), 0.0f);
}

// Each item reads back its default with the type the control expects. Shorts come back as short,
// colour and count as int, and ranges and factors as float. Items that are not served, such as
// chinternal, 38 and -1, read as invalid.
TEST_F(ChannelTest, ItemsStartWithTheirDefaultsAndTypes)
{
    const ChannelRecord &ch = channel(65, 0);
    const struct {
        int item;
        QVariant expected;
    } cases[] = {
        {chvisible, QVariant::fromValue<short>(1)},
        {chcolor, 0xFF0000},
        {chkey, QVariant::fromValue<short>(65)},
        {chname, QStringLiteral("CH")},
        {chunit, QStringLiteral("u")},
        {chmin, 0.0f},
        {chmax, 10.0f},
        {chmaxv, 5.0f},
        {chminzv, 0.1f},
        {chfactor, 1.0f},
        {chloadfactor, 1.0f},
        {chfilter, QVariant::fromValue<short>(0)},
        {chdecs, QVariant::fromValue<short>(1)},
        {chfreq, QVariant::fromValue<short>(50)},
        {chvoltage, 2.5f},
        {chlinethickness, QVariant::fromValue<short>(1)},
        {chpreset, QVariant::fromValue<short>(1)},
        {chcount, 50},
        {chpos, 0},
        {chenabled, QVariant::fromValue<short>(1)},
        {chinternal, QVariant()},
        {38, QVariant()},
        {-1, QVariant()},
    };
    // Comparing typeId first catches a value stored as the wrong type even when the numbers agree.
    // Streaming c.item names the failing row.
    for (const auto &c : cases) {
        const QVariant v = ch.GetItem(c.item);
        EXPECT_EQ(v.typeId(), c.expected.typeId()) << c.item;
        EXPECT_EQ(v, c.expected) << c.item;
    }
    // chpreset defaults differ by channel: 1 for the ring of key 65, 0 for key 48.
    EXPECT_EQ(channel(48, 0).GetItem(chpreset).toInt(), 0);
}

// The cases run in order on one channel, so each write starts from the state the previous one
// left. For example, "garbage" fails to convert and chmax keeps the 12.5 written just before.
// Colour keeps only the low 24 bits, so (1 << 24) + 5 reads back as 5. NaN and infinity leave
// chfilter and chcount at their previous 0.
TEST_F(ChannelTest, WritesAreConvertedMaskedAndClamped)
{
    ChannelRecord &ch = channel(65, 0);
    const struct {
        int item;
        QVariant written;
        QVariant readBack;
    } cases[] = {
        {chcolor, (1 << 24) + 5, 5},
        {chmaxAT, 120, 120},
        {chfilter, 500, 100}, // stages of the buffer
        {chfilter, -3, 0},
        {chdecs, -2, 0},
        {chcount, 99999, 50}, // never above the capacity
        {chcount, -4, 0},
        {chkey, 300, 65}, // not a channel code: ignored
        {chname, QStringLiteral("Roller"), QStringLiteral("Roller")},
        {chmax, QStringLiteral("12.5"), 12.5f},
        {chmax, QStringLiteral("garbage"), 12.5f},
        {chlinethickness, 70000, 1}, // does not fit 16 bits: ignored
        {chfilter, std::nan(""), 0}, // never converted into an integer
        {chcount, std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto &c : cases) {
        ch.SetItem(c.item, c.written);
        // Comparing as text lets one readBack column hold ints, floats and strings alike.
        EXPECT_EQ(ch.GetItem(c.item).toString(), c.readBack.toString()) << c.item;
    }
    EXPECT_FLOAT_EQ(ch.max(), 12.5f);
    // Writes to items that are not writable must not create a value that can be read back.
    ch.SetItem(chinternal, 5);
    ch.SetItem(38, 5);
    EXPECT_FALSE(ch.GetItem(chinternal).isValid());
}

// With interpolation on, 1.5 V lies between the points (1, 10) and (2, 20) and gives 15. Below the
// first point, -1 V gives that point's value, 0. Above the last point the last value is used, so 6
// V on the full rising table gives 1000.
TEST_F(ChannelTest, EvaluateInterpolatesTheCalibrationTable)
{
    ChannelRecord &ch = channel(74, 0);
    EXPECT_FLOAT_EQ(ch.Evaluate(1.7f), 1.7f); // chinterpolate 0
    ch.SetItem(chinterpolate, 1);
    for (int p = 0; p < 3; ++p) {
        ch.setCalibrationVoltage(p, static_cast<float>(p));
        ch.setCalibrationValue(p, 10.0f * static_cast<float>(p));
    }
    EXPECT_FLOAT_EQ(ch.Evaluate(1.5f), 15.0f);
    EXPECT_FLOAT_EQ(ch.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(ch.Evaluate(2.5f), 0.0f); // point 14 is 0
    for (int p = 0; p < kCalibrationPoints; ++p) {
        ch.setCalibrationVoltage(p, 5.0f * static_cast<float>(p + 1) / kCalibrationPoints);
        ch.setCalibrationValue(p, 1000.0f * static_cast<float>(p + 1) / kCalibrationPoints);
    }
    EXPECT_FLOAT_EQ(ch.Evaluate(6.0f), 1000.0f);
}

// A zero between two 5s at index 2 is mended to 5 in the filtered series only. A zero at index 1
// stays, and so does one at the last index.
TEST_F(ChannelTest, IsolatedZeroIsRepairedInTheFilteredSeriesOnly)
{
    ChannelRecord &ch = channel(74, 4);
    feed(ch, {5, 5, 0, 5});
    for (int pos = 0; pos < 4; ++pos)
        ch.CalcChannelSample(pos);
    EXPECT_FLOAT_EQ(ch.FilteredAt(2), 5.0f);
    EXPECT_FLOAT_EQ(ch.RawAt(2), 0.0f);

    ChannelRecord &lead = channel(75, 4);
    feed(lead, {5, 0, 5, 5});
    for (int pos = 0; pos < 4; ++pos)
        lead.CalcChannelSample(pos);
    EXPECT_FLOAT_EQ(lead.FilteredAt(1), 0.0f);

    ChannelRecord &tail = channel(76, 3);
    feed(tail, {5, 5, 0});
    for (int pos = 0; pos < 3; ++pos)
        tail.CalcChannelSample(pos);
    EXPECT_FLOAT_EQ(tail.FilteredAt(2), 0.0f); // no neighbour past the end
}

// With chfilter 4, processing raw position 10 leaves the filtered output at 8. Tracing the
// reference cascade for value 2 gives stages of 1.5, 1.25 and 1.125 from their primed 1s.
TEST_F(ChannelTest, SmoothingDelaysByHalfItsStages)
{
    ChannelRecord &ch = channel(74, 100);
    ch.SetItem(chfilter, 4);
    for (int i = 0; i < 100; ++i)
        ch.SetSample(i, static_cast<float>(i + 1));
    for (int pos = 0; pos <= 10; ++pos)
        ch.CalcChannelSample(pos);
    EXPECT_EQ(ch.pos(), 8);
    EXPECT_EQ(ch.lastRawPos(), 10);
    // Cascade of three halving stages over 1..11, every stage primed with 1.
    float st[4] = {1, 1, 1, 1};
    for (int pos = 1; pos <= 10; ++pos) {
        st[0] = static_cast<float>(pos + 1);
        for (int k = 1; k < 4; ++k)
            st[k] = (st[k - 1] + st[k]) * 0.5f;
    }
    EXPECT_FLOAT_EQ(ch.FilteredAt(8), st[3]);
}

// After restart, the first processed position primes every stage with its own sample, so a
// constant 7 leaves as exactly 7 two positions back.
TEST_F(ChannelTest, StagesArePrimedOnTheFirstSampleAfterARestart)
{
    ChannelRecord &ch = channel(74, 100);
    ch.SetItem(chfilter, 4);
    for (int i = 0; i < 100; ++i)
        ch.SetSample(i, 7.0f);
    ch.restart();
    ch.CalcChannelSample(50);
    EXPECT_FLOAT_EQ(ch.FilteredAt(48), 7.0f);
}

// With chfilter 12 the lag is six positions, so sample 19 lands at 13. At the end one more value
// is flushed into 14, and 15 stays unwritten at 0.
TEST_F(ChannelTest, TailFlushFillsTheDelayedEnd)
{
    ChannelRecord &ch = channel(74, 20);
    ch.SetItem(chfilter, 12);
    for (int i = 0; i < 20; ++i)
        ch.SetSample(i, 3.0f);
    for (int pos = 0; pos < 20; ++pos)
        ch.CalcChannelSample(pos);
    // Output of sample 19 lands at 13; one flushed value moves it to 14.
    EXPECT_EQ(ch.pos(), 14);
    EXPECT_FLOAT_EQ(ch.FilteredAt(13), 3.0f);
    EXPECT_FLOAT_EQ(ch.FilteredAt(14), 3.0f);
    EXPECT_FLOAT_EQ(ch.FilteredAt(15), 0.0f);
}

// The formula gives 7, which chmaxv 5 caps at 5, while chmaxv 0 leaves it unlimited. min() follows
// the capped value. The channel is removed each round so the next AddChannel of key 116 starts
// fresh.
TEST_F(ChannelTest, CalculatedChannelIsLimitedByItsMaximum)
{
    const struct {
        float maxv;
        float expected;
    } cases[] = {{5.0f, 5.0f}, {0.0f, 7.0f}};
    for (const auto &c : cases) {
        ChannelRecord &ch = channel(116, 10);
        ch.SetItem(chcalculated, 1);
        ch.SetItem(chformula, QStringLiteral("7"));
        ch.SetItem(chmaxv, c.maxv);
        ch.restart();
        ch.CalcChannelSample(1);
        EXPECT_FLOAT_EQ(ch.RawAt(1), c.expected);
        EXPECT_FLOAT_EQ(ch.min(), c.expected);
        test.RemoveChannel(test.FindChannel(116));
    }
}

} // namespace

// The list stays in rising index order whatever the write order, holds each index once, and drops
// an index once it turns finite. Raw writes, CalcChannelSample and clearSamples all update it.
TEST_F(ChannelTest, NonFiniteFilteredSamplesAreListedInOrderThroughEveryWrite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ChannelRecord &ch = channel(49, 10);
    ch.SetSample(7, nan);
    ch.SetSample(2, -inf);
    ch.SetSample(5, nan);
    ch.SetSample(5, nan); // listed once
    EXPECT_EQ(ch.nonFiniteFiltered(), (std::vector<std::int32_t>{2, 5, 7}));
    ch.SetSample(5, 1.0f);
    EXPECT_EQ(ch.nonFiniteFiltered(), (std::vector<std::int32_t>{2, 7}));
    // Processing writes the filtered series too: a zero beside a NaN is
    // mended into a NaN.
    ch.SetSample(3, nan);
    ch.SetSample(4, 0.0f);
    ch.SetSample(5, 1.0f);
    ch.CalcChannelSample(4);
    ch.SetSample(2, 4.0f);
    EXPECT_EQ(ch.nonFiniteFiltered(), (std::vector<std::int32_t>{3, 4, 7}));
    ch.clearSamples();
    EXPECT_TRUE(ch.nonFiniteFiltered().empty());
}
