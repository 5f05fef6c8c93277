#include "chartcontrol/view/ScaleFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kv::chart;

TEST(ScaleFormat, GridStepTable)
{
    const struct {
        float span, step;
    } cases[] = {{0.05f, 0.01f},    {0.1f, 0.01f}, {0.15f, 0.02f}, {1, 0.1f},     {10, 1},
                 {10.01f, 2},       {100, 10},     {100.5f, 15},   {220, 20},     {1200, 100},
                 {2000, 250},       {2001, 500},   {12000, 2000},  {30000, 3000}, {1000000, 100000},
                 {2000000, 500000}, {-5, 0.01f},   {NAN, 500000}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(AxisGridStep(c.span), c.step) << c.span;
}

TEST(ScaleFormat, FormatTime)
{
    const struct {
        float seconds;
        const char *text;
    } cases[] = {{5, "5.00"}, {75.5f, " 1:15.50"},    {60, " 1:0.00"}, {-1, "-1.00"},
                 {0, "0.00"}, {3599.25f, "59:59.25"}, {NAN, "nan"},    {1e30f, "1000000:"}};
    for (const auto &c : cases)
        EXPECT_TRUE(FormatTime(c.seconds).startsWith(QLatin1String(c.text)))
            << c.seconds << " gave " << FormatTime(c.seconds).toStdString();
}

TEST(ScaleFormat, XAndYLabels)
{
    EXPECT_EQ(FormatXLabel(2500, 250), QStringLiteral("2500"));
    EXPECT_EQ(FormatXLabel(5, 1), QStringLiteral("   5"));
    EXPECT_EQ(FormatXLabel(1.5f, 0.5f), QStringLiteral(" 1.5"));
    EXPECT_EQ(FormatXLabel(0.25f, 0.05f), QStringLiteral("0.25"));

    EXPECT_EQ(YLabelDivisor(1000), 1);
    EXPECT_EQ(YLabelDivisor(1001), 100);
    EXPECT_EQ(YLabelDivisor(100001), 1000);
    EXPECT_EQ(FormatYLabel(0.05f, 0.01f, 1), QStringLiteral("0.05"));
    EXPECT_EQ(FormatYLabel(1.5f, 0.5f, 100), QStringLiteral("1.5"));
    EXPECT_EQ(FormatYLabel(2500, 500, 100), QStringLiteral(" 25"));
    EXPECT_EQ(FormatYLabel(-20, 10, 1), QStringLiteral("-20"));
}

TEST(ScaleFormat, Colours)
{
    EXPECT_EQ(Lighten(kBlack), 0x606060u);
    EXPECT_EQ(Lighten(kWhite), 0xFEFEFEu);
    EXPECT_EQ(Lighten(0x0000A1), 0x6060FEu);
    EXPECT_EQ(Darken(kWhite), 0x7F7F7Fu);
    EXPECT_EQ(Darken(0x0000FF), 0x00007Fu);

    EXPECT_EQ(Luma(0x0000FF), 85);
    // Text: dark halves; a colour of luma below 80 is lightened; colours
    // that read well stay as they are.
    EXPECT_EQ(AxisTextColour(0x0000EE, false), Lighten(0x0000EE)); // luma 79
    EXPECT_EQ(AxisTextColour(0x0000FF, true, kWhite), 0x00007Fu);
    EXPECT_EQ(AxisTextColour(0x00FFFF, false, kBlack), 0x00FFFFu);
    // Colours too dim for their background are mixed towards white on a
    // dark background and towards black on a light one, keeping their hue.
    const struct {
        Colour colour;
        bool dark;
        Colour background;
    } dim[] = {
        {0x800080, false, kBlack}, // dark purple, 2.2:1
        {0xFF0000, false, kBlack}, // blue, 2.4:1
        {0x0000FF, true, kBlack},  // dark red of a dark print on black
        {0x00FFFF, false, kWhite}, // yellow, darkened to 4.3:1
        {0x0000FF, false, kWhite}, // red, 4:1
        {0x0080F0, false, kWhite}, // orange
    };
    for (const auto &d : dim) {
        const Colour c = AxisTextColour(d.colour, d.dark, d.background);
        EXPECT_GE(ContrastRatio(c, d.background), kTextContrast) << std::hex << d.colour;
        EXPECT_NE(c, d.background == kBlack ? kWhite : kBlack) << std::hex << d.colour;
    }
    EXPECT_NEAR(ContrastRatio(kBlack, kWhite), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(0x800080, kBlack), 2.23, 0.01);
    // Grid: darkened when dark or bright.
    EXPECT_EQ(GridColour(0x0000EE, false), 0x0000EEu);
    EXPECT_EQ(GridColour(0x0000FF, false), 0x00007Fu);
    EXPECT_EQ(GridColour(0x0000EE, true), 0x000077u);
}
