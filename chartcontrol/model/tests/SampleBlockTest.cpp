/*
 * Google Tests of how ChartModel saves and loads a test's file: header text, a '#' marker, then
 * the raw samples of the stored channels. Each case builds a test in a fresh model with AddTest,
 * AddCh and setDataMatrix, and writes a file into the fixture's temporary home, either by Save or
 * by hand. It then loads the file and checks the samples, lastLoadResult, the recorded path and
 * the recomputed figures. The cases cover which channels the block holds, the old 16-bit format,
 * short, malformed and missing files, extremes counted from the pre-count, and a failed write.
 */
#include "chartcontrol/model/ChartModel.h"

#include "FileSizeLimit.h"
#include "TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

using namespace kv::chart;

namespace
{

// Packs the floats into raw four-byte groups, the layout the expected sample blocks use; an empty
// list gives an empty array.
QByteArray floats(std::initializer_list<float> values)
{
    QByteArray out;
    for (float v : values) {
        char b[4];
        std::memcpy(b, &v, 4); // the build hosts are little-endian
        out.append(b, 4);
    }
    return out;
}

// Gives an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty expected content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own temporary home from TempHomeTest, and a fresh ChartModel in m.
class SampleBlock : public kv::test::TempHomeTest
{
protected:
    QString path(const char *name) const
    {
        return QString::fromStdString(home.root()) + QLatin1Char('/') + QLatin1String(name);
    }

    // A test with roller (2 samples) and a calculated channel 50.
    void makeTest(std::int16_t recalculable)
    {
        // setDataMatrix takes (row, channel, value): the roller holds 1.5 and -2, channel 1 holds
        // 7 and 8.
        m.AddTest(2);
        // The recalculable flag decides whether channel 1, marked chcalculated below, is written
        // to the block.
        m.setTest(TD_Recalculable, recalculable);
        m.AddCh(CH_ROLLER, 0);
        m.AddCh(CH_POWER, 0);
        m.setInfo(1, chcalculated, 1);
        m.setDataMatrix(0, 0, 1.5f);
        m.setDataMatrix(1, 0, -2.0f);
        m.setDataMatrix(0, 1, 7.0f);
        m.setDataMatrix(1, 1, 8.0f);
    }

    ChartModel m;
};

TEST_F(SampleBlock, SavesHeaderHashAndStoredChannels)
{
    // With recalculable set, the calculated channel is left out, so only the roller's two samples
    // follow the header and '#'; the ü is written as one byte.
    makeTest(1);
    ASSERT_TRUE(m.Save(path("a.kv1"), QStringLiteral("name=Prüfung\r\n")));
    EXPECT_EQ(readAll(path("a.kv1")), QByteArray("name=Pr\xFC"
                                                 "fung\r\n#") +
                                          floats({1.5f, -2.0f}));

    // With recalculable cleared, every channel is stored one after another: the roller's two
    // samples, then channel 1's.
    m.setTest(TD_Recalculable, 0);
    ASSERT_TRUE(m.Save(path("b.kv1"), QStringLiteral("h")));
    EXPECT_EQ(readAll(path("b.kv1")), QByteArray("h#") + floats({1.5f, -2.0f, 7.0f, 8.0f}));
}

TEST_F(SampleBlock, LoadsWhatWasSaved)
{
    makeTest(0);
    ASSERT_TRUE(m.Save(path("a.kv1"), QStringLiteral("x=1\r\n")));
    // The test is rebuilt with the same layout so Load reads the block into matching channels.
    makeTest(0);
    m.setDataMatrix(0, 0, 0.0f);
    ASSERT_TRUE(m.Load(path("a.kv1")));
    EXPECT_EQ(m.lastLoadResult(), LoadResult::Ok);
    EXPECT_FLOAT_EQ(m.DataMatrix(1, 0), -2.0f);
    EXPECT_FLOAT_EQ(m.DataMatrix(0, 1), 7.0f);
    // After loading, chpos equals the number of samples read, here 2.
    EXPECT_EQ(m.Info(0, chpos).toInt(), 2);
    EXPECT_EQ(m.Test(TD_Path).toString(), path("a.kv1"));
}

TEST_F(SampleBlock, TheHeaderNamesTheChannelsOfTheBlock)
{
    // The test would store both channels; the file's header names only 49.
    m.AddTest(2);
    m.setTest(TD_Recalculable, 1);
    m.AddCh(CH_ROLLER, 0);
    m.AddCh(CH_ENGINE, 0);
    const std::string file =
        home.writeFile("named.kv1", (QByteArray("h#") + floats({3, 4})).toStdString());
    // The channel list given to Load names the block's channels in place of the recalculable rule:
    // the block's two floats go to the engine channel, and the unlisted roller stays zero.
    const std::vector<std::int16_t> stored = {CH_ENGINE};
    ASSERT_TRUE(m.Load(QString::fromStdString(file), &stored));
    EXPECT_EQ(m.lastLoadResult(), LoadResult::Ok);
    EXPECT_FLOAT_EQ(m.DataMatrix(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(m.DataMatrix(0, 1), 3.0f);
    EXPECT_FLOAT_EQ(m.DataMatrix(1, 1), 4.0f);
}

TEST_F(SampleBlock, OldFilesHoldScaledSixteenBitSamples)
{
    const std::string file =
        home.writeFile("old.kv1", std::string("v=2.9\r\n#\x64\x00\xFC\xFF", 12));
    m.AddTest(2);
    // Version 2.9, on the test and in the header, makes Load read 16-bit integers and multiply
    // each by the channel's chloadfactor, 0.5 here.
    m.setTest(TD_Version, 2.9f);
    m.AddCh(CH_ENGINE, 0);
    m.setInfo(0, chloadfactor, 0.5f);
    ASSERT_TRUE(m.Load(QString::fromStdString(file)));
    EXPECT_FLOAT_EQ(m.DataMatrix(0, 0), 50.0f);
    EXPECT_FLOAT_EQ(m.DataMatrix(1, 0), -2.0f);
}

TEST_F(SampleBlock, ShortBlockIsZeroFilledAndReportedAsTruncated)
{
    // Two channels of two rows need four floats; only three are given.
    const QByteArray bytes = QByteArray("#") + floats({4.0f, 5.0f, 6.0f});
    const std::string file = home.writeFile("short.kv1", bytes.toStdString());
    m.AddTest(2);
    m.AddCh(CH_ENGINE, 0);
    m.AddCh(65, 0);
    // Load still succeeds but reports Truncated: channel 65 sorts after the engine, gets 6.0 and
    // then zero.
    EXPECT_TRUE(m.Load(QString::fromStdString(file)));
    EXPECT_EQ(m.lastLoadResult(), LoadResult::Truncated);
    const std::int16_t last = m.FindCh(65);
    EXPECT_FLOAT_EQ(m.DataMatrix(0, last), 6.0f);
    EXPECT_FLOAT_EQ(m.DataMatrix(1, last), 0.0f);
}

TEST_F(SampleBlock, FileWithoutHashFailsAndZeroFills)
{
    const std::string file =
        home.writeFile("nohash.kv1", "name=x\r\n" + floats({4, 5}).toStdString());
    m.AddTest(2);
    m.AddCh(CH_ENGINE, 0);
    m.setDataMatrix(0, 0, 9.0f);
    // Without a '#' the load fails, and samples already in the test are zeroed: 9 becomes 0.
    EXPECT_FALSE(m.Load(QString::fromStdString(file)));
    EXPECT_EQ(m.lastLoadResult(), LoadResult::NoSampleBlock);
    EXPECT_FLOAT_EQ(m.DataMatrix(0, 0), 0.0f);
}

TEST_F(SampleBlock, MissingFileFailsButStillRecalculates)
{
    int adjusted = 0;
    // The second of the three hooks is counted; the test expects it to run once even though the
    // open fails.
    m.setHooks({{}, [&adjusted] { ++adjusted; }, {}});
    m.AddTest(2);
    m.AddCh(CH_ROLLER, 0);
    EXPECT_FALSE(m.Load(path("none.kv1")));
    EXPECT_EQ(m.lastLoadResult(), LoadResult::OpenFailed);
    EXPECT_EQ(m.Test(TD_Path).toString(), path("none.kv1"));
    // Even on OpenFailed the path is recorded and a power channel is added to the roller test.
    EXPECT_GE(m.FindCh(CH_POWER), 0);
    EXPECT_EQ(adjusted, 1);
    // Saving into a directory that does not exist fails.
    EXPECT_FALSE(m.Save(path("no/such/dir/x.kv1"), QStringLiteral("h")));
}

TEST_F(SampleBlock, ExtremesCountFromThePreCount)
{
    const std::string file =
        home.writeFile("ext.kv1", (QByteArray("#") + floats({9, 0, 3, 2})).toStdString());
    m.AddTest(4);
    // A pre-count of 1 leaves out sample 0 (9), so of 0, 3, 2 the maximum is 3 at row 2 and the
    // smallest non-zero is 2.
    m.setTest(TD_PreCount, 1);
    m.AddCh(CH_ENGINE, 0);
    ASSERT_TRUE(m.Load(QString::fromStdString(file)));
    EXPECT_FLOAT_EQ(m.Info(0, chmax).toFloat(), 3.0f);
    EXPECT_EQ(m.Info(0, chmaxAT).toInt(), 2);
    EXPECT_FLOAT_EQ(m.Info(0, chmin).toFloat(), 2.0f);
}

// A channel of its own rate keeps the figures of its samples from its own
// pre-count, the samples the 50 rows before the start span at its rate:
// as written, after rows dropped and as loaded. The samples before it hold
// 100, and the maximum 9 lies in the run's first second.
TEST_F(SampleBlock, AChannelOfItsOwnRateCountsFromItsOwnPreCount)
{
    constexpr int kRows = 500;
    for (const int rate : {10, 300}) {
        SCOPED_TRACE(rate);
        // The channel's rate is counted against 50 rows per second: at rate 10 it has 500*10/50 =
        // 100 samples and its own pre-count is 10, so the 9 lies at sample 12.
        const int pre = rate, samples = kRows * rate / 50;
        const auto make = [&] {
            m.AddTest(kRows);
            m.setTest(TD_PreCount, 50);
            m.AddCh(CH_ROLLER, 0);
            const std::int16_t ch = m.AddCh(75, samples);
            m.setInfo(ch, chfreq, rate);
            return ch;
        };
        const std::int16_t ch = make();
        for (int k = 0; k < samples; ++k)
            m.setDataMatrix(k, ch, k < pre ? 100.0f : k == pre + 2 ? 9.0f : 1.0f + float(k % 7));
        const auto expectKept = [&](const char *what) {
            const std::int16_t own = m.FindCh(75);
            EXPECT_FLOAT_EQ(m.Info(own, chmax).toFloat(), 9.0f) << what;
            EXPECT_EQ(m.Info(own, chmaxAT).toInt(), pre + 2) << what;
            EXPECT_FLOAT_EQ(m.Info(own, chmin).toFloat(), 1.0f) << what;
        };
        expectKept("as written");
        // Dropping 100 rows shortens the channel by its own rate, and the figures must not change.
        m.setCount(kRows - 100);
        expectKept("rows dropped");
        ASSERT_TRUE(m.Save(path("own.kv1"), QStringLiteral("h")));
        // make adds a new test with the same layout at index 0, so Load fills the same channel
        // index.
        ASSERT_EQ(make(), ch);
        m.setCount(kRows - 100);
        ASSERT_TRUE(m.Load(path("own.kv1")));
        expectKept("loaded");
    }
}

TEST_F(SampleBlock, FailedWriteKeepsTheOldFile)
{
    makeTest(0);
    const QString target = path("keep.kv1");
    ASSERT_TRUE(m.Save(target, QStringLiteral("old")));
    const QByteArray good = readAll(target);

    // 20000 rows of four-byte roller samples make 80000 bytes, far past the limit.
    m.AddTest(20000);
    m.AddCh(CH_ROLLER, 0);
    bool ok = true;
    {
        // Files may not grow past 4 KiB: the write of 80 KB of samples fails.
        kv::test::FileSizeLimit limit(4096);
        ok = m.Save(target, QStringLiteral("new"));
    }
    EXPECT_FALSE(ok);
    // The old file survives the failed save byte for byte.
    EXPECT_EQ(readAll(target), good);
}

} // namespace
