// Test files written and read back, and damaged files refused.
#include "mainapp/analysis/TestFile.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "platform/Cp1252.h"

#include "FileSizeLimit.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstring>
#include <vector>

namespace kv::analysis::test
{
namespace
{

using namespace kv::chart;
using kv::channels::ChannelTable;

// Each test gets a fresh App whose chart is this fixture's chart, a channel table over that App,
// and a temporary home for files.
class TestFileTest : public kv::test::TempHomeTest
{
protected:
    TestFileTest()
    {
        app.chart = &chart;
        app.units.speed_label = QStringLiteral("KMH");
    }

    QString path(const QString &name) const
    {
        // Names a file in the temporary home's root, whether or not the file exists.
        return QDir(QString::fromStdString(home.root())).filePath(name);
    }
    QByteArray bytesOf(const QString &file) const
    {
        QFile f(file);
        // A file that cannot be opened reads as empty, so a missing file fails a comparison
        // instead of stopping the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString writeBytes(const QString &name, const QByteArray &bytes) const
    {
        // Writes the bytes into the temporary home and returns the file's path.
        return QString::fromStdString(home.writeFile(name.toStdString(), bytes.toStdString()));
    }
    static QByteArray floats(std::initializer_list<float> values)
    {
        QByteArray out;
        // Sample blocks hold 4-byte floats; this appends their raw bytes in host order.
        for (float v : values)
            out.append(reinterpret_cast<const char *>(&v), sizeof v); // little-endian host
        return out;
    }

    // A recorded test: channels 48, 49 and 74 measured, 116 calculated.
    void addRecordedTest(int samples)
    {
        // Adds four channels of `samples` rows. Channel 116 is made calculated with formula C1*2,
        // so only the first three channels hold samples.
        chart.AddTest(samples);
        for (int code : {48, 49, 74, 116})
            chart.AddCh(static_cast<i16>(code), samples);
        const i16 calc = chart.FindCh(116);
        chart.setInfo(calc, chcalculated, 1);
        chart.setInfo(calc, chformula, "C1*2");
        for (i16 ch = 0; ch < 3; ++ch) {
            chart.setInfo(ch, chname, QStringLiteral("Ch %1").arg(ch));
            chart.setInfo(ch, chunit, "u");
            chart.setInfo(ch, chmaxv, 100.0f);
            // Channel index ch at row i holds ch*1000 + i + 0.25; for example, index 2 (code 74)
            // at row 124 holds 2124.25.
            for (int i = 0; i < samples; ++i)
                chart.setDataMatrix(i, ch, static_cast<float>(ch * 1000 + i) + 0.25f);
        }
        // Each of these test fields is checked again after a round trip.
        chart.setTest(TD_Version, 3.8f);
        chart.setTest(TD_Recalculable, 1);
        chart.setTest(TD_HFfilter, 7);
        chart.setTest(TD_LowPass2, 3);
        chart.setTest(TD_PreCount, 40);
        chart.setTest(TD_PostCount, 10);
    }

    TestRow recordedRow() const
    {
        // Only the cells a header carries are filled; column 36 is the full version string and
        // column 31 is written as the "lenght" line.
        TestRow row = emptyTestRow();
        const std::pair<int, const char *> cells[] = {
            {7, "1600"},        {8, "0.2"},         {9, "Y"},
            {10, "182.5"},      {11, "2400"},       {12, "6800"},
            {13, "2.83"},       {14, "21.5"},       {16, "45"},
            {17, "1013"},       {19, "1.02"},       {20, "ISO 1585"},
            {21, "0.5"},        {22, "gear 3|dry"}, {23, "13/12/2026 11:02:00"},
            {24, "1200"},       {25, "01Jt"},       {26, " 330"},
            {27, " 110"},       {28, " 8"},         {29, " 4.6"},
            {30, "1.07"},       {31, "250"},        {35, "14-DEC-2015"},
            {36, "3.8.28.5"},   {37, "FW 4.1"},     {38, "K:0 D+:1 D-:2"},
            {39, "P1:5|P2:7|"}, {40, "2"},          {41, "1"},
            {42, "20000000"},
        };
        for (const auto &[column, text] : cells)
            row[column] = QString::fromLatin1(text);
        return row;
    }

    kv::common::App app;
    KVView38 chart;
    ChannelTable table{app};
};

TEST_F(TestFileTest, ARecordedTestComesBackFieldByField)
{
    addRecordedTest(250);
    const TestRow written = recordedRow();
    QString error;
    // Writes chart test 0 with this row's cells.
    ASSERT_TRUE(WriteTestFile(app, table, written, 0, path("run.kv1"), &error))
        << error.toStdString();

    TestRow row = emptyTestRow();
    // Reading adds a second test and puts it first, so the read test is 0 and the written one is
    // now 1.
    const TestFileRead read = ReadTestFile(app, table, path("run.kv1"), row);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    ASSERT_EQ(chart.testcount(), 2);
    ASSERT_EQ(chart.testsel(), 0);

    // Columns that come back as they were written.
    for (int c : {7,  8,  9,  10, 11, 12, 13, 14, 16, 17, 19, 20, 21, 22, 23,
                  24, 25, 26, 27, 28, 29, 31, 35, 37, 38, 39, 40, 41, 42})
        EXPECT_EQ(row[c], written[c]) << "column " << c;
    EXPECT_EQ(row[36], "3.8.28.5");
    EXPECT_EQ(row[32], "4.0"); // (250 - 50) / 50 samples per second
    EXPECT_FLOAT_EQ(read.dis, 1.07f);
    EXPECT_EQ(read.channelKeys, "01Jt");

    EXPECT_FLOAT_EQ(chart.Test(TD_Version).toFloat(), 3.8f);
    EXPECT_FLOAT_EQ(chart.Test(TD_Ratio).toFloat(), 2.83f);
    EXPECT_FLOAT_EQ(chart.Xratio(), 2.83f);
    EXPECT_FLOAT_EQ(chart.Test(TD_Diameter).toFloat(), 330.0f);
    EXPECT_FLOAT_EQ(chart.Test(TD_TimeOffset).toFloat(), 0.5f);
    EXPECT_EQ(chart.Test(TD_HFfilter).toInt(), 7);
    EXPECT_EQ(chart.Test(TD_LowPass2).toInt(), 3);
    EXPECT_EQ(chart.Test(TD_PreCount).toInt(), 40);
    EXPECT_EQ(chart.Test(TD_PostCount).toInt(), 10);
    EXPECT_EQ(chart.Test(TD_Recalculable).toInt(), 1);
    EXPECT_EQ(chart.Test(TD_KVx_device).toInt(), 2);
    EXPECT_EQ(chart.Test(TD_Test_Mode).toInt(), 1);

    // The channels of the lines (the chart adds power and torque on loading),
    // the samples of the measured ones.
    EXPECT_EQ(chart.Test(TD_Channels).toInt(), 6);
    // Each code's name, formula and maximum in the written test (now 1) must match the read test
    // (0), and every channel, calculated 116 included, has 250 rows.
    for (const i16 code : {48, 49, 74, 116}) {
        chart.setTestsel(1);
        const i16 was = chart.FindCh(code);
        const QString name = chart.Info(was, chname).toString();
        const QString formula = chart.Info(was, chformula).toString();
        const float maxv = chart.Info(was, chmaxv).toFloat();
        chart.setTestsel(0);
        const i16 ch = chart.FindCh(code);
        ASSERT_GE(ch, 0) << code;
        EXPECT_EQ(chart.Info(ch, chname).toString(), name);
        EXPECT_EQ(chart.Info(ch, chformula).toString(), formula);
        EXPECT_FLOAT_EQ(chart.Info(ch, chmaxv).toFloat(), maxv);
        EXPECT_EQ(chart.Info(ch, chcount).toInt(), 250);
        // Channel 116 is calculated, so it has no stored samples to compare.
        if (code == 116)
            continue;
        chart.setTestsel(1);
        const float first = chart.DataMatrix(0, was), last = chart.DataMatrix(249, was);
        chart.setTestsel(0);
        EXPECT_FLOAT_EQ(chart.DataMatrix(0, ch), first);
        EXPECT_FLOAT_EQ(chart.DataMatrix(249, ch), last);
    }
    // Code 74 is index 2: 2*1000 + 124 + 0.25.
    EXPECT_FLOAT_EQ(chart.DataMatrix(124, chart.FindCh(74)), 2124.25f);
}

TEST_F(TestFileTest, HeaderLinesAreWrittenInTheFileFormat)
{
    addRecordedTest(60);
    // A version below 3 in the chart, to check that writing the header raises it.
    chart.setTest(TD_Version, 2.5f);
    TestRow row = recordedRow();
    // A "#" in the comment must not end the header early.
    row[22] = "gear #3";
    ASSERT_TRUE(WriteTestFile(app, table, row, 0, path("a.kv1"), nullptr));
    const QByteArray bytes = bytesOf(path("a.kv1"));
    // The first "#" is the separator, because the writer replaced every other one.
    const QByteArray header = bytes.left(bytes.indexOf('#'));
    EXPECT_TRUE(header.startsWith("KORVALINT-V3.8 date 14-DEC-2015 (3.8.28.5)\r\nFW_ver=FW 4.1\r\n"
                                  "version= 3.8\r\nf0=50\r\n"));
    EXPECT_TRUE(header.contains("\r\ncomments=gear []3\r\n"));
    EXPECT_TRUE(header.contains("\r\nmax_rpm=2400\r\n"));
    EXPECT_TRUE(header.contains("\r\nHFfilter=7\r\n"));
    EXPECT_FALSE(header.contains("static_losses_info"));
    EXPECT_FALSE(header.contains("LineThickness"));
    // The "lenght" line is the last line TestFileHeader writes.
    EXPECT_TRUE(header.endsWith("\r\nlenght=250\r\n"));
    EXPECT_FLOAT_EQ(chart.Test(TD_Version).toFloat(), 3.8f); // raised in the chart
    // Three measured channels of 60 floats follow the "#".
    EXPECT_EQ(bytes.size() - header.size() - 1, 3 * 60 * 4);
}

// Rows written over a noise span come back from the file as such, on a line
// of their own after the errors line, so the reopened test's power holds no
// value where the recorded one held none; rows a cut left out are not named.
TEST_F(TestFileTest, RowsWrittenOverNoiseComeBackAndMeasureNothingAgain)
{
    addRecordedTest(250);
    chart.setTest(TD_LowPass2, 0);
    // Two noise spans; HPcalculate then leaves power without a value on those rows, e.g. row 115.
    chart.model().ResolveTest().writtenRows.add(100, 130);
    chart.model().ResolveTest().writtenRows.add(200, 240);
    chart.HPcalculate();
    // Copies the power channel's rows from the selected test.
    const auto powerRows = [this] {
        std::vector<float> v;
        const i16 power = chart.FindCh(CH_POWER);
        for (int i = 0; i < chart.count(); ++i)
            v.push_back(chart.DataMatrix(i, power));
        return v;
    };
    const std::vector<float> recorded = powerRows();
    ASSERT_TRUE(std::isnan(recorded[115]));
    ASSERT_TRUE(WriteTestFile(app, table, recordedRow(), 0, path("noisy.kv1"), nullptr));
    EXPECT_TRUE(bytesOf(path("noisy.kv1"))
                    .contains("\r\nerrors=K:0 D+:1 D-:2\r\nnoise_rows=100-130|200-240\r\n"));

    TestRow row = emptyTestRow();
    ASSERT_TRUE(ReadTestFile(app, table, path("noisy.kv1"), row).ok);
    EXPECT_EQ(row[38], "K:0 D+:1 D-:2");
    EXPECT_EQ(chart.model().ResolveTest().writtenRows.spans(),
              (std::vector<RowSpan>{{100, 130}, {200, 240}}));
    chart.HPcalculate();
    const std::vector<float> reopened = powerRows();
    ASSERT_EQ(reopened.size(), recorded.size());
    // Compares bytes rather than floats: NaN never equals NaN, but identical NaN bit patterns
    // compare equal as bytes.
    EXPECT_EQ(std::memcmp(reopened.data(), recorded.data(), recorded.size() * sizeof(float)), 0);

    // Cut inside the second span: the line ends with the rows kept.
    chart.setCount(220);
    // With 220 rows, the span 200-240 is written as 200-219.
    ASSERT_TRUE(WriteTestFile(app, table, recordedRow(), 0, path("cut.kv1"), nullptr));
    EXPECT_TRUE(bytesOf(path("cut.kv1")).contains("\r\nnoise_rows=100-130|200-219\r\n"));
    // With 120 rows, the second span is left out and the first one ends at 119.
    chart.setCount(120);
    ASSERT_TRUE(WriteTestFile(app, table, recordedRow(), 0, path("cut.kv1"), nullptr));
    EXPECT_TRUE(bytesOf(path("cut.kv1")).contains("\r\nnoise_rows=100-119\r\n"));

    // A line naming no rows of the test in order is passed over.
    QByteArray bytes = bytesOf(path("noisy.kv1"));
    // 7-3 is out of order, x-9 is not a number, and 40-99999999 runs past the rows; only 60-70 is
    // taken, and the file still opens.
    bytes.replace("noise_rows=100-130|200-240", "noise_rows=7-3|x-9|40-99999999|60-70");
    TestRow damaged = emptyTestRow();
    ASSERT_TRUE(ReadTestFile(app, table, writeBytes("odd.kv1", bytes), damaged).ok);
    EXPECT_EQ(chart.model().ResolveTest().writtenRows.spans(), (std::vector<RowSpan>{{60, 70}}));
}

// A step test's own rows come back from its file, so the reopened test's
// maxima lie on them as the recorded test's did.
TEST_F(TestFileTest, AStepTestsOwnRowsComeBackFromItsFile)
{
    addRecordedTest(250);
    chart.model().ResolveTest().stepRows.add(99, 99);
    chart.model().ResolveTest().stepRows.add(149, 149);
    ASSERT_TRUE(WriteTestFile(app, table, recordedRow(), 0, path("steps.kv1"), nullptr));
    EXPECT_TRUE(bytesOf(path("steps.kv1")).contains("\r\nstep_rows=99-99|149-149\r\n"));
    // With no noise rows, no noise_rows line is written.
    EXPECT_FALSE(bytesOf(path("steps.kv1")).contains("noise_rows"));
    TestRow row = emptyTestRow();
    ASSERT_TRUE(ReadTestFile(app, table, path("steps.kv1"), row).ok);
    EXPECT_EQ(chart.model().ResolveTest().stepRows.spans(),
              (std::vector<RowSpan>{{99, 99}, {149, 149}}));
    chart.HPcalculate();
    // With the step rows restored, the power maximum's row is 149, one of those rows.
    EXPECT_EQ(chart.Info(chart.FindCh(CH_POWER), chmaxAT).toInt(), 149);
}

// A span line is held to the test's rows, not to what the sample block
// could hold: a pair beyond the last row is not taken and is named, the file
// is otherwise read, and the maxima are those of the test without it.
TEST_F(TestFileTest, ASpanBeyondTheTestsRowsIsNamedAndNotTaken)
{
    addRecordedTest(300); // three channels in the block: room for 900 rows
    ASSERT_TRUE(WriteTestFile(app, table, recordedRow(), 0, path("plain.kv1"), nullptr));
    const QByteArray plain = bytesOf(path("plain.kv1"));
    // Span lines are spliced in before "recalculable=", so that line must exist.
    ASSERT_TRUE(plain.contains("\r\nrecalculable="));
    const auto maxima = [this] {
        return std::pair{chart.Info(chart.FindCh(CH_POWER), chmax).toFloat(),
                         chart.Info(chart.FindCh(CH_TORQUE), chmax).toFloat()};
    };
    TestRow row = emptyTestRow();
    ASSERT_TRUE(ReadTestFile(app, table, path("plain.kv1"), row).ok);
    // The maxima of the test without span lines, the reference for the cases that take no span.
    const auto whole = maxima();
    ASSERT_GT(whole.first, 0.0f);
    ASSERT_GT(whole.second, 0.0f);

    // Each case gives the inserted lines, the noise and step spans to be taken, and the pairs
    // named as refused. The rows run from 0 to 299, so any pair reaching 300 is refused whole,
    // even 300-899, which the block could back. 299-299 and 0-299 are taken, and each pair of a
    // line is judged on its own.
    const struct {
        const char *line;
        std::vector<RowSpan> written, steps;
        QStringList refused;
    } cases[] = {
        {"step_rows=300-300", {}, {}, {"step_rows=300-300"}},
        {"step_rows=299-300", {}, {}, {"step_rows=299-300"}},
        {"noise_rows=290-300", {}, {}, {"noise_rows=290-300"}},
        {"noise_rows=300-899", {}, {}, {"noise_rows=300-899"}},
        {"noise_rows=10-20|400-410\r\nstep_rows=99-99|300-300",
         {{10, 20}},
         {{99, 99}},
         {"noise_rows=400-410", "step_rows=300-300"}},
        {"step_rows=299-299", {}, {{299, 299}}, {}},
        {"noise_rows=0-299", {{0, 299}}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        QByteArray bytes = plain;
        bytes.replace("\r\nrecalculable=", QByteArray("\r\n") + c.line + "\r\nrecalculable=");
        const QString file = writeBytes("spans.kv1", bytes);
        TestRow read = emptyTestRow();
        const TestFileRead result = ReadTestFile(app, table, file, read);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.refusedSpans, c.refused);
        const ChartTest &t = chart.model().ResolveTest();
        EXPECT_EQ(t.writtenRows.spans(), c.written);
        EXPECT_EQ(t.stepRows.spans(), c.steps);
        // The row count stays 300 whatever is refused.
        EXPECT_EQ(chart.count(), 300);
        EXPECT_EQ(bytesOf(file), bytes) << "the file stays as it is";
        if (c.written.empty() && c.steps.empty()) {
            EXPECT_EQ(maxima(), whole);
        }
    }
}

// Every byte from 0x80 to 0xFF, decoded as CP-1252, becomes both a channel name and the comment.
TEST_F(TestFileTest, HighBytesInNamesRoundTrip)
{
    addRecordedTest(10);
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b)
        if (b != '#')
            high.push_back(static_cast<char>(b));
    const QString name = QString::fromStdU16String(kv::platform::decodeCp1252(high));
    chart.setInfo(0, chname, name);
    TestRow written = recordedRow();
    written[22] = name;
    ASSERT_TRUE(WriteTestFile(app, table, written, 0, path("high.kv1"), nullptr));
    // The file holds the same bytes, so the writer encodes the text as CP-1252.
    EXPECT_TRUE(bytesOf(path("high.kv1")).contains(QByteArray::fromStdString(high)));

    TestRow row = emptyTestRow();
    ASSERT_TRUE(ReadTestFile(app, table, path("high.kv1"), row).ok);
    // Reading decodes those bytes back to the same text, both in the row and in the channel name.
    EXPECT_EQ(row[22], name);
    EXPECT_EQ(chart.Info(0, chname).toString(), name);
}

TEST_F(TestFileTest, DamagedFilesCreateNothingAndSayWhy)
{
    // A channel line for key "0", code hex 30 (channel 48), that announces 4 samples.
    const QByteArray line = "channel_info=0 30|Roller|rpm| 100| 1| 50| 4|| 0|\r\n";
    // Each damaged file must fail, give its reason in the error text and leave the chart without a
    // test. The cases are: no block at all; -4 samples; 4 samples of one channel with only 3
    // floats; an old file claiming 1200 samples over 10 bytes; and one channel line given twice,
    // although 8 floats would cover it.
    const struct {
        const char *what;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"no separator", "version=3.8\r\n" + line, "no sample block"},
        {"negative count", "version=3.8\r\nchannel_info=0 30|R|rpm| 1| 1| 50|-4|| 0|\r\n#",
         "announces -4 samples"},
        {"count beyond the file", "version=3.8\r\n" + line + "#" + floats({1, 2, 3}),
         "announces 4 samples"},
        {"old file longer than its block", "canales=01\r\nlongitud=1200\r\n#" + QByteArray(10, 0),
         "announces 1200 samples"},
        {"a channel twice",
         "version=3.8\r\n" + line + line + "#" + floats({1, 2, 3, 4, 5, 6, 7, 8}),
         "channel 48 is announced twice"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestRow row = emptyTestRow();
        const TestFileRead read = ReadTestFile(app, table, writeBytes("bad.kv1", c.bytes), row);
        EXPECT_FALSE(read.ok);
        EXPECT_TRUE(read.error.contains(QString::fromLatin1(c.reason))) << read.error.toStdString();
        EXPECT_EQ(chart.testcount(), 0);
    }
}

TEST_F(TestFileTest, AShortBlockLoadsZeroFilledAndSaysHowMuchItLacks)
{
    const QByteArray line = "channel_info=0 30|Roller|rpm| 100| 1| 50| 4|| 0|\r\n";
    // Old files store 16-bit integer samples instead of floats.
    const std::int16_t oldSamples[] = {10, 20, 30};
    const struct {
        const char *what;
        QByteArray bytes;
        qint64 missing;
        float lastPresent; // channel 49's sample before the missing ones
        int lastIndex;     // of that sample
    } cases[] = {
        {"one sample short",
         "version=3.8\r\n" + line + QByteArray(line).replace("0 30", "1 31") + "#" +
             floats({1, 2, 3, 4, 5, 6, 7}),
         1, 7.0f, 2},
        {"old file, a byte and a half short",
         "canales=01\r\nlongitud=2\r\n#" +
             QByteArray(reinterpret_cast<const char *>(oldSamples), sizeof oldSamples) + "\x01",
         1, 30.0f, 0},
    };
    // In case one, channels 48 and 49 have 4 rows each over 7 floats stored channel by channel, so
    // 49 holds 5, 6 and 7 and lacks its last row. In case two, two old channels of 2 rows have 3
    // integers and a stray byte, so 49's row 0 is 30 and its row 1 is missing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = writeBytes("short.kv1", c.bytes);
        TestRow row = emptyTestRow();
        const TestFileRead read = ReadTestFile(app, table, file, row);
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        EXPECT_EQ(read.missingSamples, c.missing);
        EXPECT_EQ(bytesOf(file), c.bytes) << "the file is left as it was";
        const i16 engine = chart.FindCh(49);
        ASSERT_GE(engine, 0);
        EXPECT_FLOAT_EQ(chart.DataMatrix(c.lastIndex, engine), c.lastPresent);
        EXPECT_FLOAT_EQ(chart.DataMatrix(c.lastIndex + 1, engine), 0.0f) << "zero-filled";
        // Removes the test so the next case's FindCh looks at that case's own test.
        chart.RemoveTest(0);
    }
}

// Channels whose samples the block does not hold: calculated lines of a
// recalculable file and key string channels of a file with channel lines.
QByteArray fileOfChannelsTheBlockLacks(bool keyString, int samples)
{
    // Channel 0 (code 48) is the block's only channel, and its line announces `samples` rows.
    QByteArray header = "version=3.8\r\nrecalculable=1\r\n";
    header += "channel_info=0 30|R|rpm| 1| 1| 50| " + QByteArray::number(samples) + "|| 0|\r\n";
    QByteArray keys = "0";
    // Codes 50 to 255 without "|", which separates a line's fields: 205 channels.
    for (int code = 50; code < 256; ++code) {
        if (code == '|')
            continue;
        // Each code becomes either a key character of the "channels" line or a calculated line of
        // its own (formula C0, mark 1).
        if (keyString)
            keys += static_cast<char>(code);
        else
            header += "channel_info=" + QByteArray(1, static_cast<char>(code)) +
                      " C|c|u| 1| 1| 50| " + QByteArray::number(samples) + "|C0| 1|\r\n";
    }
    if (keyString)
        header += "channels=" + keys + "\r\nlenght=" + QByteArray::number(samples) + "\r\n";
    // The block holds only channel 0's samples.
    return header + "#" + QByteArray(samples * 4, '\0');
}

TEST_F(TestFileTest, ChannelsTheBlockLacksCannotMakeASmallFileTakeMuchMemory)
{
    // 205 channels of 5200 samples from a file of about 30 kB.
    for (const bool keyString : {false, true}) {
        SCOPED_TRACE(keyString ? "key string" : "calculated lines");
        const QByteArray bytes = fileOfChannelsTheBlockLacks(keyString, 5200);
        ASSERT_LT(bytes.size(), 40000);
        TestRow row = emptyTestRow();
        // Both forms announce far more channel rows than a file of this size holds, and both must
        // be refused before any test is created.
        const TestFileRead read = ReadTestFile(app, table, writeBytes("many.kv1", bytes), row);
        EXPECT_FALSE(read.ok);
        EXPECT_TRUE(read.error.contains("too many for a sample block of 5200"))
            << read.error.toStdString();
        EXPECT_EQ(chart.testcount(), 0);
    }
    // A few calculated channels beside the stored ones still open.
    const QByteArray few = "version=3.8\r\nrecalculable=1\r\n"
                           "channel_info=0 30|R|rpm| 1| 1| 50| 3|| 0|\r\n"
                           "channel_info=2 32|P|kW| 1| 1| 50| 3|C0| 1|\r\n"
                           "channel_info=3 33|T|Nm| 1| 1| 50| 3|C0| 1|\r\n#" +
                           floats({1, 2, 3});
    // Three channels, two of them calculated, announce 3 rows each over a block of 3 floats, and
    // the file opens.
    TestRow row = emptyTestRow();
    EXPECT_TRUE(ReadTestFile(app, table, writeBytes("few.kv1", few), row).ok);
}

// Only a channel of the sample block is bounded by the block: a calculated
// line of a recalculable file may announce more samples than the block
// holds; the same line in a file that is not recalculable may not.
TEST_F(TestFileTest, OnlyTheBlocksChannelsAreBoundedByTheBlock)
{
    // Channel 116 (key "t", hex 74) is calculated in its line and announces 100 rows over a block
    // of 3 floats for channel 48.
    const auto file = [](const QByteArray &recalculable) {
        return "version=3.8\r\nrecalculable=" + recalculable +
               "\r\nchannel_info=0 30|R|rpm| 1| 1| 50| 3|| 0|\r\n"
               "channel_info=t 74|C|u| 1| 1| 50| 100|C0| 67|\r\n#" +
               floats({1, 2, 3});
    };
    TestRow row = emptyTestRow();
    const TestFileRead read = ReadTestFile(app, table, writeBytes("calc.kv1", file("1")), row);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // The rows a calculated channel announces beyond the block are not counted as missing.
    EXPECT_EQ(read.missingSamples, 0);
    const i16 calc = chart.FindCh(116);
    ASSERT_GE(calc, 0);
    // Channel 48's third sample still comes from the block.
    EXPECT_FLOAT_EQ(chart.DataMatrix(2, 0), 3.0f);
    // Removes the test so the second reading starts from an empty chart.
    chart.RemoveTest(0);

    // When the file is not recalculable, the same line is held to the block and refused with its
    // count.
    const TestFileRead stored = ReadTestFile(app, table, writeBytes("calc.kv1", file("0")), row);
    EXPECT_FALSE(stored.ok);
    EXPECT_TRUE(stored.error.contains("channel 116 announces 100 samples"))
        << stored.error.toStdString();
    EXPECT_EQ(chart.testcount(), 0);
}

// Bytes this process has read from files so far.
qint64 bytesReadSoFar()
{
    // Reads the per-process I/O counters on Linux; "rchar" counts bytes returned by read calls.
    // When they cannot be read, the result is -1, which fails the ASSERT below.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A 64 MiB file with no "#": a reader that scanned all of it would read at least 64 MiB, so
// reading under 4 MiB shows that the search for the separator stops early.
TEST_F(TestFileTest, AFileWithoutSeparatorIsRefusedWithoutReadingItWhole)
{
    const QString file = writeBytes("nohash.kv1", "version=3.8\r\n");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(qint64(64) << 20)); // sparse: no disk space taken
    }
    const qint64 before = bytesReadSoFar();
    ASSERT_GE(before, 0);
    TestRow row = emptyTestRow();
    const TestFileRead read = ReadTestFile(app, table, file, row);
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.error.contains("no sample block"));
    EXPECT_LT(bytesReadSoFar() - before, qint64(4) << 20);
}

TEST_F(TestFileTest, AChannelTheTableLacksKeepsItsSamplesAfterASecondOpening)
{
    // Code 200 is in no channel table; the file stores its samples, as its
    // line's mark (0) says.
    const QByteArray bytes = "version=3.8\r\nrecalculable=1\r\n"
                             "channel_info=0 30|R|rpm| 1| 1| 50| 2|| 0|\r\n"
                             "channel_info=\xC8 C8|Aux|u| 1| 1| 50| 2|| 0|\r\n#" +
                             floats({1, 2, 30, 40});
    // The second opening finds code 200 already in the live table, where the first opening put it.
    const QString file = writeBytes("aux.kv1", bytes);
    for (int opening = 0; opening < 2; ++opening) {
        TestRow row = emptyTestRow();
        ASSERT_TRUE(ReadTestFile(app, table, file, row).ok);
    }
    // The live table's entry for code 200 stays stored, not calculated.
    EXPECT_EQ(chart.gch(chart.FindGch(200), chcalculated).toInt(), 0);
    chart.setTestsel(0);
    EXPECT_EQ(chart.Info(chart.FindCh(200), chcalculated).toInt(), 0);
    // Writing test 0 again and reading it back must still carry channel 200's samples: its second
    // sample is 40.
    ASSERT_TRUE(WriteTestFile(app, table, emptyTestRow(), 0, path("again.kv1"), nullptr));
    TestRow row = emptyTestRow();
    ASSERT_TRUE(ReadTestFile(app, table, path("again.kv1"), row).ok);
    EXPECT_FLOAT_EQ(chart.DataMatrix(1, chart.FindCh(200)), 40.0f);
}

TEST_F(TestFileTest, BlockChannelsFollowTheFileInCodeOrder)
{
    // Lines out of code order; the block holds the channels in code order,
    // as every writer stores them. Channel 116 is calculated in the live
    // table, yet this file's own line stores it (its mark is 0).
    chart.setGch(0, chkey, 116);
    chart.setGch(0, chcalculated, 1);
    ASSERT_EQ(chart.FindGch(116), 0);
    // The block is in code order: 48 gets 1 and 2, 49 gets 3 and 4, and 116 gets 5 and 6; channel
    // 74 ("J", mark 1) is calculated and takes none.
    const QByteArray header = "version=3.8\r\nrecalculable=1\r\n"
                              "channel_info=t 74|Calc|u| 1| 1| 50| 2|| 0|\r\n"
                              "channel_info=1 31|E|rpm| 1| 1| 50| 2|| 0|\r\n"
                              "channel_info=0 30|R|rpm| 1| 1| 50| 2|| 0|\r\n"
                              "channel_info=J 4A|A|V| 1| 1| 50| 2|C1| 1|\r\n#";
    TestRow row = emptyTestRow();
    const TestFileRead read =
        ReadTestFile(app, table, writeBytes("order.kv1", header + floats({1, 2, 3, 4, 5, 6})), row);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    const auto at = [this](int code, int pos) { return chart.DataMatrix(pos, chart.FindCh(code)); };
    EXPECT_FLOAT_EQ(at(48, 1), 2.0f);
    EXPECT_FLOAT_EQ(at(49, 0), 3.0f);
    EXPECT_FLOAT_EQ(at(116, 1), 6.0f);
    EXPECT_EQ(chart.Info(chart.FindCh(116), chcalculated).toInt(), 0); // the file's own mark
    EXPECT_EQ(chart.Info(chart.FindCh(74), chcount).toInt(), 2); // calculated: not in the block
}

TEST_F(TestFileTest, OldFilesReadTheirAliasesAndIntegerSamples)
{
    // Keys are lower-cased, so "VERSION=2.5" is read as the version, and "version = 9" after it
    // changes nothing. "comments" takes everything after the first "=", and "inercia=0" in an
    // older file gives the roller inertia 4.6.
    const QByteArray bytes = "KORVALINT-V2.1 date 01-jan-2004 (2.1.0.0)\r\ndiametro=330\r\n"
                             "relacion=2\r\ncanales=01\r\nlongitud=3\r\nVERSION=2.5\r\n"
                             "comments=a=b\r\nversion = 9\r\ninercia=0\r\ncm3=125#";
    // Two channels of 3 rows as 16-bit integers, stored channel by channel: 48 gets 10, -20 and
    // 30.
    const std::int16_t samples[] = {10, -20, 30, 1, 2, 3};
    TestRow row = emptyTestRow();
    const TestFileRead read = ReadTestFile(
        app, table,
        writeBytes("old.kv1",
                   bytes + QByteArray(reinterpret_cast<const char *>(samples), sizeof samples)),
        row);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(row[35], "01-JAN-2004");
    EXPECT_EQ(row[36], "2.1.0.0");
    EXPECT_EQ(row[22], "a=b");
    EXPECT_EQ(row[29], " 4.6");  // the roller inertia of the settings
    EXPECT_EQ(row[7], "0");      // the line the "#" ends is not read
    EXPECT_EQ(row[30], " 1.07"); // no "dis" line
    // The ratio comes from the 330 diameter: 2·π·0.33/60·3.6 ≈ 0.1244, which the row shows as
    // 0.12.
    EXPECT_EQ(row[13], "0.12");
    EXPECT_NEAR(chart.Test(TD_Ratio).toFloat(), 2 * 3.1415926535 * 0.33 / 60 * 3.6, 1e-6);
    EXPECT_FLOAT_EQ(chart.Test(TD_Version).toFloat(), 2.5f);
    ASSERT_EQ(chart.FindCh(48), 0);
    EXPECT_EQ(chart.Info(chart.FindCh(49), chcount).toInt(), 3);
    // Channel 0's load factor of 0.5 scales its integer samples, so -20 reads as -10.
    EXPECT_FLOAT_EQ(chart.Info(0, chloadfactor).toFloat(), 0.5f);
    EXPECT_FLOAT_EQ(chart.DataMatrix(1, 0), -10.0f); // times the load factor 0.5
}

// A written inertia of 0 is the test's own in a file of this format (a step
// test counts none); only in an older file, or where no number is written,
// does the roller inertia in force stand in, wherever the version line stands.
TEST_F(TestFileTest, AZeroInertiaIsTheTestsOwnExceptInAnOlderFile)
{
    const struct {
        const char *lines;
        const char *inertia; // column 29 as read
    } cases[] = {
        {"version=3.8\r\ninertia=0\r\n", " 0"},
        {"inertia=0\r\nversion=3.8\r\n", " 0"},
        {"version=3.8\r\ninertia=2.5\r\n", " 2.5"},
        {"version=2.5\r\ninercia=0\r\n", " 4.6"},
        {"inertia=0\r\n", " 4.6"}, // no version: the older format
        {"version=3.8\r\ninertia=\r\n", " 4.6"},
        {"version=3.8\r\ninertia=abc\r\n", " 4.6"},
    };
    for (const auto &c : cases) {
        TestRow row = emptyTestRow();
        // Each file has no channel lines and an empty block, so only the header is read.
        const TestFileRead read = ReadTestFile(
            app, table, writeBytes("inertia.kv1", QByteArray(c.lines) + "lenght=0\r\n#"), row);
        ASSERT_TRUE(read.ok) << c.lines << read.error.toStdString();
        EXPECT_EQ(row[29].toStdString(), c.inertia) << c.lines;
    }
}

// A norm is written one way: a file holding the older "ISO1585" reads as
// the "ISO 1585" of the lists; other norms stay as written.
TEST_F(TestFileTest, TheCorrectionNormReadsInOneSpelling)
{
    const struct {
        const char *line, *norm;
    } cases[] = {{"corr_type=ISO1585", "ISO 1585"},
                 {"corr_type=ISO 1585", "ISO 1585"},
                 {"corr_type=SAE J1349", "SAE J1349"}};
    for (const auto &c : cases) {
        TestRow row = emptyTestRow();
        const TestFileRead read = ReadTestFile(
            app, table,
            writeBytes("norm.kv1", QByteArray(c.line) + "\r\nversion=3.8\r\nlenght=0\r\n#"), row);
        ASSERT_TRUE(read.ok) << c.line << read.error.toStdString();
        EXPECT_EQ(row[20].toStdString(), c.norm) << c.line;
    }
}

TEST_F(TestFileTest, AFailedWriteLeavesTheOldFileInPlace)
{
    // The target already holds other bytes before the write.
    const QString file = writeBytes("kept.kv1", "old contents");
    // 20000 rows of three measured channels: 20000 × 3 × 4 = 240000 bytes of samples.
    addRecordedTest(20000);
    QString error;
    bool saved = true;
    {
        // Files may not grow past 4 KiB: the write of 240 KB of samples fails.
        kv::test::FileSizeLimit limit(4096);
        saved = WriteTestFile(app, table, recordedRow(), 0, file, &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains("could not be written"));
    // The failed write left the target's old bytes untouched.
    EXPECT_EQ(bytesOf(file), "old contents");
}

} // namespace
} // namespace kv::analysis::test
