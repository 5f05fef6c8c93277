// A time window's average is the mean of the rows it holds, a speed window's
// its rows weighed by their speed steps: never outside the rows, and no value
// where the window holds none with a value.
#include "chartcontrol/model/ChartModel.h"
#include "chartcontrol/model/PowerAverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace kv::chart;

namespace
{

class TimeWindows : public ::testing::Test
{
protected:
    static constexpr int kRows = 400;
    static constexpr float kPower = 104.0f, kTorque = 39.165f;

    void addTest()
    {
        m.AddTest(kRows);
        m.AddCh(CH_ROLLER, 0);
        m.AddCh(CH_POWER, 0);
        m.AddCh(CH_TORQUE, 0);
        for (int i = 0; i < kRows; ++i)
            m.setDataMatrix(i, 0, float(400 + 3000 * (1 - std::exp(-i * 0.02 / 2.0))));
    }
    // Power and torque the same on every row.
    const ChartTest &constant()
    {
        addTest();
        for (int i = 0; i < kRows; ++i) {
            m.setDataMatrix(i, m.FindCh(CH_POWER), kPower);
            m.setDataMatrix(i, m.FindCh(CH_TORQUE), kTorque);
        }
        return *m.currentTest();
    }
    // A run-up's power as the program computes it, rows 140 to 200 written
    // over noise.
    const ChartTest &runUp()
    {
        addTest();
        m.setTest(TD_HFfilter, 4);
        m.setTest(TD_Inertia, 3.0f);
        m.currentTest()->writtenRows.add(140, 200);
        m.HPcalculate();
        return *m.currentTest();
    }

    // The rows of `t` the window [from, to] holds: their power, non-positive
    // counted as 0, and torque; rows without a value left out.
    struct Held {
        std::vector<double> power, torque;
    };
    static Held held(const ChartTest &t, float from, float to)
    {
        Held h;
        const float freq = float(t.power()->freq());
        for (int k = 1; k < kRows; ++k) {
            const float s = float(k - t.header.precount) / freq + t.header.timeOffset;
            const float p = t.power()->RawAt(k), q = t.torque()->RawAt(k);
            if (s < from || s > to || std::isnan(p) || std::isnan(q))
                continue;
            h.power.push_back(p > 0 ? p : 0);
            h.torque.push_back(p > 0 ? q : 0);
        }
        return h;
    }
    static double mean(const std::vector<double> &v)
    {
        double sum = 0;
        for (double x : v)
            sum += x;
        return sum / double(v.size());
    }

    ChartModel m;
};

TEST_F(TimeWindows, AWindowAveragesItsRowsAndNoneHasNoValue)
{
    for (const bool real : {false, true}) {
        const ChartTest &t = real ? runUp() : constant();
        const float seconds = float(kRows - t.header.precount) / float(t.power()->freq());
        for (const float length : {0.1f, 0.5f, 2.0f}) {
            int empty = 0;
            for (float from = -0.05f; from + length < seconds + 0.1f; from += 0.07f) {
                SCOPED_TRACE(testing::Message() << (real ? "run-up" : "constant") << ", "
                                                << from << " s to " << from + length << " s");
                const PowerAverage a = AveragePower(t, {2, 0, 0, from, from + length});
                ASSERT_TRUE(a.computed);
                const Held h = held(t, from, from + length);
                if (h.power.empty()) {
                    ++empty;
                    EXPECT_TRUE(std::isnan(a.hp)) << a.hp;
                    EXPECT_TRUE(std::isnan(a.tq)) << a.tq;
                    continue;
                }
                if (!real) {
                    EXPECT_EQ(a.hp, kPower);
                    EXPECT_EQ(a.tq, kTorque);
                    continue;
                }
                EXPECT_LE(a.hp, *std::max_element(h.power.begin(), h.power.end()));
                EXPECT_LE(a.tq, *std::max_element(h.torque.begin(), h.torque.end()));
                EXPECT_NEAR(a.hp, mean(h.power), mean(h.power) * 1e-5 + 1e-6);
                EXPECT_NEAR(a.tq, mean(h.torque), mean(h.torque) * 1e-5 + 1e-6);
            }
            // The short windows fall wholly inside the rows without a value.
            if (real && length < 1) {
                EXPECT_GT(empty, 0) << length << " s";
            }
        }
    }
}

// A window inside the rows without a value, and one beyond the test, have
// none; so has an inverted window.
TEST_F(TimeWindows, AWindowWithoutAMeasuredRowHasNoValue)
{
    const ChartTest &t = runUp();
    const float at = float(170 - t.header.precount) / float(t.power()->freq());
    ASSERT_TRUE(std::isnan(t.power()->RawAt(170)));
    const struct {
        float from, to;
    } windows[] = {{at - 0.05f, at + 0.05f}, {at + 0.3f, at - 0.3f}, {100, 102}};
    for (const auto &w : windows) {
        SCOPED_TRACE(testing::Message() << w.from << " s to " << w.to << " s");
        const PowerAverage a = AveragePower(t, {2, 0, 0, w.from, w.to});
        EXPECT_TRUE(std::isnan(a.hp)) << a.hp;
        EXPECT_TRUE(std::isnan(a.tq)) << a.tq;
    }
}

// Speed windows over a run-up whose speed climbs 1 rpm a row under +-50 rpm
// of noise, with power and torque that vary row by row.
class SpeedWindows : public TimeWindows
{
protected:
    const ChartTest &noisyRise(unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> noise(-50, 50), spread(0.5f, 1.5f);
        addTest();
        for (int i = 0; i < kRows; ++i) {
            m.setDataMatrix(i, 0, 3000.0f + float(i) + noise(random));
            m.setDataMatrix(i, m.FindCh(CH_POWER), 100.0f + float(i) / 4 * spread(random));
            m.setDataMatrix(i, m.FindCh(CH_TORQUE), 30.0f * spread(random));
        }
        return *m.currentTest();
    }
    // The power and torque of the rows of `t` whose speed the window
    // [from, to] holds and whose power is above 0.
    static Held rowsAt(const ChartTest &t, float from, float to)
    {
        Held h;
        for (int k = 1; k < kRows; ++k) {
            const float x = t.channelAt(0)->RawAt(k) * t.header.ratio;
            const float p = t.power()->RawAt(k), q = t.torque()->RawAt(k);
            if (x < from || x > to || !(p > 0))
                continue;
            h.power.push_back(p);
            if (!std::isnan(q))
                h.torque.push_back(q);
        }
        return h;
    }
    static void expectWithin(float v, const std::vector<double> &rows)
    {
        ASSERT_FALSE(rows.empty());
        EXPECT_GE(v, *std::min_element(rows.begin(), rows.end()) * (1 - 1e-6));
        EXPECT_LE(v, *std::max_element(rows.begin(), rows.end()) * (1 + 1e-6));
    }
};

// A window holding no measured row has no value, as a time window's: one over
// the rows written over noise, one beyond the test's speeds.
TEST_F(SpeedWindows, AWindowWithoutAMeasuredRowHasNoValue)
{
    const ChartTest &t = runUp();
    const float from = t.channelAt(0)->RawAt(150), to = t.channelAt(0)->RawAt(190);
    ASSERT_TRUE(std::isnan(t.power()->RawAt(150)));
    for (const auto &[ini, end] : {std::pair{from, to}, std::pair{5000.0f, 6000.0f}}) {
        SCOPED_TRACE(testing::Message() << ini << " to " << end << " rpm");
        const PowerAverage a = AveragePower(t, {1, ini, end, 0, 0});
        ASSERT_TRUE(a.computed);
        EXPECT_TRUE(std::isnan(a.hp)) << a.hp;
        EXPECT_TRUE(std::isnan(a.tq)) << a.tq;
    }
    // Measured rows whose power is at or below 0 keep the window at 0.
    const ChartTest &idle = constant();
    for (int i = 0; i < kRows; ++i)
        m.setDataMatrix(i, m.FindCh(CH_POWER), -2.0f);
    const PowerAverage a = AveragePower(idle, {1, 0, 10000, 0, 0});
    EXPECT_EQ(a.hp, 0.0f);
    EXPECT_EQ(a.tq, 0.0f);
}

// Over a noisy rising speed the average stays within its rows, in windows
// of every length at every place; a torque without a value beside a power
// with one leaves the torque average a number.
TEST_F(SpeedWindows, ANoisyRisingSpeedAveragesWithinItsRows)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const ChartTest &t = noisyRise(seed);
        if (seed % 2 == 0)
            for (int i = 100; i < kRows; i += 7)
                m.setDataMatrix(i, m.FindCh(CH_TORQUE), std::nanf(""));
        for (const float length : {20.0f, 60.0f, 150.0f, 400.0f}) {
            for (float from = 2950; from + length < 3450; from += 13) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << from << " to "
                                                << from + length << " rpm");
                const PowerAverage a = AveragePower(t, {1, from, from + length, 0, 0});
                const Held rows = rowsAt(t, from, from + length);
                if (rows.power.empty())
                    continue;
                expectWithin(a.hp, rows.power);
                expectWithin(a.tq, rows.torque);
                if (HasFailure())
                    return;
            }
        }
    }
}

// A clean rising run is averaged as each row weighed by its speed step.
TEST_F(SpeedWindows, ARisingRunWeighsEachRowByItsSpeedStep)
{
    const ChartTest &t = runUp();
    double hp = 0, weight = 0;
    for (int k = 1; k < kRows; ++k) {
        const float x = t.channelAt(0)->RawAt(k), p = t.power()->RawAt(k);
        if (x < 1500 || x > 2500 || !(p > 0))
            continue;
        hp += double(x - t.channelAt(0)->RawAt(k - 1)) * p;
        weight += x - t.channelAt(0)->RawAt(k - 1);
    }
    ASSERT_GT(weight, 0);
    EXPECT_NEAR(AveragePower(t, {1, 1500, 2500, 0, 0}).hp, hp / weight, hp / weight * 1e-5);
}

} // namespace
