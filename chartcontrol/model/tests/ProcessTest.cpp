#include "chartcontrol/model/ChartModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace kv::chart;

namespace
{

// A live ring with a roller and one analog channel.
class ProcessFixture : public ::testing::Test
{
protected:
    ProcessFixture()
    {
        m.setGch(0, chkey, CH_ROLLER);
        m.setGch(1, chkey, 74);
        m.setTestsel(TEST_GRD);
        m.Process(-1, 1);
    }

    // Writes ring rows pos..pos+n-1 (wrapping) the way the host does.
    void feedRing(int from, int n, float roller, float analog)
    {
        m.setTestsel(TEST_GRD);
        for (int pos = from; pos < from + n; ++pos) {
            const int r = pos % 50;
            m.setDataMatrix(r, 0, roller);
            m.setDataMatrix(r, 1, analog + static_cast<float>(r));
            m.setInfo(0, chpos, r);
            m.Process(r, 1);
        }
    }

    void startTest()
    {
        m.AddTest(1000);
        m.AddCh(CH_ROLLER, 0);
        m.AddCh(74, 0);
        m.AddCh(CH_POWER, 0);
        m.AddCh(CH_TORQUE, 0);
        m.Process(-1, 0);
    }

    ChartModel m;
};

TEST(RingWrapTest, WrapsOnceAndReturnsTheQuotient)
{
    const struct {
        std::int32_t in;
        std::int32_t out;
        std::int32_t quotient;
    } cases[] = {{57, 7, 1}, {-1, 49, 0}, {0, 0, 0}, {49, 49, 0}, {100, 0, 2}};
    for (const auto &c : cases) {
        std::int32_t v = c.in;
        EXPECT_EQ(RingWrap(v, 50), c.quotient) << c.in;
        EXPECT_EQ(v, c.out) << c.in;
    }
}

TEST_F(ProcessFixture, RingRestartClearsEveryLiveChannel)
{
    feedRing(0, 30, 1000.0f, 1.0f);
    m.Process(-1, 1);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(m.gch(static_cast<std::int16_t>(ch), chpos).toInt(), 0);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(m.liveTest().channelAt(ch)->RawAt(i), 0.0f);
    }
    EXPECT_EQ(m.liveTest().state.highest, -1);
}

TEST_F(ProcessFixture, RingPositionIsTheTruncatingRemainder)
{
    feedRing(0, 30, 1000.0f, 1.0f);
    m.Process(-50, 1); // position 0, no restart
    EXPECT_EQ(m.liveTest().channelAt(1)->RawAt(5), 6.0f);
    EXPECT_EQ(m.gch(1, chpos).toInt(), 0);
    m.Process(123, 1);
    EXPECT_EQ(m.gch(1, chpos).toInt(), 23);
}

TEST_F(ProcessFixture, TriggerCopiesTheRingOldestFirst)
{
    const struct {
        int rows;    // rows fed since the restart
        float first; // analog value expected at sample 0
    } cases[] = {{50, 1.0f}, {60, 11.0f}};
    for (const auto &c : cases) {
        m.setTestsel(TEST_GRD);
        m.Process(-1, 1);
        feedRing(0, c.rows, 1000.0f, 1.0f);
        startTest();
        ChannelRecord *analog = m.currentTest()->channelByKey(74);
        for (int j = 0; j < 50; ++j) {
            const int ring = (c.rows + j) % 50;
            EXPECT_FLOAT_EQ(analog->RawAt(j), 1.0f + static_cast<float>(ring)) << j;
        }
        EXPECT_FLOAT_EQ(analog->RawAt(0), c.first);
        EXPECT_EQ(analog->pos(), 50);
        EXPECT_EQ(m.Test(TD_PreCount).toInt(), 50);
    }
}

// A test always holds 50 rows before its start: rows the ring did not fill
// since it was cleared or a recording took its rows repeat, in every
// channel, the oldest row it filled; with none, the run's first row.
TEST_F(ProcessFixture, ThePreTriggerRepeatsTheOldestRowTheRingFilled)
{
    for (const int rows : {0, 1, 36, 49}) {
        SCOPED_TRACE(rows);
        m.setTestsel(TEST_GRD);
        feedRing(0, 20, 1000.0f, 1.0f);
        m.Process(-1, 1);
        feedRing(20, rows, 1470.0f, 1.0f);
        startTest();
        EXPECT_EQ(m.Test(TD_PreCount).toInt(), 50);
        const ChannelRecord *roller = m.currentTest()->channelByKey(CH_ROLLER);
        const ChannelRecord *analog = m.currentTest()->channelByKey(74);
        EXPECT_EQ(analog->pos(), 50);
        if (rows == 0) {
            // The run's first row, once it came.
            m.setDataMatrix(50, 0, 1234.0f);
            m.setDataMatrix(50, m.FindCh(74), 7.0f);
            m.Process(50, 0);
        }
        const int missing = 50 - rows;
        for (int j = 0; j < 50; ++j) {
            const int slot = 20 + std::max(j - missing, 0);
            EXPECT_FLOAT_EQ(roller->RawAt(j), rows == 0 ? 1234.0f : 1470.0f) << "row " << j;
            EXPECT_FLOAT_EQ(analog->RawAt(j), rows == 0 ? 7.0f : 1.0f + float(slot % 50))
                << "row " << j;
        }
    }
    // The next test, with the ring never cleared: the rows since the last start.
    feedRing(69, 10, 1200.0f, 1.0f);
    startTest();
    EXPECT_EQ(m.Test(TD_PreCount).toInt(), 50);
    const ChannelRecord *analog = m.currentTest()->channelByKey(74);
    for (int j = 0; j < 50; ++j) {
        EXPECT_FLOAT_EQ(m.currentTest()->channelByKey(CH_ROLLER)->RawAt(j), 1200.0f) << j;
        EXPECT_FLOAT_EQ(analog->RawAt(j), 1.0f + float(19 + std::max(j - 40, 0))) << j;
    }
}

// As the controller sends a record: the other channels' frames first, its
// roller frame last, which makes the row. With counting inputs (the analog
// input counts the records, the roller 2000 + the record), a start before
// the ring is full repeats each channel's own oldest value, and the analog
// frame sent before the press, ahead of the row its roller frame would have
// made, is the analog channel's last pre-trigger row.
TEST_F(ProcessFixture, APartlyFilledRingEndsEveryChannelAtItsLastValue)
{
    for (const int rows : {1, 24, 49}) {
        SCOPED_TRACE(rows);
        m.setTestsel(TEST_GRD);
        m.Process(-1, 1);
        constexpr int first = 7;
        for (int rec = first; rec < first + rows; ++rec) {
            m.setDataMatrix(rec % 50, 1, 100.0f + float(rec));
            m.setDataMatrix(rec % 50, 0, 2000.0f + float(rec));
            m.setInfo(0, chpos, rec % 50);
            m.Process(rec % 50, 1);
        }
        m.setDataMatrix((first + rows) % 50, 1, 100.0f + float(first + rows));
        startTest();
        const ChannelRecord *roller = m.currentTest()->channelByKey(CH_ROLLER);
        const ChannelRecord *analog = m.currentTest()->channelByKey(74);
        for (int j = 0; j < 50; ++j) {
            EXPECT_FLOAT_EQ(roller->RawAt(j), 2000.0f + float(first + std::max(j - (50 - rows), 0)))
                << "row " << j;
            EXPECT_FLOAT_EQ(analog->RawAt(j), 100.0f + float(first + std::max(j - (49 - rows), 0)))
                << "row " << j;
        }
    }
}

// Where the rows come from the roller's periods, the frames of the last
// records stand up to two slots past the newest row. Counting inputs: each
// channel's pre-trigger holds its own last 50 values, the last one sent
// before the press at row 49, whether or not the ring wraps there.
TEST_F(ProcessFixture, EveryChannelsPreTriggerEndsAtItsLastValueBeforeThePress)
{
    for (const int newest : {49, 9, 30}) {
        for (const int ahead : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "newest " << newest << ", " << ahead << " ahead");
            m.setTestsel(TEST_GRD);
            m.Process(-1, 1);
            const int last = 50 + newest;
            for (int rec = 0; rec <= last; ++rec) {
                m.setDataMatrix((rec + ahead) % 50, 1, float(rec));
                m.setDataMatrix(rec % 50, 0, 1000.0f + float(rec));
                m.setInfo(0, chpos, rec % 50);
                m.Process(rec % 50, 1);
            }
            // The analog frames of the records whose rows had not come.
            for (int rec = last + 1; rec <= last + ahead; ++rec)
                m.setDataMatrix((rec + ahead) % 50, 1, float(rec));
            startTest();
            const ChannelRecord *roller = m.currentTest()->channelByKey(CH_ROLLER);
            const ChannelRecord *analog = m.currentTest()->channelByKey(74);
            for (int j = 0; j < 50; ++j) {
                EXPECT_FLOAT_EQ(roller->RawAt(j), 1000.0f + float(last - 49 + j)) << "row " << j;
                EXPECT_FLOAT_EQ(analog->RawAt(j), float(last + ahead - 49 + j)) << "row " << j;
            }
        }
    }
}

// A channel of 10 Hz sends one value every fifth record: a start read
// together with its arming (the ring filled no row, or rows without that
// channel's value) repeats its first value after the start, never zeros.
TEST_F(ProcessFixture, ALowRateChannelsPreTriggerRepeatsItsFirstValue)
{
    m.setGch(2, chkey, 75);
    for (const int rows : {0, 3}) {
        SCOPED_TRACE(rows);
        m.setTestsel(TEST_GRD);
        m.Process(-1, 1);
        feedRing(0, rows, 1000.0f, 1.0f);
        m.AddTest(1000);
        m.AddCh(CH_ROLLER, 0);
        m.AddCh(74, 0);
        const std::int16_t low = m.AddCh(75, 200);
        m.setInfo(low, chfreq, 10);
        m.Process(-1, 0);
        for (int row = 50; row < 56; ++row) {
            m.setDataMatrix(row, 1, 2.0f);
            if (row == 53)
                m.setDataMatrix(10, low, 1.56f);
            m.setDataMatrix(row, 0, 1100.0f);
            m.Process(row, 0);
        }
        const ChannelRecord *ch = m.currentTest()->channelAt(low);
        for (int k = 0; k <= 10; ++k)
            EXPECT_FLOAT_EQ(ch->RawAt(k), 1.56f) << "sample " << k;
    }
}

// A channel the ring holds no value of at the start (switched on later, or
// slower than the rows) has no value until its first sample: the second
// before the start repeats that sample when it comes within the run's first
// second, and has none when it comes later. Never a zero.
TEST_F(ProcessFixture, AChannelHasNoValueBeforeItsFirstSample)
{
    m.setGch(2, chkey, 75);
    const struct {
        int rate;      // the channel's samples per second
        int firstRow;  // the row whose frames bring its first sample
        bool repeated; // the second before the start repeats it
    } cases[] = {{50, 70, true}, {50, 200, false}, {10, 70, true}, {10, 130, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz from row " << c.firstRow);
        m.setTestsel(TEST_GRD);
        m.Process(-1, 1);
        feedRing(0, 50, 1000.0f, 1.0f);
        m.AddTest(300);
        m.AddCh(CH_ROLLER, 0);
        m.AddCh(74, 0);
        const std::int16_t late = m.AddCh(75, 300 * c.rate / 50);
        m.setInfo(late, chfreq, c.rate);
        m.Process(-1, 0);
        const int rowsPerSample = 50 / c.rate;
        for (int row = 50; row < 300; ++row) {
            m.setDataMatrix(row, 1, 2.0f);
            if (row >= c.firstRow && row % rowsPerSample == 0)
                m.setDataMatrix(row / rowsPerSample, late, float(row));
            m.setDataMatrix(row, 0, 1100.0f);
            m.Process(row, 0);
        }
        const ChannelRecord *ch = m.currentTest()->channelAt(late);
        const int first = c.firstRow / rowsPerSample;
        for (int k = 0; k < ch->count(); ++k) {
            const float v = ch->RawAt(k);
            if (k >= first)
                ASSERT_FLOAT_EQ(v, float(k * rowsPerSample)) << "sample " << k;
            else if (k < c.rate && c.repeated)
                ASSERT_FLOAT_EQ(v, float(c.firstRow)) << "sample " << k;
            else
                ASSERT_TRUE(std::isnan(v)) << "sample " << k << ": " << v;
        }
    }
}

TEST_F(ProcessFixture, TriggerOfASmoothedChannelIsNotRotated)
{
    m.setGch(1, chfilter, 6);
    feedRing(0, 50, 1000.0f, 1.0f);
    EXPECT_EQ(m.gch(1, chpos).toInt(), 46); // delayed output
    startTest();
    const ChannelRecord *analog = m.currentTest()->channelByKey(74);
    for (int j = 0; j < 50; ++j)
        EXPECT_FLOAT_EQ(analog->RawAt(j), 1.0f + static_cast<float>(j)) << j;
}

TEST_F(ProcessFixture, TriggerAfterAnExtremeRingPositionStaysInTheRing)
{
    feedRing(0, 50, 1000.0f, 1.0f);
    m.setGch(1, chpos, INT32_MAX); // 47 within the ring
    startTest();
    const ChannelRecord *analog = m.currentTest()->channelByKey(74);
    for (int j = 0; j < 50; ++j)
        EXPECT_FLOAT_EQ(analog->RawAt(j), 1.0f + static_cast<float>((48 + j) % 50)) << j;
}

TEST_F(ProcessFixture, ChannelsMissingFromTheLiveTestKeepTheirSamples)
{
    feedRing(0, 50, 1000.0f, 1.0f);
    m.AddTest(1000);
    m.AddCh(CH_ROLLER, 0);
    m.AddCh(90, 0);
    m.setDataMatrix(3, 1, 42.0f);
    m.Process(-1, 0);
    EXPECT_FLOAT_EQ(m.DataMatrix(3, 1), 42.0f);
    EXPECT_EQ(m.Info(1, chpos).toInt(), 3);
}

TEST_F(ProcessFixture, RecordingContinuesFromTheLiveState)
{
    m.setFilterA(4);
    feedRing(0, 120, 1000.0f, 1.0f);
    startTest();
    ChartTest &rec = *m.currentTest();
    const ProcessState &live = m.liveTest().state;
    EXPECT_DOUBLE_EQ(rec.state.w, live.w);
    EXPECT_DOUBLE_EQ(rec.state.lastW, live.lastW);
    EXPECT_DOUBLE_EQ(rec.state.accTime, live.accTime);
    EXPECT_EQ(rec.state.highest, -1);

    // Another test recalculated in between leaves the recording alone.
    m.AddTest(200);
    m.AddCh(CH_ROLLER, 0);
    for (int i = 0; i < 200; ++i)
        m.setDataMatrix(i, 0, 3.0f * static_cast<float>(i));
    m.HPcalculate();

    m.setTestsel(1);
    m.setDataMatrix(50, 0, 1000.0f);
    m.setInfo(0, chpos, 50);
    m.Process(50, 0);
    // The speed stages start from the running speed, not from 0.
    EXPECT_FLOAT_EQ(rec.state.speed, 1000.0f);
    EXPECT_FLOAT_EQ(m.DataMatrix(50, m.FindCh(CH_POWER)), 0.0f);
    EXPECT_FLOAT_EQ(m.DataMatrix(50, m.FindCh(CH_TORQUE)), 0.0f);
}

// The live ratio is the last second's: a roller at or below 100 rpm
// measures none, and the ratio measured before does not stand in for it.
TEST(LiveRatioTest, ARollerAtOrBelowTheFloorMeasuresNoRatio)
{
    ChartModel m;
    m.setGch(0, chkey, CH_ROLLER);
    m.setGch(1, chkey, CH_ENGINE);
    m.setTestsel(TEST_GRD);
    m.setTest(TD_PreCount, 50);
    m.Process(-1, 1);
    int at = 0;
    const auto feed = [&](float roller, float engine) {
        for (const int end = at + 100; at < end; ++at) {
            const int r = at % 50;
            m.setDataMatrix(r, 0, roller);
            m.setDataMatrix(r, 1, engine);
            m.setInfo(0, chpos, r);
            m.Process(r, 1);
        }
    };
    const struct {
        float roller, engine, histo;
    } cases[] = {{1000, 3000, 3}, {100, 576, 0}, {1000, 3000, 3}, {0, 0, 0}, {60, 345, 0}};
    for (const auto &c : cases) {
        feed(c.roller, c.engine);
        EXPECT_FLOAT_EQ(m.Histo(), c.histo) << c.roller << " rpm";
    }
}

} // namespace
