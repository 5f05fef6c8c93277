// The channel lines of test file headers, written and read back.
#include "ChannelFixture.h"

#include "mainapp/channels/ChannelKey.h"

namespace kv::channels::test
{
namespace
{

using ChannelInfoTest = ChannelTest;

TEST_F(ChannelInfoTest, MeasuredChannelsFirstThenCalculated)
{
    load(kSmallTable);
    // Code 116 is the calculated row keyed 74 in hex. Code 74 is decimal and matches no file row,
    // so its fields are set by hand below.
    addTest({48, 116, 49, 74}, 5000);
    chart.setInfo(chart.FindCh(116), chcalculated, 1);
    chart.setInfo(chart.FindCh(116), chformula, "C1*2");
    chart.setInfo(chart.FindCh(74), chname, "Lambda");
    chart.setInfo(chart.FindCh(74), chunit, "u");
    chart.setInfo(chart.FindCh(74), chmaxv, 5.0f);
    chart.setInfo(chart.FindCh(74), chloadfactor, 1.0f);
    chart.setInfo(chart.FindCh(74), chcalculated, 0);
    chart.setInfo(chart.FindCh(49), chcalculated, -1); // no line
    // The text holds six CR LF pieces: the measured lines for 48 and 74, an empty piece, the
    // calculated line for 116, then two empty pieces. Code 49, marked -1, gives no line.
    const QStringList lines = table.ChannelInfoText(0).split("\r\n");
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith("channel_info=0 30|"));
    // Fields after the key character and the hex code: name, unit, max, load factor, freq, sample
    // count, formula and calculated mark. Numbers that are not negative get a leading space.
    EXPECT_EQ(lines[1], "channel_info=J 4A|Lambda|u| 5| 1| 50| 5000|| 0|");
    EXPECT_EQ(lines[2], "");
    EXPECT_TRUE(lines[3].startsWith("channel_info=t 74|"));
    EXPECT_TRUE(lines[3].endsWith("|C1*2| 1|"));
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "");
}

TEST_F(ChannelInfoTest, LinesReadBackIntoAnEqualTest)
{
    load(kSmallTable);
    addTest({48, 74, 0x80, 0xFF}, 200);
    chart.setInfo(chart.FindCh(74), chname, "Lambda|front\r\n"); // cannot travel as it is
    chart.setInfo(chart.FindCh(74), chfreq, 100);
    chart.setInfo(chart.FindCh(0x80), chname, "Euro");
    chart.setInfo(chart.FindCh(0xFF), chcalculated, 1);
    chart.setInfo(chart.FindCh(0xFF), chformula, "C0*.5");
    const QString text = table.ChannelInfoText(0);
    EXPECT_TRUE(text.contains("channel_info=\u20AC 80|Euro|")); // the code's byte in the file codec

    // After this second test is added, the parsed channels are read at test 0 and the written ones
    // at test 1, as the two lambdas select.
    chart.AddTest(200);
    for (const QString &line : text.split("\r\n", Qt::SkipEmptyParts))
        EXPECT_EQ(table.ParseChannelInfo(line.mid(13), 200), ChannelInfoResult::Created);
    ASSERT_EQ(chart.Test(TD_Channels).toInt(), 4);
    chart.setTestsel(1);
    const auto original = [&](int code, CHTYPE i) {
        chart.setTestsel(1);
        return chart.Info(chart.FindCh(static_cast<std::int16_t>(code)), i);
    };
    const auto readBack = [&](int code, CHTYPE i) {
        chart.setTestsel(0);
        return chart.Info(chart.FindCh(static_cast<std::int16_t>(code)), i);
    };
    for (int code : {48, 74, 0x80, 0xFF})
        for (CHTYPE i : {chunit, chmaxv, chloadfactor, chfreq, chcount, chformula, chcalculated})
            EXPECT_EQ(readBack(code, i), original(code, i)) << code << " " << i;
    // The separator and the CR LF in the name each come back as a space, so the field count of the
    // line holds.
    EXPECT_EQ(readBack(74, chname).toString(), "Lambda front  ");
    EXPECT_EQ(readBack(0x80, chname).toString(), "Euro");
}

TEST_F(ChannelInfoTest, ReaderRules)
{
    load(kSmallTable);
    chart.AddTest(100);
    chart.setTest(TD_Freq0, 50);
    // An empty code field and an empty line are both skipped rather than created.
    EXPECT_EQ(table.ParseChannelInfo("|x|u| 1| 1| 50| 10|| 0|", 100), ChannelInfoResult::Skipped);
    EXPECT_EQ(table.ParseChannelInfo("", 100), ChannelInfoResult::Skipped);
    // A count of 0 is skipped, while a negative count or one above the test's 100 samples marks
    // the line as damaged.
    EXPECT_EQ(table.ParseChannelInfo("1 31|Engine|rpm| 1| 1| 50| 0|| 0|", 100),
              ChannelInfoResult::Skipped);
    EXPECT_EQ(table.ParseChannelInfo("1 31|Engine|rpm| 1| 1| 50| -5|| 0|", 100),
              ChannelInfoResult::Damaged);
    EXPECT_EQ(table.ParseChannelInfo("1 31|Engine|rpm| 1| 1| 50| 101|| 0|", 100),
              ChannelInfoResult::Damaged);
    // No line so far added a channel to the test.
    EXPECT_EQ(chart.Test(TD_Channels).toInt(), 0);

    // The key of code 124 is the separator: its hexadecimal field names it.
    EXPECT_EQ(table.ParseChannelInfo("| 7C|Bar|u| 1| 1| 50| 10|| 0|", 100),
              ChannelInfoResult::Created);
    EXPECT_EQ(chart.Info(chart.FindCh(124), chname).toString(), "Bar");
    EXPECT_EQ(chart.Info(chart.FindCh(124), chcount).toInt(), 10);

    // A freq of 0 or empty keeps the test's rate.
    EXPECT_EQ(table.ParseChannelInfo("0 30|Roller|rpm| 1| 1| 0| 100|| 0|", 100),
              ChannelInfoResult::Created);
    // The 50 is the TD_Freq0 set at the start of this test.
    EXPECT_EQ(chart.Info(chart.FindCh(48), chfreq).toInt(), 50);
    // The line's own mark decides, whatever the row says.
    table.ParseChannelInfo("t 74|Wheel|HP| 1| 1| 50| 100|| 0|", 100);
    EXPECT_EQ(chart.Info(chart.FindCh(116), chcalculated).toInt(), 0);
}

TEST_F(ChannelInfoTest, UnknownCodesGetATableRowAfterTheLast)
{
    load(kSmallTable);
    chart.AddTest(100);
    // An unknown code is appended at the first row past the live rows, here 7.
    const int rowsBefore = LiveRowCount(chart);
    table.ParseChannelInfo("A 41|Exhaust|C| 900| 2| 50| 100|C0*2| 0|", 100);
    EXPECT_EQ(chart.Info(chart.FindCh(65), chcalculated).toInt(), 0) << "the line's own mark";
    const std::int16_t row = chart.FindGch(65);
    EXPECT_EQ(row, rowsBefore);
    // ch_count stays at the file's 7 rows, though row 7 now holds code 65.
    EXPECT_EQ(app.channels.ch_count, 7);
    EXPECT_EQ(item(row, chname).toString(), "Exhaust");
    EXPECT_EQ(item(row, chpreset).toInt(), 12);
    EXPECT_EQ(item(row, chcalculated).toInt(), 0) << "an appended row is not calculated";
    // The load factor field of the line, 2, is copied into the new table row.
    EXPECT_EQ(item(row, chloadfactor).toFloat(), 2.0f);
    for (int r = 0; r < 7; ++r) // the table's own rows did not move
        EXPECT_EQ(item(r, chkey).toInt(), kSmallTable[r].left(2).toInt(nullptr, 16)) << r;
    // Parsing leaves test 0 selected.
    EXPECT_EQ(chart.testsel(), 0);
}

} // namespace
} // namespace kv::channels::test
