/*
 * Checks the number-text helpers. readNumber takes the leading decimal number, written with a
 * point whatever the locale. toInteger and toLong round half to even and clamp to the 16-bit and
 * 32-bit ranges. The padded forms put a blank before non-negative values and drop a leading zero.
 * FormatNum gives fixed decimals rounded half away from zero, and uses the locale separator only
 * when its last argument is 1.
 */
#include "mainapp/common/NumberText.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

using namespace kv::common;

TEST(NumberText, ReadingRule)
{
    // Spaces may lead but a tab may not, and a sign must touch the number. An incomplete exponent
    // such as "1e" is ignored, a comma ends the number, and "." alone is not a number.
    const struct {
        const char *text;
        double value;
        bool number; // a number was found, 0 included
    } cases[] = {{"25", 25, true},    {"  4.6", 4.6, true},  {"-1", -1, true},
                 {".9", 0.9, true},   {"12abc", 12, true},   {"abc", 0, false},
                 {"", 0, false},      {"1.5.3", 1.5, true},  {"1e3", 1000, true},
                 {"1e", 1, true},     {"2E-2x", 0.02, true}, {"- 5", 0, false},
                 {"+7", 7, true},     {"\t5", 0, false},     {"3,5", 3, true},
                 {"-.5", -0.5, true}, {" 0", 0, true},       {".", 0, false}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(readNumber(c.text), c.value) << c.text;
        EXPECT_EQ(beginsWithNumber(c.text), c.number) << c.text;
    }
}

TEST(NumberText, IntegersRoundHalfToEvenAndClamp)
{
    // 2.5 gives 2 and 3.5 gives 4; 40000 fits the 32-bit form but becomes 32767 in the 16-bit one.
    const struct {
        double v;
        int i16;
        long long i32;
    } cases[] = {{2.5, 2, 2},
                 {3.5, 4, 4},
                 {-2.5, -2, -2},
                 {0.49, 0, 0},
                 {40000, 32767, 40000},
                 {-40000, -32768, -40000},
                 {1e12, 32767, 2147483647},
                 {-1e12, -32768, -2147483648LL}};
    for (const auto &c : cases) {
        EXPECT_EQ(toInteger(c.v), c.i16) << c.v;
        EXPECT_EQ(toLong(c.v), c.i32) << c.v;
    }
    // Out-of-range text clamps too, and NaN gives 0.
    EXPECT_EQ(readInteger("1e999"), 32767);
    EXPECT_EQ(toSingle(1e300), std::numeric_limits<float>::max());
    EXPECT_EQ(toSingle(-1e300), -std::numeric_limits<float>::max());
    EXPECT_EQ(toLong(std::nan("")), 0);
    EXPECT_EQ(toLong(-HUGE_VAL), -2147483648LL);
}

TEST(NumberText, WithinIntegerKeepsTheFraction)
{
    const struct {
        double v, within;
    } cases[] = {{60.5, 60.5}, {-3.25, -3.25}, {1e30, 32767}, {-HUGE_VAL, -32768}, {NAN, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(withinInteger(c.v), c.within) << c.v;
}

TEST(NumberText, PaddedAndPlainForms)
{
    EXPECT_EQ(paddedInt(25), " 25");
    EXPECT_EQ(paddedInt(-1), "-1");
    EXPECT_EQ(paddedInt(0), " 0");
    EXPECT_EQ(plainInt(5000), "5000");
    // At most seven significant digits show. 12345678 switches to E notation with a signed
    // two-digit exponent, 0.1f + 0.2f prints .3 at that precision, and negative zero prints as "
    // 0".
    const struct {
        float v;
        const char *padded, *plain;
    } singles[] = {{4.6f, " 4.6", "4.6"},
                   {0.9f, " .9", ".9"},
                   {-0.5f, "-.5", "-.5"},
                   {1.01f, " 1.01", "1.01"},
                   {1234567.f, " 1234567", "1234567"},
                   {12345678.f, " 1.234568E+07", "1.234568E+07"},
                   {0.00001f, " 1E-05", "1E-05"},
                   {0.1f + 0.2f, " .3", ".3"},
                   {-0.0f, " 0", "0"}};
    for (const auto &c : singles) {
        EXPECT_EQ(paddedSingle(c.v), c.padded);
        EXPECT_EQ(plainSingle(c.v), c.plain);
    }
    EXPECT_EQ(paddedDouble(0.1), " .1");
    EXPECT_EQ(plainVariant(QVariant(7)), "7");
    EXPECT_EQ(plainVariant(QVariant(0.9f)), ".9");
    EXPECT_EQ(paddedVariant(QVariant(6000.0)), " 6000");
    // Any nonzero value gives "1".
    EXPECT_EQ(oneZero(-1), "1");
    EXPECT_EQ(oneZero(0), "0");
}

// The padded text must carry enough digits to read back exactly the same float.
TEST(NumberText, PaddedSingleReadsBackExactly)
{
    for (float v : {4.6f, 0.9f, 1.01f, 921600.f, 3.141593f, -0.0625f, 1e-7f})
        EXPECT_EQ(readSingle(paddedSingle(v)), v) << v;
}

TEST(NumberText, FormatNum)
{
    // Unlike toInteger, 0.5, -0.5 and 2.5 round away from zero. 2.675, whose double lies just
    // below it, still gives 2.68, and -0.001 gives "0.00" with no sign.
    const struct {
        double v;
        int decimals;
        const char *text;
    } cases[] = {{1.5, 2, "1.50"},    {12, 0, "12"},
                 {2.675, 2, "2.68"},  {0.5, 0, "1"},
                 {-0.5, 0, "-1"},     {2.5, 0, "3"},
                 {-1.234, 1, "-1.2"}, {999.996, 2, "1000.00"},
                 {-0.001, 2, "0.00"}, {1234567.891, 2, "1234567.89"},
                 {0.004, 2, "0.00"},  {1e-20, 3, "0.000"}};
    for (const auto &c : cases)
        EXPECT_EQ(FormatNum(c.v, c.decimals, 0), c.text) << c.v;
}

TEST(NumberText, FormatNumKeepsTheLocaleSeparatorOnlyWhenAsked)
{
    // The default locale is saved and restored so that German does not leak into later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(FormatNum(1.5, 2, 0), "1.50");
    EXPECT_EQ(FormatNum(1.5, 2, 1), "1,50");
    EXPECT_EQ(readNumber("1.5"), 1.5);
    QLocale::setDefault(previous);
}

using NumberTextUnderCommaLocale = kv::test::CommaLocaleTest;

// Under this fixture the texts still use a point: "3,5" reads as 3, and formatted output keeps
// ".".
TEST_F(NumberTextUnderCommaLocale, TextsKeepThePoint)
{
    EXPECT_DOUBLE_EQ(readNumber(" 4.6"), 4.6);
    EXPECT_DOUBLE_EQ(readNumber("-.5e1x"), -5);
    EXPECT_DOUBLE_EQ(readNumber("3,5"), 3);
    EXPECT_EQ(readSingle(paddedSingle(0.9f)), 0.9f);
    EXPECT_EQ(plainSingle(4.6f), "4.6");
    EXPECT_EQ(paddedDouble(-0.25), "-.25");
    EXPECT_EQ(plainSingle(1.5e-5f), "1.5E-05");
    EXPECT_EQ(FormatNum(2.675, 2, 0), "2.68");
    EXPECT_EQ(FormatNum(-1234.5, 1, 0), "-1234.5");
}
