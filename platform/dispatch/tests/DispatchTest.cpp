/*
 * Checks the argument conversions shared by every control's Invoke and the packing of event codes.
 * The cases cover rounding ties, type limits, locale independence of text and argument-count
 * handling.
 */
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/EventCodes.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

using namespace kv::dispatch;

TEST(Dispatch, RoundsHalfToEven)
{
    const struct {
        double in;
        std::int64_t out;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0},  {-1.5, -2},
                 {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-7.0, -7}, {1e15 + 0.5, 1000000000000000}};
    // 1e15 + 0.5 is exactly representable as a double, so the tie really reaches the rounding and
    // goes to the even 1000000000000000.
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(Dispatch, ConvertsIntoIntegersWithinTheirType)
{
    std::int16_t s = 0;
    // 32767.4 rounds down into int16, while 32767.6 lies beyond the half-unit margin above 32767
    // and is refused.
    EXPECT_TRUE(toIntegral(QVariant(32767.4), s));
    EXPECT_EQ(s, 32767);
    EXPECT_FALSE(toIntegral(QVariant(32767.6), s));
    EXPECT_FALSE(toIntegral(QVariant(-32769), s));
    EXPECT_TRUE(toIntegral(QVariant(QStringLiteral(" 12.5 ")), s));
    EXPECT_EQ(s, 12);
    EXPECT_TRUE(toIntegral(QVariant(true), s));
    EXPECT_EQ(s, -1);
    EXPECT_FALSE(toIntegral(QVariant(std::nan("")), s));
    EXPECT_FALSE(toIntegral(QVariant(std::numeric_limits<double>::infinity()), s));
    EXPECT_FALSE(toIntegral(QVariant(QStringLiteral("12,5")), s));
    EXPECT_FALSE(toIntegral(QVariant(QStringLiteral("0x10")), s));
    EXPECT_FALSE(toIntegral(QVariant(), s));

    std::int64_t big = 0;
    // 2^53 + 1 has no exact double, so this passes only because whole LongLong values skip the
    // double path.
    EXPECT_TRUE(toIntegral(QVariant(qlonglong(9007199254740993LL)), big));
    EXPECT_EQ(big, 9007199254740993LL);
    std::int32_t i = 0;
    // A ULongLong of 2^40 exceeds int32's maximum and is refused before any narrowing.
    EXPECT_FALSE(toIntegral(QVariant(qulonglong(1) << 40), i));
}

TEST(Dispatch, TextUsesThePointWhateverTheLocale)
{
    const QLocale saved;
    // The default locale is changed for the whole process and put back at the end. A failed EXPECT
    // does not return early, so the restore still runs.
    QLocale::setDefault(QLocale(QLocale::German));
    double d = 0;
    EXPECT_TRUE(toDouble(QVariant(QStringLiteral("1.25")), d));
    EXPECT_DOUBLE_EQ(d, 1.25);
    QString t;
    EXPECT_TRUE(toText(QVariant(1234.5), t));
    EXPECT_EQ(t, QStringLiteral("1234.5"));
    QLocale::setDefault(saved);
}

using DispatchUnderCommaLocale = kv::test::CommaLocaleTest;

TEST_F(DispatchUnderCommaLocale, TextReadsWithThePoint)
{
    double d = 0;
    EXPECT_TRUE(toDouble(QVariant(QStringLiteral(" -1.25e1 ")), d));
    EXPECT_DOUBLE_EQ(d, -12.5);
    EXPECT_FALSE(toDouble(QVariant(QStringLiteral("1,25")), d));
    EXPECT_FALSE(toDouble(QVariant(QStringLiteral("1e999")), d));
    float f = 0;
    EXPECT_TRUE(toFloat(QVariant(QStringLiteral(".5")), f));
    EXPECT_EQ(f, 0.5f);
}

TEST(Dispatch, BooleansAndArgumentCounts)
{
    bool b = false;
    EXPECT_TRUE(toBool(QVariant(QStringLiteral("True")), b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(toBool(QVariant(0), b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(toBool(QVariant(QStringLiteral("maybe")), b));

    InvokeStatus st = InvokeStatus::Ok;
    EXPECT_FALSE(expectArgs({1, 2}, 1, &st));
    EXPECT_EQ(st, InvokeStatus::WrongArguments);
    EXPECT_TRUE(expectArgs({1}, 1, &st));
    EXPECT_EQ(st, InvokeStatus::Ok);
}

TEST(EventCodes, ButtonsAndShiftStates)
{
    EXPECT_EQ(ButtonCode(Qt::LeftButton), 1);
    // Right 2 plus middle 4 gives 6. Back has no code, so it gives 0.
    EXPECT_EQ(ButtonCode(Qt::RightButton | Qt::MiddleButton), 6);
    EXPECT_EQ(ButtonCode(Qt::BackButton), 0);
    EXPECT_EQ(ShiftCode(Qt::ShiftModifier | Qt::AltModifier), 5);
    // Keypad is not a shift state, so only control's 2 remains.
    EXPECT_EQ(ShiftCode(Qt::ControlModifier | Qt::KeypadModifier), 2);
}
