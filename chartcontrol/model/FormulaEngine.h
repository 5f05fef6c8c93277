// The calculated channels' formula language: compiled once per processing
// restart into a short byte code, evaluated strictly left to right at every
// sample (no precedence; parentheses are the only grouping).
#pragma once

#include "chartcontrol/model/ChartTypes.h"

#include <QString>

#include <array>
#include <cstdint>

namespace kv::chart
{

struct TestDataT;

class FormulaEngine
{
public:
    static constexpr int kNumbers = 32;
    static constexpr int kCodeBytes = 100;

    FormulaEngine(const TestDataT &header, const std::array<float, kConstantCount> *constants);

    // Replaces the number table and the code. Tokens past the limits (32
    // numbers, 99 tokens) are dropped: the formula ends before them.
    void CompileFormula(const QString &text);

    // pos below 0 restarts the engine (first-sample state) and gives 0.
    float EvalAt(std::int32_t pos);

private:
    float EvaluateFormula(std::int32_t pos);
    float operand(std::uint8_t code, std::int32_t pos) const;
    float apply(int op, float a, float b);

    std::array<float, kNumbers> numbers_{};
    std::array<std::uint8_t, kCodeBytes> code_{};
    std::int32_t ip_ = 0;
    bool firstSample_ = true;
    bool condition_ = false;
    const TestDataT &header_;
    const std::array<float, kConstantCount> *constants_;
    // Registers of the functions d and i, one set per engine.
    float previous_ = 0.0f;
    float accumulator_ = 0.0f;
};

} // namespace kv::chart
