/*
 * Checks the locale-free decimal parser. parseDecimal accepts only a complete number text, while
 * decimalPrefix and leadingDecimal read a number at the start of a longer text.
 */
#include "platform/DecimalText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace kv::platform;

TEST(DecimalText, WholeTextsOnly)
{
    const struct {
        const char *text;
        bool ok;
        double value;
    } cases[] = {{"1.5", true, 1.5},
                 {"+.5", true, 0.5},
                 {"-2E3", true, -2000},
                 {"7.", true, 7},
                 {"1,5", false, 0},
                 {"1e", false, 0},
                 {"inf", false, 0},
                 {"nan", false, 0},
                 {"0x10", false, 0},
                 {"", false, 0},
                 {"-", false, 0},
                 {".", false, 0},
                 {" 1", false, 0},
                 {"1e400", true, HUGE_VAL},
                 {"-1e400", true, -HUGE_VAL},
                 {"1e-400", true, 0},
                 {"0.000001e-320", true, 0},
                 {"1000e-330", true, 0}};
    // Out-of-range exponents still succeed, giving HUGE_VAL or zero, so callers that need finite
    // values must check for themselves. No blanks, comma, hex, inf or nan are accepted.
    for (const auto &c : cases) {
        double v = -1;
        EXPECT_EQ(parseDecimal(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(DecimalText, OverflowWithoutAnExponentIsHuge)
{
    EXPECT_EQ(leadingDecimal(std::string(400, '9') + "x"), HUGE_VAL);
    EXPECT_EQ(leadingDecimal("." + std::string(400, '0') + "1"), 0.0);
}

TEST(DecimalText, LeadingNumbers)
{
    EXPECT_EQ(decimalPrefix("12.5abc"), 4u);
    EXPECT_EQ(decimalPrefix("2E-2x"), 4u);
    // An exponent marker without digits is not part of the number, so only "3" is counted.
    EXPECT_EQ(decimalPrefix("3e+"), 1u);
    EXPECT_EQ(decimalPrefix("abc"), 0u);
    EXPECT_EQ(leadingDecimal("-.25;"), -0.25);
    EXPECT_EQ(leadingDecimal("x1"), 0.0);
}
