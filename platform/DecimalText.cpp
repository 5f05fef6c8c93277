/*
 * Recognises decimal numbers by hand and converts them with std::from_chars, which ignores the
 * locale. decimalPrefix measures the syntax: a sign, whole digits, an optional point and fraction,
 * and an optional exponent. parseDecimal requires that syntax to cover all of the text before
 * converting, and belowOne settles any value from_chars reports as out of range as either zero or
 * infinity. leadingDecimal parses only the measured prefix.
 */
#include "DecimalText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace kv::platform
{
namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t digitsFrom(std::string_view text, std::size_t i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

// Whether an unsigned number too far out for a double is tiny rather than
// huge: its first significant digit lies after the point by more than its
// exponent moves it back.
bool belowOne(std::string_view body)
{
    // magnitude is the decimal position of the first significant digit, plus the exponent. "123"
    // gives 3 and "0.005" gives -2. So "0.005e2" sums to 0 and counts as below one, "1e-400" gives
    // -399 and "1e400" gives 401.
    const std::size_t mark = body.find_first_of("eE");
    const std::string_view mantissa = body.substr(0, mark);
    long long magnitude = 0;
    const std::size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const std::size_t firstWhole = whole.find_first_not_of('0');
    if (firstWhole != std::string_view::npos) {
        magnitude = static_cast<long long>(whole.size() - firstWhole);
    } else if (point != std::string_view::npos) {
        const std::string_view fraction = mantissa.substr(point + 1);
        const std::size_t first = fraction.find_first_not_of('0');
        // An all-zero mantissa is zero whatever the exponent.
        if (first == std::string_view::npos)
            return true;
        magnitude = -static_cast<long long>(first);
    }
    if (mark != std::string_view::npos) {
        std::string_view exponent = body.substr(mark + 1);
        const bool negative = !exponent.empty() && exponent.front() == '-';
        if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
            exponent.remove_prefix(1);
        // Exponents past 10^9 decide on their own.
        if (exponent.size() > 9)
            return negative;
        long long e = 0;
        // At most nine digits remain here, so e always fits a long long.
        std::from_chars(exponent.data(), exponent.data() + exponent.size(), e);
        magnitude += negative ? -e : e;
    }
    return magnitude <= 0;
}

} // namespace

std::size_t decimalPrefix(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t wholeEnd = digitsFrom(text, i);
    // Whole and fraction digits are counted together, so "1." and ".5" are numbers while ".", "+"
    // and "+." give 0.
    std::size_t digits = wholeEnd - i;
    i = wholeEnd;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionEnd = digitsFrom(text, i + 1);
        digits += fractionEnd - (i + 1);
        i = fractionEnd;
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        // The exponent is taken only when a digit follows the mark and its optional sign, so "2e"
        // and "2e+" both measure 1.
        if (j < text.size() && isDigit(text[j]))
            i = digitsFrom(text, j);
    }
    return i;
}

bool parseDecimal(std::string_view text, double &out)
{
    if (text.empty() || decimalPrefix(text) != text.size())
        return false;
    const bool negative = text.front() == '-';
    // The sign is stripped because from_chars refuses a leading '+'. It is applied again at the
    // end, so "-0" gives -0.0, and belowOne always sees an unsigned body.
    if (text.front() == '-' || text.front() == '+')
        text.remove_prefix(1);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (end != text.data() + text.size())
        return false;
    // On out of range, v is replaced by a value chosen from the text. "1e-400" becomes 0 and
    // "1e400" becomes HUGE_VAL, and then the sign is applied.
    if (ec == std::errc::result_out_of_range)
        v = belowOne(text) ? 0.0 : HUGE_VAL;
    else if (ec != std::errc())
        return false;
    out = negative ? -v : v;
    return true;
}

double leadingDecimal(std::string_view text)
{
    double v = 0.0;
    // Only the measured prefix is parsed, so "3.5kg" gives 3.5. "kg" gives an empty prefix, which
    // parseDecimal refuses, so the result is 0.
    return parseDecimal(text.substr(0, decimalPrefix(text)), v) ? v : 0.0;
}

} // namespace kv::platform
