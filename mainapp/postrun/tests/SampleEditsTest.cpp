// The sample arithmetic of the test edits.
#include "mainapp/postrun/SampleEdits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace kv::postrun;

namespace
{

std::vector<float> level(int count, float v)
{
    return std::vector<float>(size_t(count), v);
}

TEST(SampleEdits, SpikeFilter)
{
    const struct {
        const char *what;
        std::vector<float> tail;     // samples from 50 on
        std::vector<float> expected; // the same samples after the filter
    } cases[] = {
        {"constant level", {100, 100, 100, 100, 100}, {100, 100, 100, 100, 100}},
        {"one spike of twice the level", {100, 200, 100, 100, 100}, {100, 100, 100, 100, 100}},
        {"a step taken after three",
         {100, 200, 200, 200, 200, 200, 200},
         {100, 100, 100, 100, 200, 200, 200}},
        {"zeros taken at the fourth", {100, 0, 0, 0, 0, 0, 0}, {100, 100, 100, 100, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        std::vector<float> x = level(50, 7);
        x.insert(x.end(), c.tail.begin(), c.tail.end());
        x.push_back(999); // the last sample is not visited
        filterGlitches(x, int(x.size()));
        std::vector<float> got(x.begin() + 50, x.end() - 1);
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(x[49], 7) << c.what;
        EXPECT_EQ(x.back(), 999) << c.what;
    }
}

TEST(SampleEdits, SpikeFilterStopsAtTheStoredLength)
{
    std::vector<float> x = level(60, 100);
    x[55] = 300;
    filterGlitches(x, 55); // the grid's length ends before the spike
    EXPECT_EQ(x[55], 300);
    filterGlitches(x, 100000); // a length beyond the samples is bounded
    EXPECT_EQ(x[55], 100);
}

TEST(SampleEdits, LowPassKeepsTheFirstThreeSamples)
{
    std::vector<float> x{8, 4, 2, 10, 0};
    lowPass(x, 1);
    EXPECT_EQ(x, (std::vector<float>{8, 4, 2, 6, 3}));
}

// A sample that is not a finite number, anywhere the filters and the lambda
// curve reach: each leaves it in its place and gives every other sample what it gives
// them without it.
TEST(SampleEdits, FiltersLeaveASampleThatIsNotANumberOutOfTheirRecurrences)
{
    const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    const struct {
        const char *filter;
        std::function<void(std::vector<float> &)> apply;
        std::vector<int> rows; // from the first row each filter changes
    } filters[] = {
        {"low pass", [](std::vector<float> &x) { lowPass(x, 15); }, {2, 3, 50, 150, 298, 299}},
        {"spike filter",
         [](std::vector<float> &x) { filterGlitches(x, int(x.size())); },
         {50, 51, 150, 297, 298}},
        {"lambda curve",
         [](std::vector<float> &x) {
             std::vector<float> lambda(x.size(), 0.0f);
             lambdaCurve(x, lambda, 1500.0f, 3);
             x = lambda;
         },
         {49, 50, 150, 299}},
    };
    std::vector<float> run;
    for (int i = 0; i < 300; ++i)
        run.push_back(float(1000 + 20 * i + (i % 7 == 0 ? 900 : 0)));
    for (const auto &f : filters)
        for (const int at : f.rows)
            for (const float b : bad) {
                SCOPED_TRACE(std::string(f.filter) + " at " + std::to_string(at) + " " +
                             std::to_string(b));
                std::vector<float> without = run;
                without.erase(without.begin() + at);
                f.apply(without);
                without.insert(without.begin() + at, b);
                std::vector<float> x = run;
                x[size_t(at)] = b;
                f.apply(x);
                for (size_t i = 0; i < x.size(); ++i) {
                    if (int(i) == at)
                        EXPECT_TRUE(std::isnan(b) ? std::isnan(x[i]) : x[i] == b);
                    else
                        ASSERT_EQ(x[i], without[i]) << i;
                }
            }
}

TEST(SampleEdits, EngineFromRoller)
{
    const std::vector<float> roller{100, 200, 300, 400};
    std::vector<float> engine(4, -1);
    EXPECT_EQ(engineFromRoller(roller, engine, 3, 2.5f, false), 750);
    EXPECT_EQ(engine, (std::vector<float>{250, 500, 750, -1}));
    EXPECT_FLOAT_EQ(engineFromRoller(roller, engine, 4, 2.5f, true), 1000 * 1.609f);
    EXPECT_FLOAT_EQ(engine[0], 250 * 1.609f);
    EXPECT_FLOAT_EQ(engine[3], 1000 * 1.609f); // nothing is clipped
}

TEST(SampleEdits, SlipShiftsByItsMinimumOnlyWithoutOffset)
{
    std::vector<float> roller = level(400, 100), engine = level(400, 103);
    engine[200] = 102; // 2 % here, 3 % elsewhere
    const std::vector<float> shifted = slipCurve(roller, engine, 1.0, true);
    EXPECT_FLOAT_EQ(shifted[200], 0);
    EXPECT_NEAR(shifted[100], 1, 1e-4);
    EXPECT_NEAR(shifted[50], -2, 1e-4); // before the run: 0, moved down too
    const std::vector<float> plain = slipCurve(roller, engine, 1.0, false);
    EXPECT_NEAR(plain[200], 2, 1e-4);

    roller[300] = 1; // a stopped roller clears the sample before it too
    const std::vector<float> stopped = slipCurve(roller, engine, 1.0, false);
    EXPECT_EQ(stopped[299], 0);
    EXPECT_EQ(stopped[300], 0);
    EXPECT_NE(stopped[301], 0);
}

TEST(SampleEdits, Lambda)
{
    std::vector<float> lambda = level(60, 5);
    lambdaCurve(level(60, 14.88f), lambda, 12.4f, 0);
    EXPECT_NEAR(lambda[49], 20, 1e-3);
    EXPECT_EQ(lambda[48], 5);
    // No input: every step clears the sample before it.
    lambda = level(60, 5);
    lambdaCurve({}, lambda, 12.4f, 2);
    for (int i = 48; i < 59; ++i)
        EXPECT_EQ(lambda[size_t(i)], 0) << i;
    EXPECT_EQ(lambda[59], 5);
    EXPECT_EQ(lambda[47], 5);
}

} // namespace
