/*
 * These tests check how adapter answers are decoded from text. parsePidAnswer turns one answer
 * into a PID and a scaled value, with voltage answers reported as PID 128. hexPair reads two hex
 * digits at an offset, and parseBitmap ORs together the bitmaps of every line. Small line and
 * prefix helpers are checked too. The last test pins the PID table's names, units, channel codes
 * and factors, and checks that rows from 0x4E on are blank and scale to zero.
 */
#include "ElmAnswer.h"
#include "PidTable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace kv::obd;

// One expected decoding: the raw answer, the PID it must report and its scaled value.
struct AnswerCase {
    const char *answer;
    int pid;
    float value;
};

TEST(PidDecodingTest, AnswersGiveTheirPidAndScaledValue)
{
    // Undecodable answers report PID 0 with value 0, as the not-hex and empty cases show.
    const AnswerCase cases[] = {
        {"410C1AF8\r", 0x0C, 1726.0f},           // two bytes, rpm / 4
        {"41057B\r", 0x05, 83.0f},               // coolant, offset -40
        {"41057B", 0x05, 83.0f},                 // no line end after one byte
        {"410D 5\n>", 0x0D, 5.0f},               // a blank-padded pair
        {"410F41\n\n>", 0x0F, 25.0f},            // intake air
        {"4111FF\r", 0x11, 100.0f},              // throttle 100/255 per step
        {"41060A\r", 0x06, -92.1875f},           // fuel trim (10 - 128) x 0.78125
        {"41101F40\r", 0x10, 80.0f},             // MAF 8000 x 0.01
        {"410C1AF8\r410C0000\r", 0x0C, 1726.0f}, // a second unit's line is ignored
        {"12.6V", 128, 12.6f},
        {"12.65V\r", 128, 12.6f}, // tenths, cut toward zero
        {"ATRV\r14.3V\r", 128, 14.3f},
        {"9.8V", 128, 9.8f},
        {"415000\r", 0x50, 0.0f}, // an empty table row
        {"41ZZ\r", 0x00, 0.0f},   // not hex
        {"", 0x00, 0.0f},
    };
    for (const AnswerCase &c : cases) {
        // For the first case, 0x1AF8 is 6904, and 6904 / 4 gives 1726.
        const PidValue v = parsePidAnswer(c.answer);
        EXPECT_EQ(v.pid, c.pid) << c.answer;
        EXPECT_FLOAT_EQ(v.value, c.value) << c.answer;
    }
}

TEST(PidDecodingTest, HexPairsSkipBlanksAndStopAtTheFirstNonDigit)
{
    EXPECT_EQ(hexPair("410C", 2), 0x0C);
    // Blanks are skipped, so "41 5" read at offset 2 gives 5.
    EXPECT_EQ(hexPair("41 5", 2), 5);
    // T is not a hex digit, so the pair ends after A and yields 10.
    EXPECT_EQ(hexPair("AT", 0), 10);
    EXPECT_EQ(hexPair("4", 0), 4);
    // An offset past the end gives 0.
    EXPECT_EQ(hexPair("41", 5), 0);
    EXPECT_EQ(hexPair("ff", 0), 255);
}

TEST(PidDecodingTest, BitmapsOfEveryLineAreOred)
{
    EXPECT_EQ(parseBitmap("4100BE3EB813\r"), 0xBE3EB813u);
    // The second line's 000000A0 ORed with BE3EB811 gives BE3EB8B1.
    EXPECT_EQ(parseBitmap("4100BE3EB811\r4100000000A0\r\r"), 0xBE3EB8B1u);
    EXPECT_EQ(parseBitmap("4100983B8011\n\r>"), 0x983B8011u);
    // A header with no data bytes after it gives 0.
    EXPECT_EQ(parseBitmap("4100"), 0u);
    EXPECT_EQ(parseBitmap("41"), 0u);
    EXPECT_EQ(parseBitmap("4100FF\r"), 0xFFu); // a short line: pairs shift in from the right
}

TEST(PidDecodingTest, LinesAndPrefixes)
{
    std::string a = "ATI\rELM327 v1.5\r";
    dropFirstLine(a);
    EXPECT_EQ(a, "ELM327 v1.5\r");
    a = "no line end";
    dropFirstLine(a);
    // Without a line end the whole text counts as the first line, so nothing is left.
    EXPECT_EQ(a, "");
    EXPECT_TRUE(beginsWith("41 0C", "41"));
    // Every string begins with the empty prefix.
    EXPECT_TRUE(beginsWith("x", ""));
    EXPECT_FALSE(beginsWith("4", "41"));
    EXPECT_TRUE(isVoltageAnswer("12.6V"));
    EXPECT_TRUE(isVoltageAnswer("9.8V"));
    EXPECT_FALSE(isVoltageAnswer("410C1AF8"));
}

TEST(PidDecodingTest, TableRowsKeepTheirNamesUnitsAndScaling)
{
    EXPECT_STREQ(pidRow(0x05).name, "Engine Temp. \272C");
    EXPECT_STREQ(pidRow(0x05).unit, "\272C");
    EXPECT_STREQ(pidRow(0x0C).name, "Engine RPM");
    EXPECT_STREQ(pidRow(0x0D).unit, "Kmh");
    EXPECT_STREQ(pidRow(0x0E).unit, " ");
    EXPECT_STREQ(pidRow(0x2D).name, "Commanded Evaporative Purge %");
    EXPECT_STREQ(pidRow(0x2B).name, "O2 84_WR_lambda(1) V");
    EXPECT_STREQ(pidRow(0x4D).name, "Time since trouble codes cleared");
    EXPECT_EQ(pidRow(0x0C).channelCode, 145);
    EXPECT_EQ(pidRow(0x0E).channelCode, 156);
    EXPECT_EQ(pidRow(0x02).channelCode, 0);
    // EXPECT_EQ compares floats exactly, so the table must hold the same float expression, 100.0f
    // / 255.0f.
    EXPECT_EQ(pidRow(0x04).factor, 100.0f / 255.0f);
    EXPECT_EQ(pidRow(0x14).factor, 1.0f / 32768.0f);
    EXPECT_EQ(pidRow(0x22).factor, 0.079f);
    // Rows 0 to 127 keep names within 34 characters and units within 3. Names are empty exactly
    // from 0x4E on.
    for (int pid = 0; pid < 128; ++pid) {
        EXPECT_LE(std::strlen(pidRow(pid).name), 34u) << pid;
        EXPECT_LE(std::strlen(pidRow(pid).unit), 3u) << pid;
        EXPECT_EQ(pid >= 0x4E, pidRow(pid).name[0] == '\0') << pid;
    }
    // scalePid gives 0 for blank rows and for PIDs above 128, while PID 128 scales by tenths, so
    // 126 gives 12.6.
    EXPECT_EQ(scalePid(0x4E, 200), 0.0f);
    EXPECT_EQ(scalePid(129, 200), 0.0f);
    EXPECT_EQ(scalePid(128, 126), 12.6f);
}

} // namespace
