/*
 * Tests the free helpers of GaugeHelpers: locale-independent number text, the dial scale table,
 * grid steps, colour schemes, child font copying and clamped rounding. Several tests run under
 * test::CommaLocale to show that the output keeps a dot even when the default locale uses a comma.
 * SetColorScheme changes the colours later read through schemeColors, so its test sets the styles
 * one after another and checks what each leaves behind.
 */
#include "GaugeTestUtil.h"

#include "gaugecontrols/GaugeHelpers.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <array>
#include <cmath>

using namespace kv::gauges;

// Values round to decs places, so −3.25 at one decimal gives −3.3 and 0.05 gives 0.1; 1e6 at zero
// decimals is written in full, not in exponent form.
TEST(FormatValue, UsesADotWhateverTheLocale)
{
    test::CommaLocale comma;
    const struct {
        double value;
        int decs;
        const char *text;
    } cases[] = {{1234.5, 2, "1234.50"}, {7, 0, "7"},         {-3.25, 1, "-3.3"},
                 {-12.5, 3, "-12.500"},  {1e6, 0, "1000000"}, {0.05, 1, "0.1"}};
    for (const auto &c : cases)
        EXPECT_EQ(FormatValue(c.value, c.decs), QLatin1String(c.text)) << c.value;
}

// Any negative decs, down to the int16 minimum −32768, rounds to a whole number.
TEST(FormatValue, NegativeDecimalsCountAsNone)
{
    EXPECT_EQ(FormatValue(12.6, -1), "13");
    EXPECT_EQ(FormatValue(12.4, -32768), "12");
}

// DialScale returns the divisor and writes the label step through its reference argument. The
// divisor jumps from 1 to 100 just past 1400, and grows tenfold at each later boundary (14000,
// 140000, 1400000). Negative ranges fall back to step 1, divisor 1.
TEST(DialScale, FollowsTheTable)
{
    const struct {
        std::int64_t range;
        std::int32_t step;
        std::int32_t divisor;
    } cases[] = {
        {0, 1, 1},
        {14, 1, 1},
        {15, 2, 1},
        {211, 20, 1},
        {300, 50, 1},
        {1400, 100, 1},
        {1401, 200, 100},
        {5000, 500, 100},
        {14000, 1000, 100},
        {14001, 2000, 1000},
        {140001, 20000, 10000},
        {1400001, 200000, 100000},
        {14000001, 2000000, 1000000},
        {-5, 1, 1},
    };
    for (const auto &c : cases) {
        std::int32_t step = 0;
        EXPECT_EQ(DialScale(c.range, step), c.divisor) << c.range;
        EXPECT_EQ(step, c.step) << c.range;
    }
}

// Boundaries are exact: 40000 gets 3000 but 40001 gets 5000, and spans of 1 or less get 0.2.
TEST(GridStep, LastMatchingRowWins)
{
    const struct {
        double span;
        float step;
    } cases[] = {{40001, 5000}, {40000, 3000}, {15000, 2000}, {12000, 2000}, {10000, 1000},
                 {5000, 500},   {2000, 250},   {1200, 100},   {500, 50},     {220, 20},
                 {150, 15},     {100, 10},     {50, 5},       {20, 2},       {10, 1},
                 {8, 1},        {1, 0.2f},     {0.5, 0.2f}};
    for (const auto &c : cases)
        EXPECT_EQ(GridStep(c.span), c.step) << c.span;
}

namespace
{

std::array<std::uint32_t, 6> colorsOf(const SchemeColors &c)
{
    return {c.schemeBack, c.schemeLight, c.schemeDark, c.schemeFace, c.schemeValue, c.schemeText};
}

} // namespace

// Row i of schemes is style i; the styles are visited out of order so that each one follows a
// different scheme.
TEST(SetColorScheme, SetsTheThreeSchemesAndIgnoresOthers)
{
    const std::array<std::uint32_t, 6> schemes[] = {
        {0x707070, 0x909090, 0x505050, 0xFFFFE0, 0xD0F0D0, 0x000000},
        {0x707070, 0xB0B0B0, 0x303030, 0xAFEFEF, 0x7FBFBF, 0x000000},
        {0xA0A0A0, 0xE0E0E0, 0x606060, 0x501010, 0x804040, 0xFFFFFF},
    };
    for (std::int16_t style : {1, 0, 2}) {
        SetColorScheme(style);
        EXPECT_EQ(colorsOf(schemeColors()), schemes[style]) << style;
        // Other styles keep what the last call set.
        for (std::int16_t other : {-1, 3, 5}) {
            SetColorScheme(other);
            EXPECT_EQ(colorsOf(schemeColors()), schemes[style]) << other;
        }
    }
}

TEST(ApplyChildFonts, CopiesTheFamilyOnly)
{
    QWidget parent;
    auto *label = new QLabel(&parent);
    QFont own(QStringLiteral("Courier"));
    own.setPointSizeF(18);
    own.setBold(true);
    label->setFont(own);
    QFont font(QStringLiteral("Times"));
    font.setPointSizeF(7);
    // The list may hold null entries. Only the family is copied, so the label keeps its own 18 pt
    // bold.
    ApplyChildFonts({label, nullptr}, font);
    EXPECT_EQ(label->font().family(), QStringLiteral("Times"));
    EXPECT_EQ(label->font().pointSizeF(), 18);
    EXPECT_TRUE(label->font().bold());
}

TEST(NumberHelpers, RoundHalfEvenWithinBoundsAndNeverFromNaN)
{
    // Halves round to even (2.5 to 2, 3.5 to 4), results are clamped to the bounds, NaN gives 0
    // and −∞ gives the lower bound.
    EXPECT_EQ(roundClamped(2.5, 0, 10), 2);
    EXPECT_EQ(roundClamped(3.5, 0, 10), 4);
    EXPECT_EQ(roundClamped(99.0, 0, 10), 10);
    EXPECT_EQ(roundClamped(std::nan(""), -5, 5), 0);
    EXPECT_EQ(roundClamped(-INFINITY, -5, 5), -5);
    // Colours are stored as 0xBBGGRR, so 0x0000FF is red.
    EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));
}

// General form drops trailing zeros and keeps the dot under a comma locale.
TEST(NumberHelpers, ScaleLabelsUseThePointWhateverTheLocale)
{
    test::CommaLocale comma;
    EXPECT_EQ(generalNumberText(0.5f), "0.5");
    EXPECT_EQ(generalNumberText(12345.f), "12345");
}
