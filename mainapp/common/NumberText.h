// The program's number texts: the reading rule for stored numbers, the
// padded and plain forms numbers are stored in, and FormatNum. Every text
// uses "." as the decimal point whatever the locale.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

namespace kv::common
{

// Leading blanks skipped; reading stops at the first character that cannot
// continue the number; a text that does not begin with a number reads as 0.
double readNumber(const QString &text);
// True when that reading finds a number (0 included).
bool beginsWithNumber(const QString &text);

// Conversions into the stored types: integers round half to even; values
// outside the type (and infinities) are clamped to its range.
std::int16_t toInteger(double v);
std::int32_t toLong(double v);
float toSingle(double v);

// v limited to the range toInteger clamps to, its fraction kept; NaN gives 0.
double withinInteger(double v);

inline std::int16_t readInteger(const QString &t)
{
    return toInteger(readNumber(t));
}
inline std::int32_t readLong(const QString &t)
{
    return toLong(readNumber(t));
}
inline float readSingle(const QString &t)
{
    return toSingle(readNumber(t));
}

// Round half to even to `decimals` places.
double roundHalfEvenTo(double v, int decimals);

// %G-style text of `digits` significant digits with the leading "0" of
// "0.x" dropped, as stored numbers are, written into `buf`; its length.
constexpr int kSignificantChars = 40;
int significantChars(double v, int digits, char *buf);

// Plain: decimal text without a leading blank ("1", "-1", ".9", "4.6").
// Singles keep at most 7 significant digits, doubles 15.
QString plainInt(std::int64_t v);
QString plainSingle(float v);
QString plainDouble(double v);

// Padded: the plain text with a blank in front when the number is not
// negative (" 25", "-1", " .9").
QString paddedInt(std::int64_t v);
QString paddedSingle(float v);
QString paddedDouble(double v);

// A value of another component (integer, single or double) in its own form.
QString plainVariant(const QVariant &v);
QString paddedVariant(const QVariant &v);

// "1" when the value is non-zero, else "0".
QString oneZero(double v);

// The most decimals a channel shows: the chart's cursor shows no more, and
// a float carries no more digits worth printing.
constexpr int kMaxDecimals = 9;

// The program's number formatter: rounded to `decimals` places (halves away
// from zero), no thousands separators; with keepComma 0 the decimal point is
// always "."; otherwise the locale's separator is kept.
QString FormatNum(double value, int decimals, int keepComma = 0);

} // namespace kv::common
