/*
 * Google Tests of ChartModel's list of tests and the channels of each one. Loaded tests sit in a
 * list with the newest at index 0. Negative selections name the live (TEST_GRD) and simulation
 * tests, and serials find a test wherever it moves. Channels stay sorted by key, and live channels
 * grow on write. The cases also cover header items, per-rate counts, colour and setting copies
 * between live and loaded channels, calibration points and filter clamping. Most cases check the
 * running figures (maximum, its row, smallest non-zero reading) against a plain scan after edits,
 * cuts and random writes.
 */
#include "chartcontrol/model/ChartModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

using namespace kv::chart;

namespace
{

TEST(TestList, NewModelFallsBackToTheLiveTest)
{
    ChartModel m;
    EXPECT_EQ(m.testcount(), 0);
    EXPECT_EQ(m.testsel(), 0);
    EXPECT_EQ(m.count(), 0);
    EXPECT_EQ(m.testsel(), TEST_GRD);
    // With no loaded tests the live test is the current test.
    EXPECT_EQ(m.currentTest(), &m.liveTest());
}

TEST(TestList, NewestTestIsIndexZeroAndSelectionIsClamped)
{
    ChartModel m;
    m.AddTest(5000);
    m.AddTest(100);
    EXPECT_EQ(m.testcount(), 2);
    EXPECT_EQ(m.testsel(), 0);
    EXPECT_EQ(m.loadedTest(0)->header.count0, 100);
    EXPECT_EQ(m.loadedTest(1)->header.count0, 5000);

    const struct {
        std::int16_t written;
        std::int16_t resolved;
    } cases[] = {{7, 1}, {-9, TEST_SIMULATION}, {-2, TEST_SIMULATION}, {-1, TEST_GRD}, {0, 0}};
    for (const auto &c : cases) {
        m.setTestsel(c.written);
        EXPECT_EQ(m.testsel(), c.resolved) << c.written;
    }
    m.setTestsel(-9);
    EXPECT_EQ(m.currentTest(), &m.simulationTest());

    // setTestcount does not change the count, which the list decides.
    m.setTestcount(40); // the count follows the list
    EXPECT_EQ(m.testcount(), 2);
    m.setTestsel(30);
    EXPECT_EQ(m.testsel(), 1);
}

TEST(TestList, RemovingTheLastTestLeavesNoCurrentTest)
{
    ChartModel m;
    m.AddTest(100);
    m.RemoveTest(0);
    EXPECT_EQ(m.testcount(), 0);
    EXPECT_EQ(m.currentTest(), nullptr);
    // Without a current test, AddCh refuses with -1, and Process and LossesRpmArray give zero.
    EXPECT_EQ(m.AddCh(48, 10), -1);
    m.Process(3, 0);
    EXPECT_EQ(m.LossesRpmArray(0), 0.0f);
    EXPECT_EQ(m.count(), 0);
    EXPECT_EQ(m.currentTest(), &m.liveTest());
}

TEST(TestList, ATestIsFoundBySerialWhereverItMoves)
{
    ChartModel m;
    m.AddTest(100);
    const std::uint64_t first = m.loadedTest(0)->serial;
    m.AddTest(100);
    const std::uint64_t second = m.loadedTest(0)->serial;
    EXPECT_NE(first, second);
    // Adding a test shifts the first one to index 1; indexOfSerial follows it there and gives -1
    // once it is removed.
    EXPECT_EQ(m.indexOfSerial(first), 1);
    m.RemoveTest(1);
    EXPECT_EQ(m.indexOfSerial(first), -1);
    EXPECT_EQ(m.indexOfSerial(second), 0);
    m.AddTest(100);
    EXPECT_NE(m.loadedTest(0)->serial, first) << "never given again";
    EXPECT_EQ(m.indexOfSerial(second), 1);
}

TEST(TestList, ChannelsStayInKeyOrder)
{
    ChartModel m;
    m.AddTest(100);
    // AddCh returns the index the channel is inserted at: 73 goes in at 0, then 48 sorts before it
    // and 73 moves to 1.
    EXPECT_EQ(m.AddCh(73, 0), 0);
    EXPECT_EQ(m.AddCh(48, 0), 0);
    EXPECT_EQ(m.FindCh(48), 0);
    EXPECT_EQ(m.FindCh(73), 1);
    EXPECT_EQ(m.FindCh(49), -1);
    EXPECT_EQ(m.FindCh(300), -1);
    // Key 300 and a negative sample count are refused, as is any channel on a test of zero rows.
    EXPECT_EQ(m.AddCh(300, 0), -1);
    EXPECT_EQ(m.AddCh(49, -1), -1);
    m.AddTest(0);
    EXPECT_EQ(m.AddCh(50, 0), -1);
    EXPECT_EQ(m.count(), 0);
}

TEST(TestList, KeyWriteRebuildsTheKeyIndex)
{
    ChartModel m;
    m.AddTest(10);
    m.AddCh(73, 0);
    // Rewriting chkey re-sorts the key index; with key 48 the channel becomes the roller, and with
    // no lcell channel lcell() gives null.
    m.setInfo(0, chkey, 48);
    EXPECT_EQ(m.FindCh(48), 0);
    EXPECT_EQ(m.FindCh(73), -1);
    EXPECT_EQ(m.currentTest()->roller(), m.currentTest()->channelAt(0));
    EXPECT_EQ(m.currentTest()->lcell(), nullptr);
}

TEST(TestList, LiveChannelsGrowOnDemand)
{
    ChartModel m;
    EXPECT_EQ(m.AddCh(48, 0), -1); // the live test has no sample count of its own
    // Writing live channel 3 grows the live list to four channels; the gaps get key 255.
    m.setGch(0, chkey, 48);
    m.setGch(3, chname, QStringLiteral("Oil"));
    EXPECT_EQ(m.liveTest().channelCount(), 4);
    EXPECT_EQ(m.gch(3, chname).toString(), QStringLiteral("Oil"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(m.gch(static_cast<std::int16_t>(i), chkey).toInt(), 255);
    // A negative index on write lands on channel 0, while reads outside 0..3 give an invalid
    // value.
    m.setGch(-4, chname, QStringLiteral("Roller"));
    EXPECT_EQ(m.gch(0, chname).toString(), QStringLiteral("Roller"));
    EXPECT_FALSE(m.gch(9, chname).isValid());
    EXPECT_FALSE(m.gch(-1, chname).isValid());
}

TEST(TestList, RingPositionWrapsOnTheLiveTestOnly)
{
    ChartModel m;
    m.setTestsel(TEST_GRD);
    m.setGch(0, chkey, 48);
    // On the live test chpos wraps into 0..49: 57 reads 7 and -1 reads 49; a loaded test keeps 57.
    m.setInfo(0, chpos, 57);
    EXPECT_EQ(m.Info(0, chpos).toInt(), 7);
    m.setInfo(0, chpos, -1);
    EXPECT_EQ(m.Info(0, chpos).toInt(), 49);
    m.AddTest(100);
    m.AddCh(48, 0);
    m.setInfo(0, chpos, 57);
    EXPECT_EQ(m.Info(0, chpos).toInt(), 57);
    EXPECT_FALSE(m.Info(1, chpos).isValid());
}

TEST(TestList, DataMatrixTracksExtremesOnLoadedTestsOnly)
{
    ChartModel m;
    m.setGch(0, chkey, 74);
    m.AddTest(10);
    m.AddCh(74, 0);
    for (const std::int16_t sel : {std::int16_t{0}, TEST_GRD}) {
        m.setTestsel(sel);
        m.setInfo(0, chmin, 0.0f);
        m.setInfo(0, chmax, 0.0f);
        const float values[] = {3.0f, 0.0f, -2.0f};
        // On a loaded test each write updates the figures: 3, then the 0 is passed over, then -2.
        // On the live test they stay 0.
        const float mins[] = {3.0f, 3.0f, -2.0f}; // the smallest reading but zero
        for (int i = 0; i < 3; ++i) {
            m.setDataMatrix(i, 0, values[i]);
            EXPECT_FLOAT_EQ(m.Info(0, chmin).toFloat(), sel == 0 ? mins[i] : 0.0f);
        }
        EXPECT_FLOAT_EQ(m.Info(0, chmax).toFloat(), sel == 0 ? 3.0f : 0.0f);
        EXPECT_EQ(m.Info(0, chpos).toInt(), 2);
        EXPECT_FLOAT_EQ(m.DataMatrix(2, 0), -2.0f);
        // Reads outside the rows or channels give 0.
        EXPECT_FLOAT_EQ(m.DataMatrix(-1, 0), 0.0f);
        EXPECT_FLOAT_EQ(m.DataMatrix(m.Info(0, chcount).toInt(), 0), 0.0f);
        EXPECT_FLOAT_EQ(m.DataMatrix(0, 5), 0.0f);
        m.setDataMatrix(-1, 0, 9.0f);
        m.setDataMatrix(500, 0, 9.0f);
    }
}

// A test's maximum (and where) and smallest reading but zero are those of
// the samples it keeps, from the pre-count to the count, whatever rows
// were written before: each step after the ones before it.
TEST(TestList, TheExtremesAreThoseOfTheKeptSamples)
{
    ChartModel m;
    m.AddTest(10);
    m.AddCh(CH_ROLLER, 0);
    m.setTest(TD_PreCount, 2);
    // Rows 0 and 1 fall in the pre-count of 2, so 20 and 0.5 never count: the kept 1, 2, 3, 9, 8,
    // 4, 7, 6 give a maximum of 9 at row 5 and a minimum of 1.
    const float written[] = {20, 0.5f, 1, 2, 3, 9, 8, 4, 7, 6};
    // After setCount(6), for example, only rows 2 to 5 (1, 2, 3, 2) are kept, so the maximum is 3
    // at row 4.
    const struct {
        const char *what;
        std::function<void()> change;
        float max;
        int at;
        float min;
    } steps[] = {
        {"as written", [] {}, 9, 5, 1},
        {"the maximum written lower", [&] { m.setDataMatrix(5, 0, 2); }, 8, 6, 1},
        {"rows dropped", [&] { m.setCount(6); }, 3, 4, 1},
        {"the minimum written higher", [&] { m.setDataMatrix(2, 0, 5); }, 5, 2, 2},
        {"a zero", [&] { m.setDataMatrix(3, 0, 0); }, 5, 2, 2},
        {"a pre-count row", [&] { m.setDataMatrix(1, 0, 50); }, 5, 2, 2},
        {"not a number", [&] { m.setDataMatrix(4, 0, std::nanf("")); }, 5, 2, 2},
    };
    for (int i = 0; i < 10; ++i)
        m.setDataMatrix(i, 0, written[i]);
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_FLOAT_EQ(m.Info(0, chmax).toFloat(), step.max);
        EXPECT_EQ(m.Info(0, chmaxAT).toInt(), step.at);
        EXPECT_FLOAT_EQ(m.Info(0, chmin).toFloat(), step.min);
    }
}

// The figures of channel 0 of the selected test equal those of a plain
// scan of its finite kept samples.
void expectFiguresOfAScan(ChartModel &m, int first, const std::string &what)
{
    // With no positive sample the maximum stays 0 at row 0, and the minimum stays 0 until a
    // non-zero finite sample appears; negative ones count.
    float max = 0, min = 0;
    int at = 0;
    for (int i = first; i < m.count(); ++i) {
        const float v = m.DataMatrix(i, 0);
        if (!std::isfinite(v))
            continue;
        // The strict comparison makes the earliest row holding the maximum its position.
        if (v > max) {
            max = v;
            at = i;
        }
        if (v != 0 && (min == 0 || v < min))
            min = v;
    }
    // Compared exactly, since each figure must be one of the stored values.
    ASSERT_EQ(m.Info(0, chmax).toFloat(), max) << what;
    ASSERT_EQ(m.Info(0, chmaxAT).toInt(), at) << what;
    ASSERT_EQ(m.Info(0, chmin).toFloat(), min) << what;
}

// Writes that are not finite numbers, or equal to an extreme, over the
// extremes themselves: the figures stay those of a scan of the finite
// kept samples.
TEST(TestList, TheExtremesFollowWritesThatAreNotNumbersOrEqualOnes)
{
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    ChartModel m;
    m.AddTest(600);
    m.AddCh(CH_ROLLER, 0);
    m.setTest(TD_PreCount, 0);
    // Rows hold 1 to 600, so row 597 holds 598.
    for (int i = 0; i < 600; ++i)
        m.setDataMatrix(i, 0, float(i + 1));
    // Once rows 599 and 598 are not finite the maximum is 598 at row 597; writing 598 at row 10
    // moves its position to row 10, the earlier of the equal values.
    const struct {
        const char *what;
        int row;
        float value;
    } writes[] = {
        {"not a number over the maximum", 599, nan},
        {"infinity over the new maximum", 598, inf},
        {"minus infinity over the minimum", 0, -inf},
        {"not a number over the new minimum", 1, nan},
        {"the maximum again, before it", 10, 598},
        {"infinity over the minimum", 2, inf},
        {"a number over an infinity", 598, 2},
    };
    for (const auto &w : writes) {
        m.setDataMatrix(w.row, 0, w.value);
        ASSERT_NO_FATAL_FAILURE(expectFiguresOfAScan(m, 0, w.what));
    }
}

// Random writes (numbers, zeros, equal values, values that are not finite
// numbers) and counts at the edges of the figures' blocks.
TEST(TestList, TheExtremesMatchAScanUnderRandomWritesAndCuts)
{
    constexpr int kSamples = 800, kPre = 50;
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    // Counts one below, at and one above 256 and 512, plus the full 800.
    const int counts[] = {257, 256, 255, 513, 512, 511, 800};
    ChartModel m;
    m.AddTest(kSamples);
    m.AddCh(CH_ROLLER, 0);
    m.setTest(TD_PreCount, kPre);
    std::uint32_t seed = 11;
    // A fixed linear congruential sequence gives the same writes on every run, so a failure can be
    // reproduced from its message.
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int i = 0; i < kSamples; ++i)
        m.setDataMatrix(i, 0, float(next(500)) + 1);
    for (int k = 0; k < 3000; ++k) {
        const int count = m.count();
        // Every fourth write hits the row of the current maximum; others may fall inside the
        // pre-count, which must not count.
        const std::int32_t row = k % 4 == 0 ? m.Info(0, chmaxAT).toInt()
                                            : std::int32_t(next(std::uint32_t(count)));
        // The current maximum and minimum are among the special values, so equal values are
        // written over and beside the extremes.
        const float special[] = {nan, inf, -inf, 0.0f, m.Info(0, chmax).toFloat(),
                                 m.Info(0, chmin).toFloat()};
        const float value =
            k % 3 == 0 ? special[next(6)] : float(next(600)) - 50;
        m.setDataMatrix(row, 0, value);
        // Every 300 writes the count moves to the next of the counts.
        if (k % 300 == 299)
            m.setCount(counts[(k / 300) % std::size(counts)]);
        if (k % 3 == 2) {
            ASSERT_NO_FATAL_FAILURE(expectFiguresOfAScan(
                m, kPre, "write " + std::to_string(k) + " at row " + std::to_string(row)));
        }
    }
}

// A long test whose rows are rewritten as a recording rewrites them (the
// row holding the maximum written lower, rows far apart, zeros, rows
// dropped): read after a few writes at a time, its figures are those of a
// scan of its kept samples.
TEST(TestList, TheExtremesOfALongTestFollowEveryRewrite)
{
    // Rows hold i%700+1, so 700 first appears past the pre-count at row 699, and then every 700
    // rows.
    constexpr int kSamples = 3000, kPre = 50;
    ChartModel m;
    m.AddTest(kSamples);
    m.AddCh(CH_ROLLER, 0);
    m.setTest(TD_PreCount, kPre);
    const auto expectScanned = [&m](const std::string &what) {
        ASSERT_NO_FATAL_FAILURE(expectFiguresOfAScan(m, kPre, what));
    };
    std::uint32_t seed = 7;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int i = 0; i < kSamples; ++i)
        m.setDataMatrix(i, 0, float(i % 700) + 1);
    expectScanned("as written");
    for (int k = 0; k < 2000; ++k) {
        // Every third write lowers or raises the row of the maximum, and every eleventh writes a
        // zero.
        const std::int32_t row = k % 3 == 0 ? m.Info(0, chmaxAT).toInt()
                                            : std::int32_t(next(kSamples));
        const float value = k % 11 == 0 ? 0.0f : float(next(1000)) - 100;
        m.setDataMatrix(row, 0, value);
        if (k % 500 == 499)
            m.setCount(kSamples - k / 10);
        if (k % 5 == 4)
            expectScanned("write " + std::to_string(k) + " at row " + std::to_string(row));
    }
}

TEST(TestList, HeaderItemsServeTheirTypesAndRefuseTheControlsOwn)
{
    ChartModel m;
    m.AddTest(10);
    for (const std::int16_t key : {48, 49, 50, 51})
        m.AddCh(key, 0);
    EXPECT_EQ(m.Test(TD_ChannelHex).toString(),
              QString(12, QLatin1Char('0')) + QStringLiteral("0F") + QString(50, QLatin1Char('0')));
    EXPECT_FLOAT_EQ(m.Test(TD_Inertia).toFloat(), 1.21f);
    EXPECT_FLOAT_EQ(m.Test(TD_Version).toFloat(), 3.8f);
    EXPECT_EQ(m.Test(TD_Teeth).toInt(), 110);
    EXPECT_EQ(m.Test(TD_Channels).toInt(), 4);
    EXPECT_EQ(m.Test(TD_Recalculable).toInt(), 1);
    // Writes to AverageHP, ChannelHex and Channels are ignored. HFfilter clamps 400 to 99, Freq0 0
    // reads 50, the name is kept, and item 26 is invalid.
    m.setTest(TD_AverageHP, 5.0f);
    m.setTest(TD_ChannelHex, QStringLiteral("FF"));
    m.setTest(TD_Channels, 9);
    m.setTest(TD_HFfilter, 400);
    m.setTest(TD_Freq0, 0);
    m.setTest(TD_Name, QStringLiteral("Run 7"));
    EXPECT_FLOAT_EQ(m.Test(TD_AverageHP).toFloat(), 0.0f);
    EXPECT_EQ(m.Test(TD_Channels).toInt(), 4);
    EXPECT_EQ(m.Test(TD_HFfilter).toInt(), 99);
    EXPECT_EQ(m.Test(TD_Freq0).toInt(), 50);
    EXPECT_EQ(m.Test(TD_Name).toString(), QStringLiteral("Run 7"));
    EXPECT_FALSE(m.Test(26).isValid());
}

TEST(TestList, CountScalesEachChannelByItsRate)
{
    ChartModel m;
    m.AddTest(1000);
    m.AddCh(48, 0);
    m.AddCh(65, 0);
    m.setInfo(1, chfreq, 10);
    m.setCount(1000);
    EXPECT_EQ(m.Info(0, chcount).toInt(), 1000);
    // Counts follow each channel's rate against 50: at rate 10, 1000 rows give 1000*10/50 = 200.
    EXPECT_EQ(m.Info(1, chcount).toInt(), 200);
    m.setCount(4000);
    EXPECT_EQ(m.Info(0, chcount).toInt(), 1000); // never above the capacity
}

TEST(TestList, DurationCrossingAndInterpolation)
{
    ChartModel m;
    m.AddTest(600);
    m.AddCh(48, 0);
    m.setTest(TD_PreCount, 50);
    m.setInfo(0, chpos, 550);
    // chpos 550 less the pre-count 50 leaves 500 rows, which the test expects to be 10 seconds.
    EXPECT_DOUBLE_EQ(m.currentTest()->Duration(), 10.0);
    EXPECT_FLOAT_EQ(ChartTest::Interpolate(100, 110, 2, 4, 105), 3.0f);
    // When both x values are equal the first y is returned.
    EXPECT_FLOAT_EQ(ChartTest::Interpolate(100, 100, 2, 4, 100), 2.0f);

    m.AddTest(30);
    m.AddCh(48, 0);
    m.AddCh(65, 0);
    for (int i = 0; i < 30; ++i) {
        m.setDataMatrix(i, 0, 10.0f * static_cast<float>(i));
        m.setDataMatrix(i, 1, 5.0f);
    }
    EXPECT_EQ(m.currentTest()->CrossingIndex(1, 55.0f, 5.0f), 5);
}

TEST(TestList, SelectingATestCopiesItsColoursToTheLiveChannels)
{
    ChartModel m;
    m.setGch(0, chkey, 48);
    m.setGch(0, chvisible, 1);
    m.AddTest(10);
    m.AddCh(48, 0);
    m.setInfo(0, chcolor, 0x00FF00);
    m.setTestsel(TEST_GRD);
    // Selecting test 0 copies its channel colour to the live channel with the same key; a later
    // live visibility write reaches the selected test's channel.
    m.setTestsel(0);
    EXPECT_EQ(m.gch(0, chcolor).toInt(), 0x00FF00);
    m.setGch(0, chvisible, 0);
    EXPECT_EQ(m.Info(0, chvisible).toInt(), 0);
}

TEST(TestList, NewTestChannelsTakeTheLiveSettingsAndAvailabilityFollows)
{
    ChartModel m;
    m.setGch(0, chkey, 49);
    m.setGch(1, chkey, 65);
    m.setGch(0, chname, QStringLiteral("Engine"));
    m.setGch(0, chfactor, 2.0f);
    m.setGch(0, chfilter, 6);
    m.setGch(0, chformula, QStringLiteral("C0"));
    m.setGch(1, chavailable, AVAIL_HW);
    m.AddTest(10);
    m.AddCh(49, 0);
    // A new channel takes the live channel's name and filter; the live factor becomes its
    // chloadfactor, while chfactor is reset to 1, the figures to 0 and the formula to empty.
    EXPECT_EQ(m.Info(0, chname).toString(), QStringLiteral("Engine"));
    EXPECT_FLOAT_EQ(m.Info(0, chloadfactor).toFloat(), 2.0f);
    EXPECT_FLOAT_EQ(m.Info(0, chfactor).toFloat(), 1.0f);
    EXPECT_EQ(m.Info(0, chfilter).toInt(), 6);
    EXPECT_FLOAT_EQ(m.Info(0, chmax).toFloat(), 0.0f);
    EXPECT_TRUE(m.Info(0, chformula).toString().isEmpty());
    // While a loaded test holds key 49 the live channel reads AVAIL_SW, and NOT_AVAIL once that
    // test is removed; AVAIL_HW on key 65 is left alone.
    EXPECT_EQ(m.gch(0, chavailable).toInt(), AVAIL_SW);
    m.RemoveTest(0);
    EXPECT_EQ(m.gch(0, chavailable).toInt(), NOT_AVAIL);
    EXPECT_EQ(m.gch(1, chavailable).toInt(), AVAIL_HW);
}

TEST(TestList, SimulationTestIsReadableSampleBySample)
{
    ChartModel m;
    m.setTestsel(TEST_SIMULATION);
    // The simulation test's row count is set directly so its channels can take four samples.
    m.currentTest()->header.count0 = 4;
    m.AddCh(48, 0);
    m.AddCh(49, 0);
    for (int i = 0; i < 4; ++i)
        m.setDataMatrix(i, 1, 1000.0f + static_cast<float>(i));
    const ChartTest &sim = m.simulationTest();
    ASSERT_EQ(sim.channelCount(), 2);
    EXPECT_EQ(sim.channelAt(1)->key(), CH_ENGINE);
    EXPECT_FLOAT_EQ(sim.channelAt(1)->RawAt(3), 1003.0f);
    EXPECT_EQ(sim.rawSeries(1), (std::vector<float>{1000, 1001, 1002, 1003}));
    EXPECT_TRUE(sim.rawSeries(7).empty());
}

TEST(TestList, ConstantsClampTheirIndex)
{
    ChartModel m;
    // Constant indexes clamp into 0..14: -1 writes C0, and 20 writes and reads C14.
    m.setConstant(-1, 4.0f);
    m.setConstant(20, 9.0f);
    EXPECT_FLOAT_EQ(m.Constant(0), 4.0f);
    EXPECT_FLOAT_EQ(m.Constant(20), 9.0f);
    EXPECT_FLOAT_EQ(m.Constant(14), 9.0f);
    EXPECT_FLOAT_EQ(m.Formula(QStringLiteral("C0*2")), 0.0f);
}

TEST(TestList, CalibrationMembersWorkOnLiveRingChannelsOnly)
{
    ChartModel m;
    m.setGch(0, chkey, 74);
    m.setTestsel(TEST_GRD);
    m.AddCh(75, 100);
    m.setVoltageArray(0, 1, 1.0f);
    m.setValueArray(0, 1, 10.0f);
    m.setGch(0, chinterpolate, 1);
    EXPECT_FLOAT_EQ(m.VoltageArray(0, 1), 1.0f);
    EXPECT_FLOAT_EQ(m.ValueArray(0, 1), 10.0f);
    // With interpolation on, 0.5 lies halfway between the points (0, 0) and (1, 10), giving 5.
    EXPECT_FLOAT_EQ(m.Evaluate(0, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(m.VoltageArray(0, 15), 0.0f);
    m.setVoltageArray(1, 1, 1.0f);
    // Channel 1 keeps no calibration point and Evaluate passes its input through unchanged, while
    // index 2 gives 0.
    EXPECT_FLOAT_EQ(m.VoltageArray(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(m.Evaluate(1, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(m.Evaluate(2, 0.5f), 0.0f);
}

TEST(TestList, FilterSettingsAreClampedToTheirStages)
{
    ChartModel m;
    m.setFilterA(500);
    m.setTestsel(TEST_GRD);
    EXPECT_EQ(m.Test(TD_HFfilter).toInt(), 99);
    m.AddTest(10);
    EXPECT_EQ(m.Test(TD_HFfilter).toInt(), 99);
    m.AddCh(CH_ROLLER, 0);
    m.setInfo(0, chfreq, 0);
    EXPECT_EQ(m.Test(TD_Freq0).toInt(), 50);
    m.setRollerFilter(300);
    m.HPcalculate();
    // The roller's filter is clamped to 100 by HPcalculate, HFfilter to 0..99, and a zero rate
    // reads back as 50.
    EXPECT_EQ(m.Info(0, chfilter).toInt(), 100);
    m.setFilterA(-3);
    m.setTestsel(TEST_GRD);
    EXPECT_EQ(m.Test(TD_HFfilter).toInt(), 0);
}

} // namespace
