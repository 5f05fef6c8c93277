// The panel's arithmetic without its window.
#include "mainapp/setup/SetPointRules.h"

#include <gtest/gtest.h>

namespace kv::setup::test
{
namespace
{

// RampRate is the span's magnitude over the seconds, rounded to a whole rpm per second: 6000 / 7 =
// 857.14 gives 857. Stop modes 0 and 1 keep the rate positive and modes 2 and 3 make it negative,
// whichever end is higher; equal ends give 0.
TEST(SetPointRules, RampRateTakesTheSignOfItsStopMode)
{
    struct Case {
        double start, end, seconds;
        int stopmode;
        double rate;
    };
    const Case cases[] = {
        {3000, 9000, 10, 0, 600},  {3000, 9000, 10, 1, 600},  {3000, 9000, 10, 2, -600},
        {3000, 9000, 7, 0, 857},   {3000, 9000, 7, 2, -857},  {9000, 3000, 10, 0, 600},
        {9000, 3000, 10, 3, -600}, {3000, 3000, 10, 2, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RampRate(c.start, c.end, c.seconds, c.stopmode), c.rate)
            << c.start << ".." << c.end << " mode " << c.stopmode;
}

// LimitRampRate lifts a magnitude under 10 to 10 and keeps the sign, with 0 counting as positive.
// RampTime divides the span by the rate's magnitude after that same limit: 6000 / 5 would be 1200,
// but the rate counts as 10, giving 600 s.
TEST(SetPointRules, ATypedRateKeepsItsSignAndAtLeastTenOfMagnitude)
{
    const std::pair<double, double> cases[] = {{5, 10},   {0, 10},       {-5, -10},
                                               {-600, -600}, {600, 600}, {10, 10}};
    for (const auto &[typed, kept] : cases)
        EXPECT_EQ(LimitRampRate(typed), kept) << typed;
    EXPECT_EQ(RampTime(3000, 9000, 600), 10);
    EXPECT_EQ(RampTime(3000, 9000, -600), 10) << "a reversed ramp takes as long";
    EXPECT_EQ(RampTime(3000, 9000, 5), 600);
}

TEST(SetPointRules, StepOfTheStepTestStaysBetween50And2000)
{
    EXPECT_EQ(LimitStepRpm(20), 50);
    EXPECT_EQ(LimitStepRpm(3000), 2000);
    EXPECT_EQ(LimitStepRpm(500), 500);
}

// A line break, "\r\n" included, is stored as "|", and "#" is stored as "[]"; CommentFromStored
// turns them back.
TEST(SetPointRules, CommentsKeepLineBreaksAndHashesInTheirStoredForm)
{
    const QString typed = QStringLiteral("first line\nsecond #2");
    EXPECT_EQ(CommentToStored(typed), QStringLiteral("first line|second []2"));
    EXPECT_EQ(CommentToStored(QStringLiteral("a\r\nb")), QStringLiteral("a|b"));
    EXPECT_EQ(CommentFromStored(CommentToStored(typed)), typed);
}

TEST(SetPointRules, TargetSpeedOfAnEngineSpeed)
{
    // About 0.0613 km/h per roller rpm for a 325 mm roller. 6000 engine rpm over a ratio of 3 is
    // 2000 roller rpm, or 122.52 km/h, which shows as 123.
    const float perRpm = 325 / 1000.0 * 3.1415926535 / 60 * 3.6; // km/h per roller rpm
    EXPECT_EQ(TargetSpeed(perRpm, 6000, 3), 123) << "122.52";
    EXPECT_EQ(TargetSpeed(perRpm, 6000, 0), std::nullopt) << "no ratio known: no speed";
    EXPECT_EQ(TargetSpeed(1, 2.5, 1), 2) << "halves to the even neighbour";
}

TEST(SetPointRules, AbsentParametersHaveNoText)
{
    // Values of -999999 and below mean the parameter is absent and show as empty; other values
    // lose their fraction. BoxNumber gives nothing for a blank box, the leading number otherwise,
    // and 0 when there are no digits.
    EXPECT_EQ(ParamText(-999999), QString());
    EXPECT_EQ(ParamText(-1000000), QString());
    EXPECT_EQ(ParamText(6000.7f), QStringLiteral("6000"));
    EXPECT_EQ(ParamText(-600), QStringLiteral("-600"));
    EXPECT_FALSE(BoxNumber(QStringLiteral("  ")).has_value());
    EXPECT_EQ(BoxNumber(QStringLiteral("12abc")).value(), 12);
    EXPECT_EQ(BoxNumber(QStringLiteral("abc")).value(), 0);
}

} // namespace
} // namespace kv::setup::test
