/*
 * Compiles formula text into at most 99 one-byte tokens and evaluates them at one sample row at a
 * time. Channel codes lie below 0x80, number codes are 0xA0 plus their slot in numbers_, codes
 * from 0xC0 read constants, and operator codes are 0xE0 plus their Op value. EvaluateFormula walks
 * the code left to right and recurses at each opening parenthesis, while EvalAt restarts it for
 * each row. The d and i functions and the ?: pair keep state in the engine between calls, so a
 * channel's rows are meant to run in order after a call with a negative position.
 */
#include "chartcontrol/model/FormulaEngine.h"

#include "chartcontrol/model/ChannelRecord.h"
#include "chartcontrol/model/SampleClock.h"
#include "chartcontrol/model/TestDataT.h"
#include "platform/Cp1252.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kv::chart
{
namespace
{

// Values follow the characters of kOps in operatorOf one for one, '+' being 1 and ':' 18, so
// kOpBase plus a value still carries it in its low five bits.
enum Op {
    OpNone = 0,
    OpAdd = 1,
    OpSub,
    OpMul,
    OpDiv,
    OpMod,
    OpPow,
    OpDelta,
    OpSin,
    OpLog,
    OpOpen,
    OpClose,
    OpIntegrate,
    OpAbs,
    OpMax,
    OpGreater,
    OpLess,
    OpQuestion,
    OpElse,
};

constexpr std::uint8_t kEnd = 0;
constexpr std::uint8_t kOpBase = 0xE0;
constexpr std::uint8_t kOpenCode = kOpBase + OpOpen;
constexpr std::uint8_t kCloseCode = kOpBase + OpClose;
constexpr std::uint8_t kNumberBase = 0xA0;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

// Any byte from 'A' to 0x7F except '^' starts or continues a word, lowercase included. The
// operator letters d, s, l, i, a and m therefore begin words too, and since only a word's first
// one or two characters count, 'sin' reads as s.
bool isWordChar(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 'A' && b < 0x80 && c != '^';
}

int operatorOf(char c)
{
    static constexpr char kOps[] = "+-*/%^dsl()iam><?:";
    for (int i = 0; kOps[i] != 0; ++i) {
        if (kOps[i] == c)
            return i + 1;
    }
    return OpNone;
}

std::uint8_t letterCode(char c)
{
    switch (c) {
    case 'I':
        return 1;
    case 't':
        return 2;
    case 'D':
        return 3;
    case 'R':
        return 4;
    case 'T':
        return 5;
    case 'W':
        return 6;
    case 'F':
        return 7;
    default:
        return 0;
    }
}

// A token from_chars cannot read, such as a lone '.', gives 0; '1.2.3' reads as 1.2 because
// parsing stops at the second dot.
float numberOf(std::string_view token)
{
    double value = 0.0;
    const auto res = std::from_chars(token.data(), token.data() + token.size(), value);
    return res.ec == std::errc() ? static_cast<float>(value) : 0.0f;
}

} // namespace

FormulaEngine::FormulaEngine(const TestDataT &header,
                             const std::array<float, kConstantCount> *constants)
    : header_(header), constants_(constants)
{
}

void FormulaEngine::CompileFormula(const QString &text)
{
    const std::string bytes = platform::encodeCp1252(text.toStdU16String());
    numbers_.fill(0.0f);
    code_.fill(kEnd);
    int numberCount = 0;
    int tokens = 0;
    std::size_t at = 0;
    while (true) {
        while (at < bytes.size() && isSpace(bytes[at]))
            ++at;
        if (at >= bytes.size() || tokens >= kCodeBytes - 1)
            break;
        const std::size_t begin = at++;
        const char first = bytes[begin];
        if (isNumberChar(first)) {
            while (at < bytes.size() && isNumberChar(bytes[at]))
                ++at;
        } else if (isWordChar(first)) {
            while (at < bytes.size() && (isWordChar(bytes[at]) || isNumberChar(bytes[at])))
                ++at;
        }
        const char second = at - begin > 1 ? bytes[begin + 1] : '\0';
        std::uint8_t code;
        if (isNumberChar(first)) {
            if (numberCount >= kNumbers)
                break;
            numbers_[numberCount] = numberOf(std::string_view(bytes).substr(begin, at - begin));
            code = static_cast<std::uint8_t>(kNumberBase + numberCount++);
        } else if (first == 'C' || first == 'c') {
            // C takes its key from the byte after it, so 'C0' gives 0x30, key 48. A lone 'C' gives
            // 0, the end code, and the formula stops there.
            code = static_cast<std::uint8_t>(second & 0x7F);
        } else if (first == 'K' || first == 'k') {
            // K adds the next byte to 0x90: 'K0' gives 0xC0 and 'K3' gives 0xC3, which operand
            // reads as constants 0 and 3.
            code = static_cast<std::uint8_t>(0x90 + static_cast<unsigned char>(second));
        } else if (const std::uint8_t letter = letterCode(first); letter != 0) {
            code = letter;
        } else {
            // Any other character is an operator; one not in kOps yields OpNone, which apply turns
            // into 0.
            code = static_cast<std::uint8_t>(kOpBase + operatorOf(first));
        }
        code_[tokens++] = code;
    }
}

float FormulaEngine::EvalAt(std::int32_t pos)
{
    if (pos < 0) {
        firstSample_ = true;
        return 0.0f;
    }
    ip_ = 0;
    const float value = EvaluateFormula(pos);
    firstSample_ = false;
    return value;
}

float FormulaEngine::EvaluateFormula(std::int32_t pos)
{
    // An operator at the very start combines with 0.
    float a = 0.0f;
    // An operand with no operator pending replaces the value, so '2 3' gives 3. With an operator
    // pending, operands combine left to right without precedence: '2+3*4' gives 20 and '2*(3+4)'
    // gives 14.
    int pending = -1;
    while (ip_ < kCodeBytes) {
        const std::uint8_t code = code_[ip_++];
        if (code == kEnd || code == kCloseCode)
            break;
        float b;
        if (code == kOpenCode) {
            b = EvaluateFormula(pos);
        } else if (code < 0x80 || (code >= kNumberBase && code < kOpBase)) {
            b = operand(code, pos);
        } else {
            // Unary functions such as s use only b and drop the value built so far.
            pending = code & 0x1F;
            continue;
        }
        if (pending >= 0) {
            a = apply(pending, a, b);
            pending = -1;
        } else {
            a = b;
        }
    }
    return a;
}

float FormulaEngine::operand(std::uint8_t code, std::int32_t pos) const
{
    const auto freq = static_cast<float>(header_.freq0);
    switch (code) {
    case 1:
        return header_.inertia;
    case 2:
        return 1.0f / freq;
    case 3:
        return header_.diameter;
    case 4:
        return header_.ratio;
    case 5:
        return static_cast<float>(std::int64_t{pos} - header_.precount) / freq;
    case 6:
        return header_.weight;
    case 7:
        return header_.factor;
    default:
        break;
    }
    if (code < 0x80) {
        // A channel of its own rate gives the sample it held at the row's time.
        const ChannelRecord *ch = header_.pChannels[code];
        return ch != nullptr ? ch->RawAt(clockOf(*ch, header_).sampleAtRow(pos)) : 0.0f;
    }
    if (code < 0xC0)
        return numbers_[code - kNumberBase];
    const int index = code % 16;
    if (constants_ == nullptr || index >= kConstantCount)
        return 0.0f;
    return (*constants_)[index];
}

float FormulaEngine::apply(int op, float a, float b)
{
    switch (op) {
    case OpAdd:
        return a + b;
    case OpSub:
        return a - b;
    case OpMul:
        return a * b;
    case OpDiv:
        return b == 0.0f ? 1.0f : a / b;
    case OpMod: {
        // Remainder of the truncated operands, computed without an integer
        // conversion so that NaN and huge values stay harmless; an operand
        // whose integer part is 0 counts as a division by 0.
        const float ib = std::trunc(b);
        if (ib == 0.0f)
            return 1.0f;
        return std::fmod(std::trunc(a), ib);
    }
    case OpPow:
        return std::pow(a, b);
    case OpDelta: {
        // d gives the change since the previous call's b, and 0 on the first sample. i sums b from
        // the first sample on.
        const float d = firstSample_ ? 0.0f : b - previous_;
        previous_ = b;
        return d;
    }
    case OpSin:
        return std::sin(b);
    case OpLog:
        return std::log(b);
    case OpIntegrate:
        accumulator_ = firstSample_ ? b : accumulator_ + b;
        return accumulator_;
    case OpAbs:
        return std::fabs(b);
    case OpMax:
        return a > b ? a : b;
    case OpGreater:
        return a > b ? 1.0f : 0.0f;
    case OpLess:
        return a < b ? 1.0f : 0.0f;
    case OpQuestion:
        // In 'c?x:y', '?' sets the condition from c and passes x on. ':' then keeps x when c was
        // above 0 and takes y otherwise, so '1?5:7' gives 5 and '0?5:7' gives 7.
        condition_ = a > 0.0f;
        return b;
    case OpElse:
        return condition_ ? a : b;
    default:
        return 0.0f;
    }
}

} // namespace kv::chart
