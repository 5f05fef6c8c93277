/*
 * Tests FormulaEngine, which compiles a formula once, resets with EvalAt(-1), and is then
 * evaluated row by row. Operators apply strictly left to right, so "2+3*4" is (2+3)*4 = 20 unless
 * brackets say otherwise. Letters read header fields and time, K reads the constants array, and C
 * reads channel samples through the header's pChannels table. The tests also cover division and
 * remainder by zero, reads past a channel's end, and channels sampled at their own rate. They
 * further check that the integral and difference registers are kept per engine and reset, and that
 * the limits on numbers and tokens end the formula early.
 */
#include "chartcontrol/model/FormulaEngine.h"
#include "chartcontrol/model/ChannelRecord.h"
#include "chartcontrol/model/TestDataT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace kv::chart;

namespace
{

// A header with channels 48 (C0) and 49 (C1) of 10 samples each.
class FormulaTest : public ::testing::Test
{
protected:
    // Maps C0 and C1 to the fixture's own two records and fills constant i with 100 + i, so "K3"
    // reads 103.
    FormulaTest()
    {
        header.pChannels[CH_ROLLER] = &c0;
        header.pChannels[CH_ENGINE] = &c1;
        for (int i = 0; i < kConstantCount; ++i)
            constants[static_cast<std::size_t>(i)] = 100.0f + static_cast<float>(i);
    }

    // A fresh engine per call keeps register state, such as a running integral, from carrying over
    // between cases. EvalAt(-1) resets it before the row is read.
    float eval(const char *text, int pos = 0)
    {
        FormulaEngine engine(header, &constants);
        engine.CompileFormula(QString::fromLatin1(text));
        engine.EvalAt(-1);
        return engine.EvalAt(pos);
    }

    TestDataT header;
    std::array<float, kConstantCount> constants{};
    // Declared after header and constants, which the records take at construction, so both already
    // exist.
    ChannelRecord c0{CH_ROLLER, 10, header, &constants};
    ChannelRecord c1{CH_ENGINE, 10, header, &constants};
};

// "0 - 7 % 2" is (0 - 7) % 2 = -1, with the sign of the dividend. Division or remainder by zero
// gives 1, and lowercase "c0 / 4" reads 1000 / 4 = 250.
TEST_F(FormulaTest, EvaluatesStrictlyLeftToRight)
{
    c0.SetSample(0, 1000.0f);
    header.ratio = 2.0f;
    const struct {
        const char *text;
        float expected;
    } cases[] = {
        {"2+3*4", 20.0f},
        {"2+(3*4)", 14.0f},
        {"5 * - 3", 2.0f},
        {"C0 5", 5.0f},
        {"C0*R", 2000.0f},
        {"10/0", 1.0f},
        {"7 % 0", 1.0f},
        {"7 % 2", 1.0f},
        {"0 - 7 % 2", -1.0f},
        {"s(0)", 0.0f},
        {"l(1)", 0.0f},
        {"a(0-3)", 3.0f},
        {"3 m 5", 5.0f},
        {"5 m 3", 5.0f},
        {"2 ^ 10", 1024.0f},
        {"3 > 2", 1.0f},
        {"3 < 2", 0.0f},
        {"K3", 103.0f},
        {"KA", 101.0f},
        {"k0", 100.0f},
        {"C9", 0.0f},
        {"1.5.7 + 1", 2.5f},
        {"2 $ 3", 0.0f},
        {"- 4", -4.0f},
        {"((1+2)*(3+1))", 12.0f},
        {"7 % 0.5", 1.0f},
        {"9 % 4.9", 1.0f},
        {"", 0.0f},
        {"sinC0", 0.0f},
        {"c0 / 4", 250.0f},
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(eval(c.text), c.expected) << c.text;
}

// The bracketed comparison sets the flag for the question mark. Row 0's 1500 > 1000 picks 50, and
// row 1's 500 picks 30.
TEST_F(FormulaTest, ConditionalPicksByTheFlagOfTheQuestionMark)
{
    c0.SetSample(0, 1500.0f);
    c0.SetSample(1, 500.0f);
    EXPECT_FLOAT_EQ(eval("(C0 > 1000) ? 50 : 30", 0), 50.0f);
    EXPECT_FLOAT_EQ(eval("(C0 > 1000) ? 50 : 30", 1), 30.0f);
}

// t is one sample period, 1/50 = 0.02 s. T is (row - precount) / freq0, so row 150 gives 100/50 =
// 2 s and row 0 gives -1 s.
TEST_F(FormulaTest, ReadsHeaderLettersAndTime)
{
    header.inertia = 3.0f;
    header.diameter = 330.0f;
    header.weight = 900.0f;
    header.factor = 1.1f;
    header.freq0 = 50;
    header.precount = 50;
    EXPECT_FLOAT_EQ(eval("I"), 3.0f);
    EXPECT_FLOAT_EQ(eval("t"), 0.02f);
    EXPECT_FLOAT_EQ(eval("D"), 330.0f);
    EXPECT_FLOAT_EQ(eval("W"), 900.0f);
    EXPECT_FLOAT_EQ(eval("F"), 1.1f);
    EXPECT_FLOAT_EQ(eval("T", 150), 2.0f);
    EXPECT_FLOAT_EQ(eval("T", 0), -1.0f);
    // The time of the last possible position before a negative pre-count.
    header.precount = -5;
    // INT32_MAX + 5 = 2147483652 exceeds int32, so the sum must be formed wider before dividing,
    // giving 42949673.04 s.
    EXPECT_FLOAT_EQ(eval("T", INT32_MAX), 2147483652.0f / 50.0f);
}

TEST_F(FormulaTest, SineNeedsItsOperandAfterTheWord)
{
    c0.SetSample(0, 0.5f);
    EXPECT_FLOAT_EQ(eval("sin C0"), std::sin(0.5f));
    EXPECT_FLOAT_EQ(eval("sin(C0)"), std::sin(0.5f));
}

// Row 9 is the last of c0's ten samples, so 4 + 1 = 5. Rows 10 and 100000 read the channel as 0
// and give 1.
TEST_F(FormulaTest, ReadsOutsideTheChannelGiveZero)
{
    c0.SetSample(9, 4.0f);
    EXPECT_FLOAT_EQ(eval("C0 + 1", 9), 5.0f);
    EXPECT_FLOAT_EQ(eval("C0 + 1", 10), 1.0f);
    EXPECT_FLOAT_EQ(eval("C0 + 1", 100000), 1.0f);
}

// Rows at 50 per second, 50 of them before the start: a formula reads a
// channel of its own rate at each row's time, the last sample it took at or
// before it (each sample holds its own index).
TEST_F(FormulaTest, AChannelOfItsOwnRateIsReadAtEachRowsTime)
{
    header.freq0 = 50;
    header.precount = 50;
    constexpr int kRows = 500;
    for (const int rate : {10, 300}) {
        SCOPED_TRACE(rate);
        ChannelRecord own{75, kRows * rate / 50, header, &constants};
        own.setFreq(static_cast<std::int16_t>(rate));
        for (int k = 0; k < own.count(); ++k)
            own.SetSample(k, static_cast<float>(k));
        header.pChannels[75] = &own;
        FormulaEngine engine(header, &constants);
        engine.CompileFormula(QStringLiteral("CK + 0"));
        engine.EvalAt(-1);
        for (int row = 0; row < kRows; ++row) {
            // Its pre-count of samples spans the 50 rows before the start.
            const int taken = rate + (row - 50) * rate / 50 - ((row - 50) * rate % 50 < 0 ? 1 : 0);
            ASSERT_FLOAT_EQ(engine.EvalAt(row), static_cast<float>(taken)) << "row " << row;
        }
        // Unhooks the local record before it leaves scope, so the header keeps no pointer to it.
        header.pChannels[75] = nullptr;
    }
}

// A NaN operand yields NaN instead of an integer remainder. 2^40, past the int range, still gets
// the floating remainder.
TEST_F(FormulaTest, RemainderOfNonFiniteOperandsIsNoInteger)
{
    EXPECT_TRUE(std::isnan(eval("l(0-1) % 2")));
    EXPECT_FLOAT_EQ(eval("(2^40) % 7"), std::fmod(std::ldexp(1.0f, 40), 7.0f));
}

// i(2) adds 2 per row to give 2, 4, 6, 8. d(C0) is the change from the previous row and is 0 on
// the first, giving 3, -2 and 9 next. The second round shows that EvalAt(-1) clears both
// registers.
TEST_F(FormulaTest, IntegralAndDifferenceRestartWithTheEngine)
{
    const float values[] = {10.0f, 13.0f, 11.0f, 20.0f};
    for (int i = 0; i < 4; ++i)
        c0.SetSample(i, values[i]);
    FormulaEngine sum(header, &constants);
    FormulaEngine diff(header, &constants);
    sum.CompileFormula(QStringLiteral("i(2)"));
    diff.CompileFormula(QStringLiteral("d(C0)"));
    for (int round = 0; round < 2; ++round) {
        sum.EvalAt(-1);
        diff.EvalAt(-1);
        const float sums[] = {2, 4, 6, 8};
        const float diffs[] = {0, 3, -2, 9};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(sum.EvalAt(i), sums[i]) << round << " " << i;
            EXPECT_FLOAT_EQ(diff.EvalAt(i), diffs[i]) << round << " " << i;
        }
    }
}

// Interleaving two engines row by row shows that each keeps its own previous value, with steps of
// 100 and 5.
TEST_F(FormulaTest, EachEngineKeepsItsOwnRegisters)
{
    for (int i = 0; i < 3; ++i) {
        c0.SetSample(i, 100.0f * static_cast<float>(i));
        c1.SetSample(i, 5.0f * static_cast<float>(i));
    }
    FormulaEngine a(header, &constants);
    FormulaEngine b(header, &constants);
    a.CompileFormula(QStringLiteral("d(C0)"));
    b.CompileFormula(QStringLiteral("d(C1)"));
    a.EvalAt(-1);
    b.EvalAt(-1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(a.EvalAt(i), i == 0 ? 0.0f : 100.0f);
        EXPECT_FLOAT_EQ(b.EvalAt(i), i == 0 ? 0.0f : 5.0f);
    }
}

// 41 ones are written but only 32 numbers are kept. 120 "+K0" follow a 0, but only 99 tokens are
// kept.
TEST_F(FormulaTest, LimitsEndTheFormulaInsteadOfOverrunning)
{
    QString many;
    for (int i = 0; i < 40; ++i)
        many += QStringLiteral("1+");
    many += QStringLiteral("1");
    FormulaEngine engine(header, &constants);
    engine.CompileFormula(many);
    engine.EvalAt(-1);
    EXPECT_FLOAT_EQ(engine.EvalAt(0), 32.0f); // 32 numbers, the rest dropped

    QString tokens = QStringLiteral("0");
    for (int i = 0; i < 120; ++i)
        tokens += QStringLiteral("+K0");
    engine.CompileFormula(tokens);
    EXPECT_FLOAT_EQ(engine.EvalAt(0), 49.0f * 100.0f); // 99 tokens: 0 and 49 additions

    FormulaEngine fresh(header, &constants);
    // A never-compiled engine evaluates to 0.
    EXPECT_FLOAT_EQ(fresh.EvalAt(0), 0.0f);
}

} // namespace
