// The averaged test's axis and bins, without windows.
#include "mainapp/postrun/Averaging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

using namespace kv::postrun;

namespace
{

// Roller speeds from `from` to `to` over `count` samples; power and torque
// constant.
AverageTest ramp(float from, float to, int count, const QString &ratio = "1",
                 const QString &correction = "1", float power = 10, float torque = 10)
{
    AverageTest t;
    t.row = kv::analysis::emptyTestRow();
    t.row[13] = ratio;
    t.row[19] = correction;
    t.row[14] = "20";
    t.row[27] = "110";
    t.count = count;
    for (int j = 0; j < count; ++j)
        t.roller.push_back(from + (to - from) * float(j) / float(count - 1));
    t.channels[50].assign(size_t(count), power);
    t.channels[51].assign(size_t(count), torque);
    return t;
}

TEST(Averaging, OneBinPerUnitOfMeanRollerSpeed)
{
    const std::vector<AverageTest> tests{ramp(500, 2500, 5000), ramp(500, 2500, 5000)};
    const auto axis = averageAxis(tests, nullptr);
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->start, 500);
    EXPECT_EQ(axis->N, 2000);
    EXPECT_FLOAT_EQ(axis->s, 1.0f);
    EXPECT_DOUBLE_EQ(axis->R, 1.0);
    EXPECT_FLOAT_EQ(axis->temperature, 20.0f);
    kv::analysis::TestRow row = kv::analysis::emptyTestRow();
    writeAverageRow(*axis, row);
    EXPECT_EQ(row[14], " 20");
    EXPECT_EQ(row[27], "110");
}

TEST(Averaging, TheLastCheckedTestCapsTheSamples)
{
    const std::vector<AverageTest> tests{ramp(500, 2500, 5000), ramp(500, 2500, 1500)};
    const auto axis = averageAxis(tests, nullptr);
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->N, 1500);
    EXPECT_FLOAT_EQ(axis->s, 0.75f);
    // The other order: the longer test decides, no cap.
    const auto other = averageAxis({tests[1], tests[0]}, nullptr);
    EXPECT_EQ(other->N, 2000);
}

TEST(Averaging, ANarrowSpanStillGivesAHundredSamples)
{
    const auto axis = averageAxis({ramp(1000, 1040, 500), ramp(1000, 1040, 500)}, nullptr);
    EXPECT_EQ(axis->N, 100);
}

TEST(Averaging, PowerTakesEachTestsCorrectionFactor)
{
    const std::vector<AverageTest> tests{ramp(500, 2500, 5000, "1", "1.05"),
                                         ramp(500, 2500, 5000, "1", "1")};
    const auto axis = averageAxis(tests, nullptr);
    const std::vector<float> power = averageChannel(tests, *axis, 50, 0);
    ASSERT_EQ(power.size(), 2000u);
    EXPECT_FLOAT_EQ(power[1000], 10.25f);
    // Lambda-like channels are averaged as stored.
    std::vector<AverageTest> other = tests;
    for (AverageTest &t : other)
        t.channels[60] = t.channels[50];
    EXPECT_FLOAT_EQ(averageChannel(other, *axis, 60, 0)[1000], 10.0f);
}

TEST(Averaging, TorqueModeScalesByTheMeanRatio)
{
    // Engine speeds 1000..3000 in both: ratio 1 on the first, 2 on the second.
    const std::vector<AverageTest> tests{ramp(1000, 3000, 4000, "1"), ramp(500, 1500, 4000, "2")};
    const auto axis = averageAxis(tests, nullptr);
    ASSERT_DOUBLE_EQ(axis->R, 1.5);
    const int mid = axis->N / 2;
    EXPECT_FLOAT_EQ(averageChannel(tests, *axis, 51, 0)[size_t(mid)], 10.0f);
    // 10 * 1.5 / 1 and 10 * 1.5 / 2.
    EXPECT_FLOAT_EQ(averageChannel(tests, *axis, 51, 1)[size_t(mid)], 11.25f);
}

TEST(Averaging, ATestLackingAChannelIsLeftOutOfItsMean)
{
    std::vector<AverageTest> tests{ramp(500, 2500, 5000), ramp(500, 2500, 5000)};
    tests[1].channels.erase(51);
    const auto axis = averageAxis(tests, nullptr);
    EXPECT_FLOAT_EQ(averageChannel(tests, *axis, 51, 0)[1000], 10.0f);
}

TEST(Averaging, EachBinIsTheMeanOfTheTestsThatReachIt)
{
    // One bin per rpm from 500 to 2500; the second test starts at 1500,
    // the third ends at 1500 and alone holds channel 60.
    std::vector<AverageTest> tests{ramp(500, 2500, 5000, "1", "1", 10),
                                   ramp(1500, 2500, 5000, "1", "1", 40),
                                   ramp(500, 1500, 5000, "1", "1", 10)};
    tests[2].channels[60].assign(5000, 5.0f);
    const auto axis = averageAxis(tests, nullptr);
    ASSERT_EQ(axis->start, 500);
    ASSERT_EQ(axis->N, 2000);
    const std::vector<float> power = averageChannel(tests, *axis, 50, 0);
    EXPECT_FLOAT_EQ(power[500], 10.0f) << "1000 rpm: the first and the third";
    EXPECT_FLOAT_EQ(power[1800], 25.0f) << "2300 rpm: the first and the second";
    const std::vector<float> other = averageChannel(tests, *axis, 60, 0);
    EXPECT_FLOAT_EQ(other[500], 5.0f);
    EXPECT_FLOAT_EQ(other[1800], 0.0f) << "a bin no test reaches stays empty";
}

// Where the ratios agree, the roller speed is the bin's own; where they
// differ, each bin holds the mean of the tests' own roller speeds there, so
// the average never runs faster or slower than its tests.
TEST(Averaging, TheRollerSpeedsStayWithinTheTests)
{
    const struct {
        const char *first, *second;
        bool agree;
    } cases[] = {{"3", "3", true}, {"3.01", "3.04", false}, {"1", "2", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " and " + c.second);
        const std::vector<AverageTest> tests{ramp(500, 2500, 3000, c.first),
                                             ramp(600, 2400, 3000, c.second)};
        const auto axis = averageAxis(tests, nullptr);
        ASSERT_TRUE(axis);
        const std::vector<float> speeds = averageRollerSpeeds(tests, *axis);
        ASSERT_EQ(speeds.size(), size_t(axis->N));
        for (int j = 0; j < axis->N; ++j) {
            if (c.agree) {
                ASSERT_FLOAT_EQ(speeds[size_t(j)], float(averageRoller(*axis, j))) << j;
                continue;
            }
            ASSERT_GE(speeds[size_t(j)], 500.0f) << j;
            ASSERT_LE(speeds[size_t(j)], 2500.0f) << j;
        }
    }
}

TEST(Averaging, ANonPositiveMeanRatioIsRefused)
{
    QString error;
    EXPECT_FALSE(averageAxis({ramp(500, 2500, 100, "-1"), ramp(500, 2500, 100, "-2")}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(averageAxis({}, &error));
}

// A roller or power sample that is not a finite number (the first row, the
// fastest, a row past a block edge) makes no part of the axis or the bins:
// the average is the one of the tests with the sample's neighbour instead.
TEST(Averaging, ASampleThatIsNotANumberTakesNoPart)
{
    const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    const struct {
        const char *what;
        int row, neighbour;
    } rows[] = {{"first row", 0, 1}, {"fastest row", 2999, 2998}, {"block edge", 256, 255}};
    const std::vector<AverageTest> clean{ramp(500, 2500, 3000), ramp(400, 2600, 3000)};
    for (const int code : {-1, 50})
        for (const auto &r : rows)
            for (const float b : bad) {
                SCOPED_TRACE(std::string(code < 0 ? "roller " : "power ") + r.what + " " +
                             std::to_string(b));
                std::vector<AverageTest> tests = clean, expected = clean;
                std::vector<float> &samples =
                    code < 0 ? tests[0].roller : tests[0].channels[code];
                std::vector<float> &held =
                    code < 0 ? expected[0].roller : expected[0].channels[code];
                samples[size_t(r.row)] = b;
                held[size_t(r.row)] = held[size_t(r.neighbour)];
                const auto axis = averageAxis(tests, nullptr);
                const auto want = averageAxis(expected, nullptr);
                ASSERT_TRUE(axis && want);
                EXPECT_EQ(axis->vmin, want->vmin);
                EXPECT_EQ(axis->vmax, want->vmax);
                EXPECT_EQ(axis->N, want->N);
                EXPECT_EQ(axis->start, want->start);
                EXPECT_THAT(averageChannel(tests, *axis, 50, 0),
                            testing::Pointwise(testing::NanSensitiveFloatEq(),
                                               averageChannel(expected, *want, 50, 0)));
            }
}

// A run up from 2000 to 8000 rpm over 1200 rows and a coast-down of 300
// rows after it; power and torque follow the speed, times `scale`, and are
// negative while coasting.
AverageTest runAndCoast(float scale)
{
    constexpr int kUp = 1200, kCount = 1500;
    AverageTest t = ramp(2000, 8000, kCount);
    t.channels[50].clear();
    t.channels[51].clear();
    for (int j = 0; j < kCount; ++j) {
        const float v = j < kUp ? 2000.0f + 5.0f * float(j) : 8000.0f - 4.0f * float(j - kUp + 1);
        const double x = std::numbers::pi * (v - 2000.0f) / 6000.0f;
        t.roller[size_t(j)] = v;
        t.channels[50].push_back(j < kUp ? scale * float(10 + 100 * std::sin(x / 2)) : -32.6f);
        t.channels[51].push_back(j < kUp ? scale * float(8 + 3 * std::sin(x)) : -3.1f);
    }
    return t;
}

// The largest of the bins that hold a value.
float largest(const std::vector<float> &bins)
{
    float out = -std::numeric_limits<float>::infinity();
    for (const float x : bins)
        if (!std::isnan(x))
            out = std::max(out, x);
    return out;
}

// Rows `first` to `last` written over noise: the speed straight from the
// row before to the row after, no power or torque.
void writeOverNoise(AverageTest &t, int first, int last)
{
    const float from = t.roller[size_t(first - 1)], to = t.roller[size_t(last + 1)];
    for (int j = first; j <= last; ++j) {
        t.roller[size_t(j)] = from + (to - from) * float(j - first + 1) / float(last - first + 2);
        t.channels[50][size_t(j)] = std::nanf("");
        t.channels[51][size_t(j)] = std::nanf("");
    }
}

// A noisy test averaged with two clean ones: over the speeds its span
// crosses, each bin is the clean tests' mean, never the first row after the
// span held back over them.
TEST(Averaging, ANoiseSpanGivesItsBinsNothingFromItsTest)
{
    const struct {
        const char *what;
        int first, last;
    } spans[] = {
        {"into the coast-down", 420, 1210},
        {"inside the run", 300, 700},
        {"at the run's start", 1, 150},
    };
    for (const auto &span : spans) {
        SCOPED_TRACE(span.what);
        const std::vector<AverageTest> clean{runAndCoast(0.99f), runAndCoast(1.01f)};
        std::vector<AverageTest> tests{clean[0], runAndCoast(1.0f), clean[1]};
        const float from = tests[1].roller[size_t(span.first - 1)];
        const float to = tests[1].roller[size_t(span.last + 1)];
        writeOverNoise(tests[1], span.first, span.last);
        const auto axis = averageAxis(tests, nullptr);
        ASSERT_TRUE(axis);
        for (const int code : {50, 51}) {
            SCOPED_TRACE(code);
            const std::vector<float> average = averageChannel(tests, *axis, code, 0);
            const std::vector<float> cleanMean = averageChannel(clean, *axis, code, 0);
            int checked = 0, off = 0, first = -1;
            for (int j = 0; j < axis->N; ++j) {
                const double v = averageRoller(*axis, j);
                if (v < from || v > to)
                    continue;
                ++checked;
                if (std::abs(average[size_t(j)] - cleanMean[size_t(j)]) >
                    std::abs(cleanMean[size_t(j)]) * 0.005) {
                    ++off;
                    first = first < 0 ? j : first;
                }
            }
            EXPECT_GT(checked, 20);
            EXPECT_EQ(off, 0) << "the first at " << averageRoller(*axis, first) << " rpm: "
                              << average[size_t(std::max(first, 0))] << " where the clean hold "
                              << cleanMean[size_t(std::max(first, 0))];
            EXPECT_NEAR(largest(average), largest(cleanMean), largest(cleanMean) * 0.005);
        }
    }
}

// An average's bins, never 0: none has a value between the speeds of
// `empty`, every one has a value between those of `held`; returns how many
// have none.
int checkBins(const std::vector<float> &average, const AverageAxis &axis,
              std::pair<double, double> empty, std::pair<double, double> held)
{
    int none = 0;
    for (int j = 0; j < axis.N; ++j) {
        const double v = averageRoller(axis, j);
        const float x = average[size_t(j)];
        EXPECT_NE(x, 0.0f) << v << " rpm";
        if (v > empty.first && v < empty.second)
            EXPECT_TRUE(std::isnan(x)) << v << " rpm: " << x;
        if (v > held.first && v < held.second)
            EXPECT_TRUE(std::isfinite(x)) << v << " rpm";
        none += std::isnan(x) ? 1 : 0;
    }
    return none;
}

// Two noisy tests whose spans overlap: the bins both spans cross have no
// power or torque, never 0, and the bins one of them crosses the other's.
TEST(Averaging, BinsThatBothSpansCrossHaveNoValue)
{
    std::vector<AverageTest> tests{runAndCoast(0.99f), runAndCoast(1.01f)};
    writeOverNoise(tests[0], 300, 700);
    writeOverNoise(tests[1], 500, 900);
    // Rows 500 to 700 of both: 4500 to 5500 rpm, and the next row's step.
    const auto axis = averageAxis(tests, nullptr);
    ASSERT_TRUE(axis);
    for (const int code : {50, 51}) {
        SCOPED_TRACE(code);
        EXPECT_GT(checkBins(averageChannel(tests, *axis, code, 0), *axis, {4510, 5490}, {2010, 3490}),
                  200);
    }
}

// A stretch where a test holds neither a roller speed nor a power (a
// damaged file): the bins between the rows around it hold nothing from
// that test, never the value of the first row after it.
TEST(Averaging, BinsAcrossAStretchWithoutRollerSpeedStayEmpty)
{
    const struct {
        const char *what;
        int first, last;
    } stretches[] = {{"inside the run", 300, 700}, {"up to the run's top", 900, 1190}};
    for (const auto &stretch : stretches) {
        SCOPED_TRACE(stretch.what);
        std::vector<AverageTest> tests{runAndCoast(1.0f)};
        AverageTest &t = tests[0];
        const float from = t.roller[size_t(stretch.first - 1)];
        const float to = t.roller[size_t(stretch.last + 1)];
        for (int j = stretch.first; j <= stretch.last; ++j)
            for (std::vector<float> *samples : {&t.roller, &t.channels[50], &t.channels[51]})
                (*samples)[size_t(j)] = std::nanf("");
        const auto axis = averageAxis(tests, nullptr);
        ASSERT_TRUE(axis);
        for (const int code : {50, 51}) {
            SCOPED_TRACE(code);
            EXPECT_GT(checkBins(averageChannel(tests, *axis, code, 0), *axis,
                                {from + 10.0, to - 10.0}, {to + 20.0, 7900}),
                      100);
        }
    }
}

// Tests whose ratios differ, each with its engine speeds: no bin of the
// average stands at 0 rpm or holds a power or torque of 0.
TEST(Averaging, TestsOfDifferentRatiosGiveNoBinAtZeroRpm)
{
    const struct {
        const char *first, *second;
        int count;
    } cases[] = {{"3.01", "3.04", 3000}, {"1", "2", 3000}, {"2.5", "3", 600}, {"3", "3", 600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " and " + c.second);
        std::vector<AverageTest> tests{ramp(500, 2500, c.count, c.first),
                                       ramp(600, 2400, c.count, c.second)};
        for (AverageTest &t : tests) {
            const float r = testRatio(t.row);
            for (const float v : t.roller)
                t.channels[49].push_back(v * r);
        }
        const auto axis = averageAxis(tests, nullptr);
        ASSERT_TRUE(axis);
        const std::vector<float> engine = averageChannel(tests, *axis, 49, 0);
        const std::vector<float> roller = averageRollerSpeeds(tests, *axis);
        const float firstRatio = testRatio(tests[0].row);
        for (int j = 0; j < axis->N; ++j) {
            ASSERT_GE(engine[size_t(j)], 500 * firstRatio * 0.999f) << j;
            ASSERT_GT(roller[size_t(j)], 0) << j;
        }
        for (const int code : {50, 51})
            for (const float x : averageChannel(tests, *axis, code, 0))
                ASSERT_NE(x, 0.0f) << code;
    }
}

TEST(Averaging, TestsWithoutASpeedAboveZeroAreRefused)
{
    std::vector<AverageTest> tests{ramp(500, 2500, 100), ramp(500, 2500, 100)};
    for (AverageTest &t : tests)
        t.roller.assign(t.roller.size(), std::nanf(""));
    tests[1].roller[10] = std::numeric_limits<float>::infinity();
    QString error;
    EXPECT_FALSE(averageAxis(tests, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Averaging, SpeedsBeyondTheLimitStayInsideTheBins)
{
    // A wild roller sample cannot push the sample and hold past the bins.
    std::vector<AverageTest> tests{ramp(500, 2500, 500), ramp(500, 2500, 500)};
    tests[0].roller[250] = 1e9f;
    const auto axis = averageAxis(tests, nullptr);
    EXPECT_EQ(averageChannel(tests, *axis, 50, 0).size(), size_t(axis->N));
}

} // namespace
