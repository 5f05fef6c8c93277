// Decimal numbers in text, always with "." as the decimal point: the C
// library's strtod and printf follow the process locale, which a Qt
// application takes from the environment, so they are never used for this.
#pragma once

#include <cstddef>
#include <string_view>

namespace kv::platform
{

// Length of the decimal number ("-1.5", "+.5", "2E3", "1.") at the start of
// `text`; 0 when it does not begin with one. An exponent mark without
// digits after it is not part of the number.
std::size_t decimalPrefix(std::string_view text);

// Reads a decimal number that fills all of `text`. Values beyond a double
// read as infinities, values below its smallest as 0. Hexadecimal, "inf"
// and "nan" are refused.
bool parseDecimal(std::string_view text, double &out);

// The number `text` begins with, or 0 when it begins with none.
double leadingDecimal(std::string_view text);

} // namespace kv::platform
