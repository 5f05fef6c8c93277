// A time window's average is the mean of the rows it holds: never above the
// largest of them, and no value where it holds none with a value.
#include "chartcontrol/model/ChartModel.h"
#include "chartcontrol/model/PowerAverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

} // namespace
