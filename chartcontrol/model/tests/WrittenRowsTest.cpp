// Rows the program wrote over a gap in what the bench sent measure nothing:
// power and torque hold no value wherever the smoothing takes such a row
// in, and neither a maximum nor the ratio histogram takes them.
#include "chartcontrol/model/ChartModel.h"
#include "chartcontrol/model/PowerAverage.h"
#include "chartcontrol/model/RowSpans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kv::chart;

namespace
{

TEST(RowSpans, SpansMergeAndTellWhatTheyMeet)
{
    RowSpans s;
    s.add(40, 50);
    s.add(10, 12);
    s.add(5, 4); // no rows
    s.add(13, 14); // touches 10..12
    s.add(48, 60); // overlaps 40..50
    EXPECT_EQ(s.spans(), (std::vector<RowSpan>{{10, 14}, {40, 60}}));
    const struct {
        int from, to;
        bool meets;
    } cases[] = {{0, 9, false},  {0, 10, true},   {14, 39, true}, {15, 39, false},
                 {61, 90, false}, {60, 60, true}, {20, 30, false}, {0, 100, true}};
    for (const auto &c : cases)
        EXPECT_EQ(s.meets(c.from, c.to), c.meets) << c.from << ".." << c.to;
    s.add(0, 100);
    EXPECT_EQ(s.spans(), (std::vector<RowSpan>{{0, 100}}));
}

// A run-up whose power peaks near row 150: a span over the peak holds the
// straight line the program draws between the speeds around it, and the
// engine held at its last value before the span.
class WrittenRows : public ::testing::Test
{
protected:
    static constexpr int kRows = 300;
    static constexpr float kRatio = 2.5f;

    static float speed(int i)
    {
        // Acceleration falls with speed: power rises, then falls.
        const double t = i * 0.02;
        return float(400 + 3000 * (1 - std::exp(-t / 2.0)));
    }

    void record(int hf, int lowPass2, const RowSpan *span)
    {
        m.AddTest(kRows);
        m.AddCh(CH_ROLLER, 0);
        m.AddCh(CH_ENGINE, 0);
        m.AddCh(CH_POWER, 0);
        m.AddCh(CH_TORQUE, 0);
        const std::int16_t roller = m.FindCh(CH_ROLLER);
        const std::int16_t engine = m.FindCh(CH_ENGINE);
        for (int i = 0; i < kRows; ++i) {
            float v = speed(i);
            float e = kRatio * v;
            if (span != nullptr && i >= span->first && i <= span->last) {
                const float from = speed(span->first - 1);
                const float to = speed(span->last + 1);
                const float k = float(i - span->first + 1) / float(span->last - span->first + 2);
                v = from + (to - from) * k;
                e = kRatio * 0.6f * from; // held, and not the bench's ratio
            }
            m.setDataMatrix(i, roller, v);
            m.setDataMatrix(i, engine, e);
        }
        m.setTest(TD_HFfilter, hf);
        m.setTest(TD_LowPass2, lowPass2);
        m.setTest(TD_Inertia, 3.0f);
        if (span != nullptr)
            m.currentTest()->writtenRows.add(span->first, span->last);
        m.HPcalculate();
    }

    ChartModel m;
};

TEST_F(WrittenRows, PowerAndTorqueHoldNoValueAsFarAsTheSmoothingTakesTheSpanIn)
{
    const struct {
        int hf, lowPass2;
        RowSpan span;
    } cases[] = {{0, 0, {140, 160}},  {3, 0, {140, 160}}, {10, 0, {100, 150}},
                 {10, 1, {145, 155}}, {5, 1, {20, 200}},  {2, 1, {150, 150}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "HF " << c.hf << ", second low pass " << c.lowPass2
                                        << ", rows " << c.span.first << ".." << c.span.last);
        record(c.hf, c.lowPass2, nullptr);
        const ChartTest &clean = *m.currentTest();
        record(c.hf, c.lowPass2, &c.span);
        const ChartTest &noisy = *m.currentTest();
        const int delay = noisy.state.delay;
        // The smoothing reaches the delay's rows either way, the speed
        // difference one update further on; a row the second low pass
        // averages with such a row holds none either.
        const int update = c.lowPass2 != 0 ? 2 : 1;
        const int averaged = c.lowPass2 != 0 ? 1 : 0;
        const int before = c.span.first - delay - averaged;
        const int after = c.span.last + delay + update + averaged;
        for (int i = 3; i < kRows - delay; ++i) {
            const float p = noisy.power()->RawAt(i);
            const float q = noisy.torque()->RawAt(i);
            if (i == before || i == after) {
                EXPECT_EQ(std::isnan(p), std::isnan(q)) << "row " << i;
                continue;
            }
            if (i >= before && i <= after) {
                EXPECT_TRUE(std::isnan(p)) << "row " << i << " holds " << p;
                EXPECT_TRUE(std::isnan(q)) << "row " << i << " holds " << q;
                continue;
            }
            ASSERT_TRUE(std::isfinite(p)) << "row " << i;
            // Before the span the rows are the clean run's.
            if (i < before) {
                EXPECT_EQ(p, clean.power()->RawAt(i)) << "row " << i;
                EXPECT_EQ(q, clean.torque()->RawAt(i)) << "row " << i;
            }
        }
        // The span's own rows are drawn as written.
        EXPECT_FLOAT_EQ(noisy.roller()->RawAt(c.span.first),
                        speed(c.span.first - 1) +
                            (speed(c.span.last + 1) - speed(c.span.first - 1)) /
                                float(c.span.last - c.span.first + 2));
        // The maxima are values rows hold outside the rows with no value,
        // and never above the clean run's.
        for (const ChannelRecord *ch : {noisy.power(), noisy.torque()}) {
            const int at = ch->maxAT();
            EXPECT_TRUE(at <= before || at >= after) << "maximum at row " << at;
            EXPECT_EQ(ch->max(), ch->RawAt(at));
        }
        EXPECT_LE(noisy.power()->max(), clean.power()->max() * 1.0001f);
        EXPECT_LE(noisy.torque()->max(), clean.torque()->max() * 1.0001f);
        // The ratio histogram holds the bench's ratio alone.
        const int held = int(std::lround(kRatio * 0.6f * 100));
        for (int b = held - 5; b <= held + 5; ++b)
            EXPECT_EQ(noisy.histogramBin(b), 0.0f) << "bin " << b;
        EXPECT_FLOAT_EQ(noisy.Histo, kRatio);
    }
}

// A steady acceleration: the torque is the same on every measured row, and
// so is its average over a time window that holds rows without a value.
TEST_F(WrittenRows, ATimeAverageTakesTheMeasuredRowsOnly)
{
    m.AddTest(kRows);
    m.AddCh(CH_ROLLER, 0);
    m.AddCh(CH_POWER, 0);
    m.AddCh(CH_TORQUE, 0);
    for (int i = 0; i < kRows; ++i)
        m.setDataMatrix(i, 0, 1000.0f + 10.0f * float(i));
    m.setTest(TD_HFfilter, 2);
    m.setTest(TD_Inertia, 3.0f);
    m.currentTest()->writtenRows.add(140, 170);
    m.HPcalculate();
    const ChartTest &t = *m.currentTest();
    const float torque = t.torque()->RawAt(100);
    ASSERT_GT(torque, 0.0f);
    const PowerAverage clean = AveragePower(t, {2, 0, 0, 0.5f, 2.5f});
    EXPECT_NEAR(clean.tq, torque, torque * 1e-4f);
    const PowerAverage a = AveragePower(t, {2, 0, 0, 2.0f, 4.0f});
    EXPECT_NEAR(a.tq, torque, torque * 0.02f);
}

TEST_F(WrittenRows, CoastDownLossesTakeNoLossFromRowsWithoutValue)
{
    // Up to row 150, then coasting down, a span at the end: the losses'
    // end point lies before the rows with no value.
    m.setAddLosses(1);
    m.AddTest(kRows);
    m.AddCh(CH_ROLLER, 0);
    m.AddCh(CH_POWER, 0);
    m.AddCh(CH_TORQUE, 0);
    for (int i = 0; i < kRows; ++i)
        m.setDataMatrix(i, 0, i < 150 ? speed(i) : speed(150) - 4.0f * float(i - 150));
    m.setTest(TD_HFfilter, 3);
    m.setTest(TD_Inertia, 3.0f);
    m.currentTest()->writtenRows.add(kRows - 40, kRows - 5);
    m.HPcalculate();
    const ChartTest &t = *m.currentTest();
    ASSERT_GT(t.state.coastStart, 150);
    for (int i = 3; i < kRows - 40 - t.state.delay - 1; ++i)
        EXPECT_TRUE(std::isfinite(t.power()->RawAt(i))) << "row " << i;
    EXPECT_TRUE(std::isfinite(t.power()->max()));
}

} // namespace
