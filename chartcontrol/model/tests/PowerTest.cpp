/*
 * Checks ChartModel's power and torque calculation by loading tests whose roller channel is filled
 * from a function of the sample index, running HPcalculate (and at times Process), and reading
 * back raw samples, maxima and positions of the power and torque channels. The fixture adds a
 * fresh test on each makeTest call, so one model can hold several loaded tests that later checks
 * compare. The cases cover the choice between the two algorithms by version and compatibility, the
 * smoothing stages and second low pass with the output delay they cause, cut tests, non-number
 * samples, the engine-to-roller histogram, static and coast-down losses, calculated channels and
 * the kept power average.
 */
#include "chartcontrol/model/ChartModel.h"
#include "chartcontrol/model/PowerAverage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

using namespace kv::chart;

namespace
{

// Used for the older algorithm's expected angular speed, and in every case's expected speed step
// per sample, which the newer one then scales by 1.0201f.
constexpr double kAngular = 0.10576695461540453; // 1.01 * 2 pi / 60

// A loaded test with roller, power and torque channels, filled by a function
// of the sample index.
class PowerFixture : public ::testing::Test
{
protected:
    // Each call adds another test, which becomes the current one. The roller is the first channel
    // added, so column 0 of setDataMatrix fills it, and power and torque become columns 1 and 2.
    // Power and torque are left empty for HPcalculate to fill.
    void makeTest(int n, const std::function<float(int)> &roller)
    {
        m.AddTest(n);
        m.AddCh(CH_ROLLER, 0);
        m.AddCh(CH_POWER, 0);
        m.AddCh(CH_TORQUE, 0);
        for (int i = 0; i < n; ++i)
            m.setDataMatrix(i, 0, roller(i));
    }
    // Dereferences currentTest unchecked, so it is only valid once a test has been added.
    ChartTest &test() { return *m.currentTest(); }
    float power(int i) { return test().power()->RawAt(i); }
    float torque(int i) { return test().torque()->RawAt(i); }

    // One model per test case. Repeated makeTest calls pile tests up in it, and as these cases use
    // loadedTest, index 0 is the newest and index 1 the test added just before it.
    ChartModel m;
};

// A roller rising by 100 per sample gives a constant torque, so power grows with speed and peaks
// at the last row.
TEST_F(PowerFixture, RampGivesTorqueAndPowerOfBothAlgorithms)
{
    // Version 3.4 gives the older algorithm, while 3.5 and 3.8 give the newer one.
    const struct {
        float version;
        bool newer;
    } cases[] = {{3.4f, false}, {3.5f, true}, {3.8f, true}};
    // Each version gets a fresh test, so no result carries over from the previous case.
    for (const auto &c : cases) {
        makeTest(40, [](int i) { return 100.0f * static_cast<float>(i); });
        m.setTest(TD_Version, c.version);
        m.setTest(TD_Inertia, 2.0f);
        m.HPcalculate();
        // Rows 1 and 2 follow start-up rules that are checked separately after the loop.
        for (int i = 3; i < 40; ++i) {
            const double dw = 100.0 * i * kAngular - 100.0 * (i - 1) * kAngular;
            // Older case: 100 × kAngular ≈ 10.5767 per step, divided by 0.02 ≈ 528.83, times the
            // inertia 2 gives ≈ 1057.67. The newer case scales this to ≈ 1078.93.
            double t = dw / 0.02 * 2.0f;
            if (c.newer)
                t *= 1.0201f;
            const auto expectedTorque = static_cast<float>(t);
            // The newer algorithm's speed uses the float factor 0.10471976f, while the older one
            // uses kAngular in double.
            const double w =
                c.newer ? static_cast<double>(100.0f * i * 0.10471976f) : 100.0 * i * kAngular;
            // An absolute 1e-3 tolerance on a torque of about 1058 leaves room only for float
            // rounding.
            EXPECT_NEAR(torque(i), expectedTorque, 1e-3) << c.version << " " << i;
            // Power reaches about 1e5 at row 10 (≈ 105.77 × 1057.67 ≈ 111866 in the older case),
            // so 0.05 is a tight relative bound.
            EXPECT_NEAR(power(i), static_cast<float>(w * expectedTorque), 0.05) << i;
        }
        // The third sample takes half the step over two periods.
        EXPECT_NEAR(torque(2), torque(3) / 2.0, 1e-3);
        // The second sample has no previous step to take torque from.
        EXPECT_EQ(torque(1), 0.0f);
        // The power grows with every row of the ramp, so the maximum must sit at the last row, 39.
        EXPECT_EQ(test().power()->maxAT(), 39);
        EXPECT_FLOAT_EQ(test().power()->max(), power(39));
    }
}

// Compatibility 1 follows the version, 2 forces the older algorithm even at 3.8, and 0 forces the
// newer one even at 3.0.
TEST_F(PowerFixture, AlgorithmCompatibilityChoosesTheAlgorithm)
{
    const struct {
        std::int16_t compat;
        float version;
        bool newer;
    } cases[] = {{1, 3.4f, false}, {1, 3.5f, true}, {2, 3.8f, false}, {0, 3.0f, true}};
    // A single test is recalculated under each setting, so HPcalculate must overwrite the earlier
    // result.
    makeTest(10, [](int i) { return 50.0f * static_cast<float>(i); });
    m.setTest(TD_Inertia, 1.0f);
    for (const auto &c : cases) {
        m.setAlgorithmCompatibility(c.compat);
        m.setTest(TD_Version, c.version);
        m.HPcalculate();
        // With inertia 1: 50 × kAngular / 0.02 ≈ 264.42 for the older algorithm, and ≈ 269.73
        // after the 1.0201f scaling.
        const double older = 50.0 * kAngular / 0.02;
        EXPECT_NEAR(torque(5), c.newer ? older * 1.0201f : older, 1e-3) << c.compat;
    }
}

// A speed that never changes has no acceleration, so every row must be exactly zero, start-up rows
// included.
TEST_F(PowerFixture, ConstantSpeedGivesNothing)
{
    makeTest(30, [](int) { return 1500.0f; });
    m.HPcalculate();
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(power(i), 0.0f);
        EXPECT_EQ(torque(i), 0.0f);
    }
}

// Bit comparison fails on any difference at all, which EXPECT_FLOAT_EQ's four-ulp margin would let
// through. The all-zero roller shows the factors do not depend on the samples.
TEST_F(PowerFixture, DisplayFactorsHaveTheirExactBits)
{
    makeTest(5, [](int) { return 0.0f; });
    m.HPcalculate();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(test().power()->factor), 0x3AAFEF82u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(test().torque()->factor), 0x3DD0FAC6u);
}

// The roller stands at 0 for six samples and then ramps. Two stages with no second low pass give a
// delay of 2.
TEST_F(PowerFixture, LeavingStandstillRestartsTheSmoothing)
{
    makeTest(20, [](int i) { return i < 6 ? 0.0f : 100.0f * static_cast<float>(i - 5); });
    m.setTest(TD_HFfilter, 2);
    m.setTest(TD_LowPass2, 0);
    m.HPcalculate();
    // Delay 2: sample 6 (first motion) lands at 4 with cleared stages.
    EXPECT_EQ(torque(4), 0.0f);
    // With the delay of 2, row 6 holds the output of sample 8, which is well into the ramp, so its
    // torque is positive.
    EXPECT_GT(torque(6), 0.0f);
}

// A roller of 10·i² accelerates steadily, so neighbouring rows differ and an average of them is
// distinguishable.
TEST_F(PowerFixture, SecondLowPassUpdatesOnOddSamplesAndAveragesEvenOnes)
{
    makeTest(40, [](int i) { return 10.0f * static_cast<float>(i * i); });
    m.setTest(TD_LowPass2, 1);
    m.HPcalculate();
    // Only even rows from 4 to 36 are checked, since each needs both neighbours written.
    for (int i = 4; i < 37; i += 2)
        EXPECT_FLOAT_EQ(power(i), (power(i - 1) + power(i + 1)) * 0.5f) << i;
}

// The smoothing delays a loaded test's power by its stages: with 10 stages
// and the second low pass, the power of position 100 lands at row 80, and
// the position ends at the count less the delay. The rows past it hold no
// power, neither what they held before nor a value run on past the samples.
TEST_F(PowerFixture, DelayedOutputEndsWhereTheSmoothingReaches)
{
    // The quadratic term keeps the acceleration rising, so no row's torque can equal the sentinel
    // by chance.
    const auto speed = [](int i) { return 10.0f * float(i) + 0.05f * float(i * i); };
    m.setFilterSpeed(0);
    // With 101 samples the last position, 100, is even. With 200 it is 199, which is odd.
    for (const int samples : {101, 200}) {
        SCOPED_TRACE(samples);
        makeTest(samples, speed);
        for (int i = 0; i < samples; ++i) {
            // Sentinels in the power and torque columns reveal any row the calculation leaves
            // unwritten.
            m.setDataMatrix(i, 1, 123.0f);
            m.setDataMatrix(i, 2, 45.0f);
        }
        m.setTest(TD_HFfilter, 10);
        m.setTest(TD_LowPass2, 1);
        m.HPcalculate();
        // The delay is 10 stages × (second low pass 1 + 1) = 20.
        EXPECT_EQ(test().state.delay, 20);
        // Both outputs end at the count less the delay, which is 81 and then 180.
        EXPECT_EQ(m.Info(1, chpos).toInt(), samples - 20);
        EXPECT_EQ(m.Info(2, chpos).toInt(), samples - 20);
        for (int i = 0; i < samples - 20; ++i) {
            EXPECT_NE(power(i), 123.0f) << i;
            EXPECT_NE(torque(i), 45.0f) << i;
        }
        // The tail rows beyond the delayed output must be zero, not the sentinel and not an
        // extrapolated value.
        for (int i = samples - 20; i < samples; ++i) {
            EXPECT_EQ(power(i), 0.0f) << i;
            EXPECT_EQ(torque(i), 0.0f) << i;
        }
        // The maximum must come from a written row, below the reach.
        EXPECT_LT(test().power()->maxAT(), samples - 20);
    }
    // Position 100, even, updates nothing: row 80 holds the torque of row
    // 79 at row 80's own speed.
    EXPECT_GT(torque(79), 0.0f);
    // This is the 101-sample test, loaded just before the current 200-sample one.
    const ChartTest &ended = *m.loadedTest(1);
    const float torque79 = ended.torque()->RawAt(79);
    // Position 100 is even and last, so row 80 repeats row 79's torque without being averaged.
    EXPECT_FLOAT_EQ(ended.torque()->RawAt(80), torque79);
    EXPECT_FLOAT_EQ(ended.power()->RawAt(80),
                    static_cast<float>(double(speed(80) * 0.10471976f) * torque79));
    // In the 200-sample test, row 80 was averaged once position 101 arrived, so the two differ.
    EXPECT_NE(ended.power()->RawAt(80), power(80)) << "averaged once position 101 came";
}

// A test cut anywhere and calculated again holds, row by row, the power
// and torque of a test that only ever held the kept samples; neither's
// maximum is a value no row holds or exceeds the uncut run's over the same
// rows, smoothly or with a jittery roller.
TEST_F(PowerFixture, CutTestAgreesRowByRowWithTheKeptSamples)
{
    // Long enough for the speed to peak and fall before the end, so cuts land on both sides of the
    // peak.
    constexpr int kLong = 300;
    // Speed up to row 222, then down again; the jittery one jumps about it.
    const auto smooth = [](int i) {
        // The derivative 20 − 0.09·i vanishes at i ≈ 222.2, which is the peak.
        return 300.0f + 20.0f * float(i) - 0.045f * float(i) * float(i);
    };
    // (i·7) % 5 − 2 ranges from −2 to 2, adding up to ±18. For example i = 2 gives 14 % 5 = 4, so
    // +18.
    const auto jittery = [&](int i) { return smooth(i) + ((i * 7) % 5 - 2) * 9.0f; };
    const struct {
        std::int16_t stages, lowPass2, filterSpeed;
    } cases[] = {{7, 0, 1}, {7, 0, 0}, {4, 1, 1}, {3, 1, 0}, {0, 0, 1}, {0, 1, 1}};
    for (const bool jitter : {false, true}) {
        const std::function<float(int)> speed =
            jitter ? std::function<float(int)>(jittery) : std::function<float(int)>(smooth);
        for (const auto &c : cases) {
            // The cuts fall before, near and after the peak near row 222.
            for (const int kCut : {60, 149, 200, 229, 230, 249}) {
                SCOPED_TRACE(testing::Message()
                             << (jitter ? "jittery" : "smooth") << " stages " << c.stages
                             << " low pass " << c.lowPass2 << " filterSpeed " << c.filterSpeed
                             << " cut at " << kCut);
                m.setFilterSpeed(c.filterSpeed);
                // Every call adds a new test, so uncut, cut and kept are three separate loaded
                // tests.
                const auto calculated = [&](int samples) -> ChartTest & {
                    makeTest(samples, speed);
                    m.setTest(TD_Inertia, 2.0f);
                    m.setTest(TD_HFfilter, c.stages);
                    m.setTest(TD_LowPass2, c.lowPass2);
                    m.HPcalculate();
                    return test();
                };
                const ChartTest &uncut = calculated(kLong);
                std::vector<float> uncutPower(kLong);
                for (int i = 0; i < kLong; ++i)
                    uncutPower[size_t(i)] = uncut.power()->RawAt(i);
                // A full-length test is cut to kCut by setCount and recalculated, and must then
                // match one that only ever held kCut samples.
                ChartTest &cut = calculated(kLong);
                m.setCount(kCut);
                m.HPcalculate();
                const ChartTest &kept = calculated(kCut);
                // For example, a cut at 200 with 4 stages and the second low pass gives 200 − 8 =
                // 192.
                const int reach = kCut - c.stages * (c.lowPass2 + 1);
                float uncutLargest = 0.0f;
                for (int i = 0; i < kCut; ++i) {
                    ASSERT_EQ(cut.power()->RawAt(i), kept.power()->RawAt(i)) << i;
                    ASSERT_EQ(cut.torque()->RawAt(i), kept.torque()->RawAt(i)) << i;
                    // Rows from the reach on hold no power. Rows after the pre-count and before
                    // the reach collect the uncut run's largest power for the bound below.
                    if (i >= reach)
                        ASSERT_EQ(cut.power()->RawAt(i), 0.0f) << i;
                    else if (i > cut.header.precount)
                        uncutLargest = std::max(uncutLargest, uncutPower[size_t(i)]);
                }
                for (const ChartTest *t : {static_cast<const ChartTest *>(&cut), &kept}) {
                    EXPECT_EQ(t->power()->pos(), reach);
                    // The maximum must be a value that some row actually holds.
                    EXPECT_EQ(t->power()->RawAt(t->power()->maxAT()), t->power()->max());
                    EXPECT_LE(t->power()->max(), uncutLargest);
                }
                // The cut and kept tests must agree on the maximum's value and its row, not only
                // on the samples.
                EXPECT_EQ(cut.power()->max(), kept.power()->max());
                EXPECT_EQ(cut.power()->maxAT(), kept.power()->maxAT());
            }
        }
    }
}

// With the second low pass an even row becomes its neighbours' average
// when the next sample comes: the maxima are values the rows hold.
TEST_F(PowerFixture, SecondLowPassMaximaAreValuesTheRowsHold)
{
    // The alternating roller makes power swing in sign row by row. The jittery one adds a spike on
    // every fourth row.
    const struct {
        const char *what;
        std::function<float(int)> speed;
    } rollers[] = {
        {"alternating", [](int i) { return i % 2 == 0 ? 37.0f : 27.0f; }},
        {"jittery", [](int i) { return 300.0f + 10.0f * float(i) + (i % 4 == 2 ? 30.0f : 0.0f); }},
    };
    for (const auto &r : rollers) {
        makeTest(40, r.speed);
        m.setTest(TD_Inertia, 2.0f);
        m.setTest(TD_HFfilter, 0);
        m.setTest(TD_LowPass2, 1);
        m.HPcalculate();
        for (ChannelRecord *ch : {test().power(), test().torque()}) {
            float largest = 0.0f;
            // Row 0 is left out of the search.
            for (int i = 1; i < 40; ++i)
                largest = std::max(largest, ch->RawAt(i));
            // Exact equality: a maximum taken before an even row was averaged would no longer be
            // held by any row.
            EXPECT_EQ(ch->max(), largest) << r.what << " " << ch->key();
            EXPECT_EQ(ch->RawAt(ch->maxAT()), ch->max()) << r.what << " " << ch->key();
        }
    }
}

// A test cut to its first row keeps no power of the longer test.
TEST_F(PowerFixture, ATestCutToOneRowHoldsNoPower)
{
    // Run without smoothing and with 7 stages, so a delayed output cannot carry rows over either.
    for (const std::int16_t stages : {std::int16_t{0}, std::int16_t{7}}) {
        makeTest(100, [](int i) { return 300.0f + 10.0f * float(i); });
        m.setTest(TD_Inertia, 2.0f);
        m.setTest(TD_HFfilter, stages);
        m.HPcalculate();
        for (int i = 0; i < 100; ++i) {
            // Sentinels written after the first calculation must be cleared by the recalculation
            // of the cut test.
            m.setDataMatrix(i, 1, 77.0f);
            m.setDataMatrix(i, 2, 7.0f);
        }
        m.setCount(1);
        m.HPcalculate();
        EXPECT_EQ(power(0), 0.0f) << stages;
        EXPECT_EQ(torque(0), 0.0f) << stages;
        // The maximum must also reset rather than keep the 100-row test's value.
        EXPECT_EQ(test().power()->max(), 0.0f) << stages;
    }
}

// The stages × (low pass + 1) product used elsewhere would be negative here.
TEST_F(PowerFixture, NegativeSecondLowPassGivesNoNegativeDelay)
{
    makeTest(100, [](int i) { return 10.0f * static_cast<float>(i); });
    m.setTest(TD_HFfilter, 99);
    m.setTest(TD_LowPass2, -32768);
    // A position of −1 restarts the state, which is where the delay is read.
    m.Process(-1, 0);
    EXPECT_EQ(test().state.delay, 0);
    // A position near INT32_MAX must still leave the recalculated power ending at the full count
    // of 100.
    m.Process(INT32_MAX - 5, 0);
    m.HPcalculate();
    EXPECT_EQ(test().power()->pos(), 100);
}

// An engine at 3000 over a roller at 1000 gives a ratio of 3, which these cases show landing in
// bin 300.
TEST_F(PowerFixture, HistogramCountsTheEngineToRollerRatio)
{
    makeTest(60, [](int) { return 1000.0f; });
    m.AddCh(CH_ENGINE, 0);
    for (int i = 0; i < 60; ++i)
        m.setDataMatrix(i, m.FindCh(CH_ENGINE), 3000.0f);
    m.HPcalculate();
    EXPECT_FLOAT_EQ(m.Histo(), 3.0f);
    EXPECT_GT(m.HistoV(300), 0.0f);
    // Out-of-range queries clamp: −5 reads bin 0, and 5000 reads bin 2999.
    EXPECT_FLOAT_EQ(m.HistoV(-5), m.HistoV(0));
    EXPECT_FLOAT_EQ(m.HistoV(5000), m.HistoV(2999));

    ChartTest &t = test();
    // The histogram is cleared so that each case can count exactly one sample.
    t.histogram.fill(0.0f);
    const struct {
        float roller, engine;
        int bin;
    } cases[] = {{1000, 3000, 300}, {1000, 29995, -1}, {1000, 2, 0},
                 {1000, -500, 0},   {0, 3000, -1},     {1000, NAN, -1},
                 {100, 576, -1},    {101, 303, 300},   {NAN, 3000, -1}};
    for (const auto &c : cases) {
        t.histogram.fill(0.0f);
        t.AddToHistogram(c.roller, c.engine, 1.0f);
        float total = 0.0f;
        for (float b : t.histogram)
            total += b;
        // A case either adds exactly 1 to a single bin or adds nothing: ratio 29.995, a zero or
        // NaN input, and a roller at 100 are all dropped.
        EXPECT_FLOAT_EQ(total, c.bin < 0 ? 0.0f : 1.0f) << c.engine;
        if (c.bin >= 0) {
            EXPECT_FLOAT_EQ(t.histogram[static_cast<std::size_t>(c.bin)], 1.0f) << c.engine;
        }
    }
}

// Two loss points are used: 2 at 1000 rpm and 4 at 2000 rpm.
TEST_F(PowerFixture, StaticLossesInterpolateAlongTheTable)
{
    makeTest(5, [](int) { return 0.0f; });
    m.setLossesRpmArray(0, 1000);
    m.setLossesValueArray(0, 2);
    m.setLossesRpmArray(1, 2000);
    m.setLossesValueArray(1, 4);
    const struct {
        float rpm, loss;
    } cases[] = {{1500, 3}, {2500, 4}, {500, 1}, {1000, 2}};
    // 1500 lies halfway and gives 3. 2500 is past the last point and stays at 4. 500 gives 1.
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(test().StaticLossAt(c.rpm), c.loss) << c.rpm;
    for (int i = 0; i < kLossPoints; ++i) {
        m.setLossesRpmArray(static_cast<std::int16_t>(i), 1000.0f * static_cast<float>(i + 1));
        m.setLossesValueArray(static_cast<std::int16_t>(i), static_cast<float>(i));
    }
    // With every point filled, rpm far beyond the table gives the value at index 14.
    EXPECT_FLOAT_EQ(test().StaticLossAt(99999), 14.0f);
    // Index 15 is not stored and index −1 reads 0, so out-of-range indices neither write nor read.
    m.setLossesRpmArray(15, 5);
    EXPECT_EQ(m.LossesRpmArray(15), 0.0f);
    EXPECT_EQ(m.LossesValueArray(-1), 0.0f);
}

// The power is set by hand to 10 before the coast-down start at row 10 and −1 after it, so only
// the losses change it.
TEST_F(PowerFixture, CoastDownLossesRaiseTheCurveUpToTheCoastDown)
{
    for (const std::int16_t mode : {std::int16_t{1}, std::int16_t{2}}) {
        makeTest(20, [](int i) { return i < 10 ? 100.0f * (i + 1) : 100.0f * (20 - i); });
        ChartTest &t = test();
        ChannelRecord &p = *t.power();
        for (int i = 0; i < 20; ++i)
            p.SetSample(i, i < 10 ? 10.0f : -1.0f);
        p.setPos(20);
        p.setMax(10.0f);
        p.setMaxAT(5);
        t.state.coastStart = 10;
        // Mode 1 lifts rows 1 to 8 by 1 and row 0 by 0.5, leaves row 9 alone, and ends the curve
        // at row 9.
        t.ApplyCoastDownLosses(p, mode);
        if (mode == 1) {
            EXPECT_FLOAT_EQ(p.RawAt(0), 10.5f);
            for (int i = 1; i < 9; ++i)
                EXPECT_FLOAT_EQ(p.RawAt(i), 11.0f) << i;
            EXPECT_FLOAT_EQ(p.RawAt(9), 10.0f);
            EXPECT_FLOAT_EQ(p.max(), 11.0f);
            EXPECT_EQ(p.maxAT(), 1);
            EXPECT_FLOAT_EQ(p.min(), -1.0f);
            EXPECT_EQ(p.pos(), 9);
        } else {
            EXPECT_FLOAT_EQ(p.RawAt(1), 10.0f);
            EXPECT_FLOAT_EQ(p.max(), 10.0f); // 11 plus the loss of -1
        }
    }
}

// The roller climbs for 30 samples and then falls, so the power turns negative only after the
// peak.
TEST_F(PowerFixture, CoastDownStartIsTheFirstNegativePowerAfterTheMaximum)
{
    makeTest(60, [](int i) { return i < 30 ? 50.0f * i : 50.0f * (60 - i); });
    m.HPcalculate();
    int firstNegative = -1;
    // Searching from row 7 on, the first negative power is the row coastStart must hold.
    for (int i = 7; i < 60 && firstNegative < 0; ++i) {
        if (power(i) < 0.0f)
            firstNegative = i;
    }
    EXPECT_EQ(test().state.coastStart, firstNegative);
    EXPECT_GT(firstNegative, 29);
}

// With TD_Recalculable at 0, the power stays as it was loaded, here zero.
TEST_F(PowerFixture, RecalculationNeedsARecalculableTestWithPower)
{
    makeTest(10, [](int i) { return 100.0f * i; });
    m.setTest(TD_Recalculable, 0);
    m.HPcalculate();
    EXPECT_EQ(power(5), 0.0f);

    m.AddTest(10);
    m.AddCh(CH_ROLLER, 0);
    // A test holding only a roller gains power and torque channels at indices 1 and 2.
    m.HPcalculate();
    EXPECT_EQ(m.FindCh(CH_POWER), 1);
    EXPECT_EQ(m.FindCh(CH_TORQUE), 2);
}

// An average keeps its power, but its calculated channels follow it.
TEST_F(PowerFixture, AnAveragesCalculatedChannelsFollowItsPower)
{
    // The average is not recalculable, so its power stays as filled, while its calculated channel
    // is still evaluated.
    makeTest(10, [](int i) { return 100.0f * i; });
    m.setTest(TD_Recalculable, 0);
    m.setTest(TD_CorrFactor, 1.5f);
    const std::int16_t calc = m.AddCh(116, 0);
    m.setInfo(calc, chcalculated, 1);
    m.setInfo(calc, chformula, QStringLiteral("C2*F/745"));
    m.setInfo(calc, chmaxv, 2000.0f);
    for (int i = 0; i < 10; ++i)
        m.setDataMatrix(i, m.FindCh(CH_POWER), 7450.0f * i);
    m.HPcalculate();
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(power(i), 7450.0f * i) << i;
        // 7450·i × 1.5 / 745 = 15·i, so row 9 gives 135, below the channel's maximum of 2000.
        EXPECT_FLOAT_EQ(m.DataMatrix(i, m.FindCh(116)), 15.0f * i) << i;
    }
}

// The average a test keeps is computed again when its samples, channels,
// ratio, window, count or time axis change: each step changes one of them
// after the steps before it.
TEST_F(PowerFixture, TheKeptPowerAverageFollowsWhatItComesFrom)
{
    // A roller of 10·i maps a speed window to sample indices. For example, 100 to 500 becomes
    // samples 10 to 50.
    makeTest(100, [](int i) { return 10.0f * i; });
    const auto fill = [this](float offset) {
        for (int i = 0; i < 100; ++i) {
            m.setDataMatrix(i, m.FindCh(CH_POWER), offset + float(i));
            m.setDataMatrix(i, m.FindCh(CH_TORQUE), 1.0f);
        }
    };
    // The power is offset + i with a torque of 1, so each expected value is a mean of consecutive
    // integers.
    fill(0);
    const AverageWindow speed{1, 100, 500, 0, 0};      // samples 10 to 50
    const AverageWindow slower{1, 100, 200, 0, 0};     // samples 10 to 20
    const AverageWindow time{2, 0, 0, 0.215f, 0.385f}; // 11 to 19 at 50 a second
    const auto rate = [this](std::int16_t key, int freq) {
        m.setInfo(m.FindCh(key), chfreq, freq);
    };
    const struct {
        const char *what;
        std::function<void()> change;
        AverageWindow window;
        double hp, tq;
    } steps[] = {
        {"first", [] {}, speed, 30, 1},
        {"a sample", [&] { m.setDataMatrix(30, m.FindCh(CH_POWER), 130.0f); }, speed,
         30 + 100.0 / 41, 1},
        {"the window", [] {}, slower, 15, 1},
        {"the ratio", [&] { m.setTest(TD_Ratio, 2.0f); }, slower, 7.5, 1}, // samples 5 to 10
        {"the channel",
         [&] {
             m.RemoveCh(m.FindCh(CH_POWER));
             m.AddCh(CH_POWER, 0);
             fill(100);
         },
         slower, 107.5, 1},
        {"a time window", [] {}, time, (900 + 135) / 9.0, 1},
        {"the time offset", [&] { m.setTest(TD_TimeOffset, 0.1f); }, time, // samples 6 to 14
         (900 + 90) / 9.0, 1},
        {"the pre-count", [&] { m.setTest(TD_PreCount, 3); }, time, // samples 9 to 17
         (900 + 117) / 9.0, 1},
        {"the power's rate", [&] { rate(CH_POWER, 100); }, time, // samples 15 to 31
         (1700 + 391) / 17.0, 1},
        // The window's rows are the power's: the torque's rate leaves them.
        {"the torque's rate", [&] { rate(CH_TORQUE, 100); }, time, (1700 + 391) / 17.0, 1},
        {"the count", [&] { m.setCount(8); }, slower, 106, 1}, // samples 5 to 7
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // The average is computed again after every change. A stale result shows up as the
        // previous step's value.
        const PowerAverage average = AveragePower(test(), step.window);
        EXPECT_NEAR(average.hp, step.hp, step.hp * 1e-5);
        EXPECT_NEAR(average.tq, step.tq, step.tq * 1e-5);
    }
}

// A sample that is not a number is skipped and keeps its time: power and
// torque before it are those of the same test with the sample interpolated,
// after it within 1 % of them (2 % while the smoothing still holds it), and
// so are the maxima; none is not a number.
// A load-cell sample the calculation does not use skips nothing.
TEST_F(PowerFixture, ASampleThatIsNotANumberKeepsItsTime)
{
    // The bad sample sits mid-run, at row 50 of 120.
    constexpr int kSamples = 120, kBad = 50;
    const auto speed = [](int i) { return 300.0f + 2.0f * float(i) + 0.05f * float(i * i); };
    const struct {
        const char *what;
        std::int16_t key;
        float bad;
        bool exact; // the same as without the bad sample
    } samples[] = {
        {"roller NaN", CH_ROLLER, std::nanf(""), false},
        {"roller inf", CH_ROLLER, INFINITY, false},
        {"unused load cell NaN", CH_LCELL, std::nanf(""), true},
        {"unused load cell inf", CH_LCELL, -INFINITY, true},
    };
    const struct {
        std::int16_t stages, filterSpeed, rollerFilter, lowPass2;
    } cases[] = {{0, 1, 0, 0}, {4, 1, 0, 0}, {4, 0, 0, 0}, {9, 1, 6, 0}, {2, 1, 0, 1}};
    for (const auto &bad : samples) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << bad.what << ", stages " << c.stages << " filterSpeed " << c.filterSpeed
                         << " roller filter " << c.rollerFilter << " low pass " << c.lowPass2);
            // The stage count is set through setFilterA here, yet the delay below is still taken
            // as stages × (low pass + 1).
            m.setFilterA(c.stages);
            m.setFilterSpeed(c.filterSpeed);
            m.setRollerFilter(c.rollerFilter);
            // The test with the bad sample at kBad, or with it interpolated.
            const auto calculated = [&](bool withBad) {
                makeTest(kSamples, speed);
                // The load cell is filled with 1.0 throughout, and its own bad sample must change
                // nothing.
                m.AddCh(CH_LCELL, 0);
                const std::int16_t lcell = m.FindCh(CH_LCELL);
                for (int i = 0; i < kSamples; ++i)
                    m.setDataMatrix(i, lcell, 1.0f);
                if (withBad)
                    m.setDataMatrix(kBad, m.FindCh(bad.key), bad.bad);
                m.setTest(TD_Inertia, 2.0f);
                m.setTest(TD_LowPass2, c.lowPass2);
                m.HPcalculate();
                std::vector<std::pair<float, float>> out;
                for (int i = 0; i < kSamples; ++i)
                    out.emplace_back(power(i), torque(i));
                return out;
            };
            // Computed first, so it becomes loadedTest(1) once the test with the bad sample is
            // added.
            const auto interpolated = calculated(false);
            const auto with = calculated(true);
            // The last samples wait for the smoothing's delay.
            const int delay = c.stages * (c.lowPass2 + 1), written = kSamples - delay;
            for (int i = 1; i < written; ++i) {
                const auto [hp, tq] = with[size_t(i)];
                const auto [hpi, tqi] = interpolated[size_t(i)];
                ASSERT_TRUE(std::isfinite(hp)) << i;
                ASSERT_TRUE(std::isfinite(tq)) << i;
                // Rows between kBad − delay and kBad are only checked to be finite.
                if (bad.exact || i < kBad - delay) {
                    EXPECT_FLOAT_EQ(hp, hpi) << i;
                    EXPECT_FLOAT_EQ(tq, tqi) << i;
                } else if (i > kBad) {
                    // The rows whose smoothing still holds the skipped one.
                    const double within = i <= kBad + 1 + delay ? 0.02 : 0.01;
                    EXPECT_NEAR(hp, hpi, std::fabs(hpi) * within) << i;
                    EXPECT_NEAR(tq, tqi, std::fabs(tqi) * within) << i;
                }
            }
            const ChannelRecord &hp = *m.loadedTest(0)->power(), &hpi = *m.loadedTest(1)->power();
            const ChannelRecord &tq = *m.loadedTest(0)->torque(), &tqi = *m.loadedTest(1)->torque();
            EXPECT_NEAR(hp.max(), hpi.max(), hpi.max() * 0.01);
            EXPECT_NEAR(tq.max(), tqi.max(), tqi.max() * 0.01);
            // The maximum must stay on the same row despite the skipped sample.
            EXPECT_EQ(hp.maxAT(), hpi.maxAT());
        }
    }
}

// Without a roller there is no power, but the calculated channel C1 × 2 is still filled, for
// example 18 at row 9.
TEST_F(PowerFixture, TestWithoutRollerStillComputesItsChannels)
{
    m.AddTest(10);
    m.AddCh(CH_ENGINE, 0);
    m.AddCh(116, 0);
    m.setInfo(1, chcalculated, 1);
    m.setInfo(1, chformula, QStringLiteral("C1*2"));
    m.setInfo(1, chmaxv, 0.0f);
    for (int i = 0; i < 10; ++i)
        m.setDataMatrix(i, 0, static_cast<float>(i));
    m.HPcalculate();
    const std::int16_t calc = m.FindCh(116);
    for (int i = 1; i < 10; ++i)
        EXPECT_FLOAT_EQ(m.DataMatrix(i, calc), 2.0f * static_cast<float>(i)) << i;
}

TEST_F(PowerFixture, LoadCellTorqueWithoutInertia)
{
    // At a constant roller speed there is no acceleration, so the torque comes only from the load
    // cell.
    makeTest(20, [](int) { return 1000.0f; });
    m.AddCh(CH_LCELL, 0);
    for (int i = 0; i < 20; ++i)
        m.setDataMatrix(i, m.FindCh(CH_LCELL), 25.0f);
    m.setTest(TD_KVx_device, 4);
    m.setTest(TD_Test_Mode, 1);
    m.setTest(TD_Inertia, 0.0f);
    m.setAddLoadCell(1);
    m.HPcalculate();
    EXPECT_FLOAT_EQ(torque(10), 25.0f);

    m.setTest(TD_Inertia, 2.0f);
    m.HPcalculate();
    // With inertia 2 the expected torque becomes 12.5 × 2 × 1.0201 ≈ 25.50.
    EXPECT_FLOAT_EQ(torque(10), static_cast<float>(12.5 * 2.0 * 1.0201f));
}

TEST_F(PowerFixture, SettingsRecalculateEveryLoadedTest)
{
    makeTest(20, [](int i) { return 100.0f * i; });
    // The two points give a flat loss of 50 over every roller speed in this test.
    m.setLossesRpmArray(0, 1);
    m.setLossesRpmArray(1, 100000);
    m.setLossesValueArray(0, 50);
    m.setLossesValueArray(1, 50);
    m.HPcalculate();
    const float before = torque(10);
    // The setter recalculates the loaded test by itself, with no HPcalculate call.
    m.setAddStaticLosses(1);
    // The expression reduces to before + 50 × 1.0201, roughly before + 51.0.
    EXPECT_NEAR(torque(10), (before / 1.0201f / 1.21f + 50.0f / 1.21f) * 1.21f * 1.0201f, 1e-2);
    m.setAddStaticLosses(0);
    EXPECT_FLOAT_EQ(torque(10), before);
}

} // namespace
