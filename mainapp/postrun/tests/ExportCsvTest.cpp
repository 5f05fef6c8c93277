// The raw data and power files as text, without windows.
#include "mainapp/postrun/ExportCsv.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kv::postrun;

namespace
{

RawExport smallTest()
{
    RawExport e;
    e.testName = "T1";
    e.header = "name=T1\r\ncount=4\r\n";
    e.timeCaption = "Time";
    e.freq = 50;
    e.count = 4;
    e.columns = {{"Roller", 0, 48, 1.0f, {0.0f, 12.5f, 1000.25f, 7.0f}},
                 {"Power", 2, 50, 2.0f, {0.5f, -1.5f, 3.0f, 9.0f}},
                 {"Lambda", 5, 60, 3.0f, {0.25f, 200.0f}}}; // shorter than the test
    return e;
}

// csvNumber writes a number with a leading space when it is not negative or a minus sign when it
// is, then a trailing space, and drops the zero before the separator. A float keeps 7 significant
// digits (1/3 gives .3333333) and a double keeps 15. The second argument is the decimal separator.
TEST(ExportCsv, NumbersTakeThePrintStatementForm)
{
    const struct {
        float v;
        const char *text;
    } cases[] = {{0, " 0 "},
                 {0.5f, " .5 "},
                 {-0.25f, "-.25 "},
                 {1234.5f, " 1234.5 "},
                 {1.0f / 3, " .3333333 "},
                 {-12, "-12 "}};
    for (const auto &c : cases)
        EXPECT_EQ(csvNumber(c.v, '.'), c.text) << c.v;
    EXPECT_EQ(csvNumber(1.0 / 3, '.'), " .333333333333333 ");
    EXPECT_EQ(csvNumber(-0.25f, ','), "-,25 ");
}

TEST(ExportCsv, TheRawFileByteForByte)
{
    // The expected file has the "Test Name:" line, the header as given, two empty lines, the
    // caption row, and then one row per sample, each ending in ';'. The Time field is row/freq, so
    // with freq 50 the rows read 0, .02 and .04. Power comes out as its samples times 2 (0.5 gives
    // 1, -1.5 gives -3), while Roller and Lambda stand as given. Only three rows appear for a
    // count of 4, and Lambda's missing third sample leaves its field empty.
    const QString expected = "Test Name: T1\r\n"
                             "name=T1\r\ncount=4\r\n\r\n\r\n"
                             "Time;Roller;Power;Lambda;\r\n"
                             " 0 ; 0 ; 1 ; .25 ;\r\n"
                             " .02 ; 12.5 ;-3 ; 200 ;\r\n"
                             " .04 ; 1000.25 ; 6 ;;\r\n";
    EXPECT_EQ(RawDataCsv(smallTest(), '.'), expected);
}

TEST(ExportCsv, TheRawFileWithoutChannelZeroOrCompensation)
{
    RawExport e = smallTest();
    // Without the first column (channel 0) the caption and the rows have no Time field. Without
    // compensation, Power's samples are printed as given.
    e.columns.erase(e.columns.begin());
    e.compensate = false;
    const QStringList lines = RawDataCsv(e, '.').split("\r\n");
    EXPECT_EQ(lines[5], "Power;Lambda;");
    EXPECT_EQ(lines[6], " .5 ; .25 ;");
    EXPECT_EQ(lines[7], "-1.5 ; 200 ;");
    // The split gives the "Test Name" line, two header lines, two empty lines, the caption, three
    // rows and the empty piece after the final line end.
    EXPECT_EQ(lines.size(), 6 + 3 + 1); // n - 1 rows and the final line end
}

TEST(ExportCsv, TheCommaLocaleChangesOnlyTheSeparator)
{
    const RawExport e = smallTest();
    QString dotted = RawDataCsv(e, '.');
    // Replacing every dot in the dotted text works as a check here only because the names, header
    // and caption contain no dots.
    dotted.replace('.', ',');
    EXPECT_EQ(RawDataCsv(e, ','), dotted);
}

// Every power sample is 10 and powerFactor is 2, so each row shows 20.0. Torque is 2.5 throughout,
// and powerStep(1) makes the speed marks 250 apart.
PowerExport run(const std::vector<float> &roller)
{
    PowerExport e;
    e.header = "h=1\r\n";
    e.titles = QStringList{"Time", "Roller", "Engine", "Power(CV)", "Torque(KG*M)"};
    e.step = powerStep(1);
    e.roller = roller;
    e.power.assign(roller.size(), 10.0f);
    e.torque.assign(roller.size(), 2.5f);
    e.powerFactor = 2;
    return e;
}

// Keeps only the data rows: the lines after the title row, without the empty piece that follows
// the last line end.
QStringList dataRows(const PowerExport &e)
{
    QStringList lines = PowerCsv(e, '.').split("\r\n");
    EXPECT_EQ(lines[3], "Time;Roller;Engine;Power(CV);Torque(KG*M)");
    lines = lines.mid(4);
    lines.removeLast();
    return lines;
}

// The first speed, 1900, sits at index 50, so its time is 50/50 = 1 and its mark is 1900 rounded
// down to a multiple of 250, which is 1750. The 2000 mark gets its row at 2010, index 61 and time
// 1.22, not at 2000 itself. The 6100 top never reaches 6250, so the marks run from 1750 to 6000,
// 18 rows.
TEST(ExportCsv, PowerRowsStartAtTheStepBelowTheFirstSpeed)
{
    std::vector<float> roller(50, 0.0f);
    for (int rpm = 1900; rpm <= 6100; rpm += 10)
        roller.push_back(float(rpm));
    roller.push_back(0); // the last sample is never looked at
    const QStringList rows = dataRows(run(roller));
    ASSERT_EQ(rows.size(), 18); // 1750, 2000, ..., 6000
    EXPECT_EQ(rows[0], " 1 ;1900; 1750 ;20.0;2.5;");
    EXPECT_EQ(rows[1], " 1.22 ;2010; 2000 ;20.0;2.5;");
    EXPECT_TRUE(rows[17].contains("; 6000 ;"));
}

// The first speed, 10, is at index 60, giving time 1.2 and mark 0. The 250 mark is passed at 260,
// index 85 and time 1.7. The top of 600 stays under 750, so there are three rows.
TEST(ExportCsv, PowerRowsOfARunFromStandstill)
{
    std::vector<float> roller(60, 0.0f);
    for (int rpm = 10; rpm <= 600; rpm += 10)
        roller.push_back(float(rpm));
    roller.push_back(0);
    const QStringList rows = dataRows(run(roller));
    ASSERT_EQ(rows.size(), 3); // 0, 250, 500
    EXPECT_TRUE(rows[0].startsWith(" 1.2 ;10; 0 ;"));
    EXPECT_TRUE(rows[1].startsWith(" 1.7 ;260; 250 ;"));
}

std::vector<float> runTo6100()
{
    std::vector<float> roller(50, 0.0f);
    for (int rpm = 1900; rpm <= 6100; rpm += 10)
        roller.push_back(float(rpm));
    roller.push_back(0);
    return roller;
}

// In the raw file, NaN and both infinities become empty fields while the column's other fields
// keep their place. In the power file, index 50 is the first row (1900) and index 61 is the second
// (2010), so each bad power or torque value empties only its own field.
TEST(ExportCsv, ASampleThatIsNotANumberIsAnEmptyFieldInBothFiles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    RawExport raw = smallTest();
    raw.columns[1].samples = {nan, inf, -inf, 9.0f};
    const QStringList lines = RawDataCsv(raw, ',').split("\r\n");
    EXPECT_EQ(lines[6], " 0 ; 0 ;; ,25 ;");
    EXPECT_EQ(lines[7], " ,02 ; 12,5 ;; 200 ;");
    EXPECT_EQ(lines[8], " ,04 ; 1000,25 ;;;");
    EXPECT_EQ(csvNumber(nan, ','), "");
    EXPECT_EQ(csvNumber(-double(inf), ','), "");

    PowerExport power = run(runTo6100());
    power.power[50] = nan;
    power.torque[50] = inf;
    power.power[61] = -inf;
    const QStringList rows = dataRows(power);
    EXPECT_EQ(rows[0], " 1 ;1900; 1750 ;;;");
    EXPECT_EQ(rows[1], " 1.22 ;2010; 2000 ;;2.5;");
}

// A roller sample that is not a number gives no row and sets no step mark,
// as the first sample read or later.
TEST(ExportCsv, ARollerSampleThatIsNotANumberGivesNoPowerRow)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const QStringList plain = dataRows(run(runTo6100()));
    for (const float bad : {nan, inf, -inf}) {
        std::vector<float> roller = runTo6100();
        // Each insert shifts the later samples by one index. The rows keep their speeds and marks,
        // and only the time field, which is section 0, changes.
        roller.insert(roller.begin() + 50, bad);  // the first sample read
        roller.insert(roller.begin() + 100, bad); // within the 2250 step
        QStringList rows = dataRows(run(roller));
        ASSERT_EQ(rows.size(), plain.size()) << bad;
        for (int i = 0; i < rows.size(); ++i) {
            // Same speeds and marks; only the time moved by the inserted samples.
            EXPECT_EQ(rows[i].section(';', 1), plain[i].section(';', 1)) << bad << " " << i;
        }
    }
}

TEST(ExportCsv, ThePowerFileBoundsItsDecimals)
{
    // The output shows 9 decimals for the huge power setting and no decimals for the negative
    // roller setting.
    PowerExport e = run(runTo6100());
    e.powerDecimals = 32767;
    e.rollerDecimals = -3;
    const QStringList rows = dataRows(e);
    ASSERT_EQ(rows.size(), 18);
    EXPECT_EQ(rows[0], " 1 ;1900; 1750 ;20.000000000;2.5;");
}

TEST(ExportCsv, ThePowerStepSetting)
{
    // Settings 0 to 3 give speed marks 100, 250, 500 and 1000 apart.
    EXPECT_EQ(powerStep(0), 100);
    EXPECT_EQ(powerStep(1), 250);
    EXPECT_EQ(powerStep(2), 500);
    EXPECT_EQ(powerStep(3), 1000);
}

} // namespace
