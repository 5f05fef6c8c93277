// The playback file: its rows, times and frequency, the failures that leave
// no rows, the row a playback sends at a time, and the simulation test.
#include "mainapp/automation/CsvPlayback.h"
#include "mainapp/automation/PlaybackRun.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartTypes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace kv::automation::test
{
namespace
{

const QString kSemicolon = QStringLiteral(";");
const QString kComma = QStringLiteral(",");

// The separator defaults to semicolon.
PlaybackRead read(const std::string &bytes, const QString &sep = kSemicolon)
{
    return ReadPlaybackCsv(bytes, sep);
}

TEST(CsvPlayback, RowsTimesAndFrequencyOfSmallFiles)
{
    struct Case {
        const char *bytes;
        QString sep;
        std::vector<float> time, rpm, throttle;
        float frequency;
    } cases[] = {
        // Times relative to the first positive one; a row at 0 keeps 0.
        {"0;1000;0\n1;2000;50\n2;3000;100\n", kSemicolon, {0, 0, 1}, {1000, 2000, 3000},
         {0, 50, 100}, 3},
        {"\"0\",\"1000\",\"0\"\n\"1\",\"2000\",\"50\"\n\"2\",\"3000\",\"100\"", kComma, {0, 0, 1},
         {1000, 2000, 3000}, {0, 50, 100}, 3},
        // Decimal commas; in "," mode inside the quotes.
        {"1,5;2500;12,5\n3,5;2600;13", kSemicolon, {0, 2}, {2500, 2600}, {12.5f, 13}, 1},
        {"\"1,5\",\"2500\",\"12,5\"\n\"3,5\",\"2600\",\"13\"", kComma, {0, 2}, {2500, 2600},
         {12.5f, 13}, 1},
        // A header is a row of zeros and counts; a negative time keeps the last.
        {"time;rpm;thr\r\n1;1000;10\r\n-1;1100;20\r\n3;1200;30\r\n", kSemicolon, {0, 0, 0, 2},
         {0, 1000, 1100, 1200}, {0, 10, 20, 30}, 2},
        // LF CR ends lines like CR LF; fields beyond the third are ignored,
        // missing ones are 0.
        {"1;1000;10;99\n\r3;1200\n\r", kSemicolon, {0, 2}, {1000, 1200}, {10, 0}, 1},
    };
    for (const Case &c : cases) {
        const PlaybackRead r = read(c.bytes, c.sep);
        ASSERT_TRUE(r.error.isEmpty()) << c.bytes << " " << r.error.toStdString();
        EXPECT_EQ(r.rows.time, c.time) << c.bytes;
        EXPECT_EQ(r.rows.rpm, c.rpm) << c.bytes;
        EXPECT_EQ(r.rows.throttle, c.throttle) << c.bytes;
        EXPECT_FLOAT_EQ(r.frequency, c.frequency) << c.bytes;
    }
}

TEST(CsvPlayback, AFieldNotWrittenAsTheSeparatorWantsIsAnErrorNamingItsLine)
{
    const struct {
        const char *bytes;
        QString sep;
        const char *error;
    } cases[] = {
        {"0,1000,0\n1,2000,50\n", kComma, "Line 1 cannot be read with the separator Comma"},
        {"\"0\",\"1000\",\"0\"\n\"1\" ,\"2000\",50\n", kComma,
         "Line 2 cannot be read with the separator Comma"},
        {"1;\"2000\";50\n2;2100;\"60\"\n", kSemicolon,
         "Line 1 cannot be read with the separator Semicolon"},
        {"1;2000;50\n2;21,00,5;60\n", kSemicolon,
         "Line 2 cannot be read with the separator Semicolon"},
        {"1;2000;50\n", kComma, "Line 1 is written for the other separator"},
        // A row is sent as written or not at all.
        {"1;2000;50\n2;-100;50\n", kSemicolon,
         "Line 2: the engine speed \"-100\" is beyond what the controller holds (0 to 16383.5)."},
        {"\"1\",\"2000\",\"50\"\n\"2\",\"2000\",\"100.5\"\n", kComma,
         "Line 2: the throttle \"100.5\" is beyond what the controller holds (0 to 100)."},
    };
    // Every failure leaves no rows. Line numbers in the messages start at 1.
    for (const auto &c : cases) {
        const PlaybackRead r = read(c.bytes, c.sep);
        EXPECT_TRUE(r.error.startsWith(QLatin1String(c.error))) << c.bytes << " " << r.error.toStdString();
        EXPECT_EQ(r.rows.size(), 0u) << c.bytes;
    }
    // Blank fields and the fields past the third are not read.
    const PlaybackRead r = read("\"1\", , \"10\", x\n\"2\",\"2100\"\n", kComma);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.rows.rpm, (std::vector<float>{0, 2100}));
    EXPECT_EQ(r.rows.throttle, (std::vector<float>{10, 0}));
}

TEST(CsvPlayback, FrequencyCountsEveryRowAndStartsAtTheFirstPositiveTime)
{
    // Times 0.00 to 10.00 in steps of 0.01. The first positive time is 0.01, so rows 0 and 1 both
    // start at 0, and the frequency is 1001 / 9.99, about 100.2.
    std::string bytes;
    for (int i = 0; i <= 1000; ++i)
        bytes += std::to_string(i / 100) + "." + (i % 100 < 10 ? "0" : "") +
                 std::to_string(i % 100) + ";2000;50\n";
    const PlaybackRead r = read(bytes);
    ASSERT_TRUE(r.error.isEmpty());
    ASSERT_EQ(r.rows.size(), 1001u);
    EXPECT_EQ(r.rows.time[0], 0);
    EXPECT_EQ(r.rows.time[1], 0);
    EXPECT_NEAR(r.frequency, 1001 / 9.99, 0.01);
    EXPECT_NEAR(r.frequency, 100.2, 0.05);
}

TEST(CsvPlayback, CrOnlyFileIsOneRow)
{
    // A lone CR does not end a line, so the file reads as one row with a zero period.
    const PlaybackRead r = read("1;1000;0\r2;2000;0\r");
    EXPECT_EQ(r.error, QStringLiteral("Division by zero")) << "one row: period 0";
    EXPECT_EQ(r.rows.size(), 0u);
}

TEST(CsvPlayback, AFailedLoadKeepsTheFileLoadedBefore)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.csv"));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0;1000;0\n1;2000;50\n2;3000;100\n");
    f.close();

    struct Case {
        const char *name;
        std::string bytes; // empty: the file is missing
        const char *error;
    } cases[] = {
        {"missing", "", "File not found"},
        {"one row", "1;1000;0\n", "Division by zero"},
        {"equal times", "1;1000;0\n1;2000;0\n1;3000;0\n", "Division by zero"},
        {"empty", "\n", "Division by zero"},
        {"falling times", "5;1000;0\n1;2000;0\n", "The last time lies before the first time"},
        {"beyond a single", "1;1000;0\n2;1e39;0\n", "Line 2: Overflow"},
        {"beyond a double", "1;1000;0\n2;1000;1e400\n", "Line 2: Overflow"},
    };
    // Each bad file is loaded after the good one. The error must match exactly, and the good
    // file's 3 rows and frequency 3 must remain. The missing case writes no file.
    for (const Case &c : cases) {
        CsvPlayback playback;
        QString error;
        ASSERT_TRUE(playback.SeqLoadCSV(good, kSemicolon, error));
        ASSERT_EQ(playback.seq_csv_rows(), 3);
        ASSERT_FLOAT_EQ(playback.OriginalFreq, 3);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (!c.bytes.empty()) {
            QFile bad(path);
            ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
            bad.write(c.bytes.data(), qint64(c.bytes.size()));
        }
        EXPECT_FALSE(playback.SeqLoadCSV(path, kSemicolon, error)) << c.name;
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.name;
        EXPECT_EQ(playback.seq_csv_rows(), 3) << c.name << ": the file loaded before stays";
        ASSERT_TRUE(playback.TargetAt(0).has_value()) << c.name;
        EXPECT_FLOAT_EQ(playback.TargetAt(0)->rpm, 1000) << c.name;
        EXPECT_FLOAT_EQ(playback.OriginalFreq, 3) << c.name;
    }
    // An empty path succeeds without touching error, and the frequency stays the class default.
    CsvPlayback playback;
    QString error = QStringLiteral("untouched");
    EXPECT_TRUE(playback.SeqLoadCSV(QString(), kSemicolon, error)) << "an empty path does nothing";
    EXPECT_EQ(error, QStringLiteral("untouched"));
    EXPECT_FLOAT_EQ(playback.OriginalFreq, CsvPlayback::kDefaultFreq);
}

TEST(CsvPlayback, TargetAtFollowsTheTimeColumnToTheEnd)
{
    CsvPlayback playback;
    QString error;
    // 4 rows over 2 - 1 = 1 second give a frequency of 4, so TotalSeconds is 4 / 4 = 1. The rows
    // fall at 0, 100, 500 and 1000 ms.
    ASSERT_TRUE(playback.Load("1;1000;0\n1.1;1500;10\n1.5;2000;20\n2;2500;30\n", kSemicolon,
                              error));
    EXPECT_DOUBLE_EQ(playback.TotalSeconds(), 4 / playback.OriginalFreq);
    struct Step {
        std::int64_t ms;
        float rpm;
        std::int32_t cursor;
    } steps[] = {{0, 1000, 0}, {15, 1500, 1}, {100, 1500, 1}, {101, 2000, 2},
                 {500, 2000, 2}, {501, 2500, 3}, {1000, 2500, 3}};
    for (const Step &s : steps) {
        const auto target = playback.TargetAt(s.ms);
        ASSERT_TRUE(target.has_value()) << s.ms;
        EXPECT_EQ(target->rpm, s.rpm) << s.ms;
        EXPECT_EQ(playback.cursor(), s.cursor) << s.ms;
    }
    // Past the last row's 1000 ms there is no target. Rewind starts again from row 0.
    EXPECT_FALSE(playback.TargetAt(1001).has_value()) << "no row left";
    playback.Rewind();
    EXPECT_EQ(playback.TargetAt(0)->rpm, 1000);
}

TEST(CsvPlayback, FillsTheSimulationTestAndKeepsTheSelectedTest)
{
    kv::chart::KVView38 chart;
    chart.AddTest(10);
    chart.setTestsel(0);
    CsvPlayback playback;
    QString error;
    ASSERT_TRUE(playback.Load("0;1000;0\n1;2000;50\n2;3000;100\n", kSemicolon, error));
    // Loading twice checks that the second fill replaces the first, and that the selected test is
    // 0 again afterwards.
    for (int load = 0; load < 2; ++load)
        FillSimulationTest(chart, playback);
    EXPECT_EQ(chart.testsel(), 0);
    chart.setTestsel(kv::chart::TEST_SIMULATION);
    ASSERT_EQ(chart.Test(kv::chart::TD_Channels).toInt(), 3) << "a second load replaces";
    EXPECT_FLOAT_EQ(chart.Test(kv::chart::TD_Freq0).toFloat(), 3);
    const char *names[] = {"Time", "Engine RPM", "Throttle %"};
    for (std::int16_t ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(chart.Info(ch, kv::chart::chname).toString(), QString::fromLatin1(names[ch]));
        EXPECT_FLOAT_EQ(chart.Info(ch, kv::chart::chfreq).toFloat(), 3);
    }
    // The time channel is hidden and throttle's colour is 255.
    EXPECT_FALSE(chart.Info(0, kv::chart::chvisible).toBool());
    EXPECT_EQ(chart.Info(2, kv::chart::chcolor).toInt(), 255);
    // DataMatrix takes the row first, then the channel. Row 2's time is 1, row 1's speed is 2000
    // and row 2's throttle is 100.
    EXPECT_EQ(chart.DataMatrix(2, 0), 1);
    EXPECT_EQ(chart.DataMatrix(1, 1), 2000);
    EXPECT_EQ(chart.DataMatrix(2, 2), 100);
}

} // namespace
} // namespace kv::automation::test
