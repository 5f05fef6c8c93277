// Inputs that once crashed, wrapped or stalled the model.
#include "chartcontrol/model/ChartModel.h"

#include "TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace kv::chart;

namespace
{

// Each test works in a temporary home directory, and path() names files inside it.
class HostileInput : public kv::test::TempHomeTest
{
protected:
    HostileInput()
    {
        // The third hook counts memory errors, so tests can check how often an allocation failure
        // is reported.
        m.setHooks({{}, {}, [this] { ++memoryErrors; }});
    }
    QString path(const char *name) const
    {
        return QString::fromStdString(home.root()) + QLatin1Char('/') + QLatin1String(name);
    }

    ChartModel m;
    int memoryErrors = 0;
};

} // namespace

// The roller keeps no samples, so the file holds "H#" plus the engine's three floats, 2 + 12 = 14
// bytes, and loads back the 4.5 written at row 2.
TEST_F(HostileInput, ChannelWithoutSamplesSavesAndLoads)
{
    m.AddTest(3);
    m.AddCh(CH_ROLLER, 0);
    m.AddCh(CH_ENGINE, 0);
    m.setInfo(0, chcount, 0);
    m.setDataMatrix(2, 1, 4.5f);
    ASSERT_TRUE(m.Save(path("empty.kv1"), QStringLiteral("H")));
    QFile f(path("empty.kv1"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 2 + 3 * 4); // "H#" and the engine's three samples
    ASSERT_TRUE(m.Load(path("empty.kv1")));
    EXPECT_EQ(m.DataMatrix(2, 1), 4.5f);
}

// A rate of -50 is refused and 50 stays. A later setCount still applies.
TEST_F(HostileInput, NegativeRateIsRefused)
{
    m.AddTest(10);
    m.AddCh(CH_ROLLER, 0);
    m.setInfo(0, chfreq, -50);
    EXPECT_EQ(m.Info(0, chfreq).toInt(), 50);
    m.setCount(8);
    EXPECT_EQ(m.Info(0, chcount).toInt(), 8);
}

// Keys cycle through 0..kKeyCount-1 across 40000 adds. Each returned index stays below
// kMaxChannels, and -1 may appear only once the test is full. The channel count stops at
// kMaxChannels, and every key can still be found afterwards.
TEST_F(HostileInput, ChannelsPerTestAreBounded)
{
    m.AddTest(1);
    for (int i = 0; i < 40000; ++i) {
        const std::int16_t index = m.AddCh(static_cast<std::int16_t>(i % kKeyCount), 0);
        ASSERT_GE(index, i < kMaxChannels ? 0 : -1) << i;
        ASSERT_LT(index, kMaxChannels) << i;
    }
    EXPECT_EQ(m.Test(TD_Channels).toInt(), kMaxChannels);
    EXPECT_EQ(m.currentTest()->channelCount(), kMaxChannels);
    for (int key = 0; key < kKeyCount; ++key)
        EXPECT_GE(m.FindCh(static_cast<std::int16_t>(key)), 0) << key;
}

// An index of SHRT_MAX adds nothing. kMaxChannels - 1 grows the live table to exactly kMaxChannels
// without reporting a memory error.
TEST_F(HostileInput, LiveTableGrowsOnlyWithinTheBound)
{
    m.setGch(SHRT_MAX, chname, QStringLiteral("far"));
    EXPECT_EQ(m.liveTest().channelCount(), 0);
    m.setGch(kMaxChannels - 1, chname, QStringLiteral("last"));
    EXPECT_EQ(m.liveTest().channelCount(), kMaxChannels);
    EXPECT_EQ(m.gch(kMaxChannels - 1, chname).toString(), QStringLiteral("last"));
    EXPECT_EQ(memoryErrors, 0);
}

// INT_MAX samples cannot be allocated, yet the channel is added at index 1 with its announced
// count. Its reads give 0 and setCount cannot shrink it. The failure is reported once for the
// whole test.
TEST_F(HostileInput, HugeAnnouncedCountKeepsItsCountAndIsReportedOnce)
{
    m.AddTest(10);
    m.AddCh(CH_ROLLER, 0);
    EXPECT_EQ(m.AddCh(CH_ENGINE, INT_MAX), 1);
    EXPECT_EQ(memoryErrors, 1);
    EXPECT_EQ(m.Info(1, chcount).toInt(), INT_MAX);
    EXPECT_EQ(m.DataMatrix(5, 1), 0.0f);
    m.setCount(5);
    EXPECT_EQ(m.Info(1, chcount).toInt(), INT_MAX); // no samples to shrink
    m.AddCh(CH_POWER, 0);
    m.setGch(2, chname, QStringLiteral("x"));
    EXPECT_EQ(memoryErrors, 1); // not again for later channels

    // Neither written with a shifted block nor read for 2^31 samples.
    EXPECT_FALSE(m.Save(path("huge.kv1"), QStringLiteral("H")));
    EXPECT_FALSE(QFile::exists(path("huge.kv1")));
    QFile f(path("huge.kv1"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("H#\x00\x00\x80\x3f", 6);
    f.close();
    EXPECT_FALSE(m.Load(path("huge.kv1")));
    EXPECT_EQ(m.lastLoadResult(), LoadResult::TooLarge);
}

// The roller's 20 samples exist, but the power channels sized for INT_MAX rows cannot be
// allocated. Two more reports follow, and power reads as 0.
TEST_F(HostileInput, PowerRunsOverTheSamplesPresentOnly)
{
    m.AddTest(INT_MAX); // announced, never allocated
    m.setTest(TD_Recalculable, 1);
    m.AddCh(CH_ROLLER, 20);
    for (int i = 0; i < 20; ++i)
        m.setDataMatrix(i, 0, 100.0f * static_cast<float>(i));
    m.HPcalculate(); // the power channels cannot be allocated: nothing to process
    EXPECT_EQ(memoryErrors, 2);
    EXPECT_EQ(m.DataMatrix(10, m.FindCh(CH_POWER)), 0.0f);
}

// (INT_MAX + 32768) / 50 is about 4.3e7 s, so the sum must not wrap in int32.
TEST_F(HostileInput, DurationOfAnExtremePositionDoesNotOverflow)
{
    m.AddTest(10);
    m.AddCh(CH_ROLLER, 0);
    m.setInfo(0, chpos, INT_MAX);
    m.setTest(TD_PreCount, SHRT_MIN);
    const double d = m.currentTest()->Duration();
    EXPECT_TRUE(std::isfinite(d));
    EXPECT_GT(d, 4e7);
}

// The roller rises 100 per sample, reading 1000 at 10 and 1100 at 11, so 1050 is crossed after
// index 10. The search stops at the 40 samples present, not at the announced INT_MAX rows.
TEST_F(HostileInput, CursorSearchRunsOverTheSamplesPresent)
{
    m.AddTest(INT_MAX); // announced, far beyond the roller's samples
    m.AddCh(CH_ROLLER, 40);
    for (int i = 0; i < 40; ++i)
        m.setDataMatrix(i, 0, 100.0f * static_cast<float>(i));
    // The roller crosses 1050 rpm between samples 10 and 11.
    EXPECT_EQ(m.currentTest()->CrossingIndex(0, 1050.0f, 0.0f), 10);
}
