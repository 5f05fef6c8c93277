/*
 * Converts between numbers and the program's stored texts. Reading skips leading spaces and passes
 * the Latin-1 rest to the platform decimal parser. Narrowing conversions turn NaN into 0 and clamp
 * infinities and out-of-range values before rounding half to even. Writing uses to_chars for
 * %G-style significant-digit text with the 0 of "0.x" dropped, plus a blank before non-negatives
 * when padded. FormatNum rounds half away from zero on a decimal digit string rather than on the
 * binary double.
 */
#include "NumberText.h"

#include "platform/DecimalText.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace kv::common
{

int significantChars(double v, int digits, char *buf)
{
    // Zero, negative zero (-0.0 == 0.0) and NaN all give "0".
    if (v == 0.0 || std::isnan(v)) {
        buf[0] = '0';
        return 1;
    }
    // Infinity is written as the largest finite double, so the text stays numeric.
    if (std::isinf(v))
        v = v > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    char *end =
        std::to_chars(buf, buf + kSignificantChars, v, std::chars_format::general, digits).ptr;
    char *p = buf;
    if (p[0] == '-')
        ++p;
    // Drops the 0 of "0.25" or "-0.25" by shifting the rest left one place, so "-0.25" becomes
    // "-.25".
    if (p[0] == '0' && p[1] == '.') {
        std::memmove(p, p + 1, size_t(end - p - 1));
        --end;
    }
    // The exponent marker is uppercased: "1.5e+20" becomes "1.5E+20".
    for (char *c = buf; c != end; ++c)
        if (*c == 'e')
            *c = 'E';
    return int(end - buf);
}

namespace
{

template <typename T> T clampRounded(double v)
{
    if (std::isnan(v))
        return 0;
    // Limits are held as doubles so the comparisons do not narrow v; 40000 gives 32767 for int16.
    const double lo = std::numeric_limits<T>::min();
    const double hi = std::numeric_limits<T>::max();
    if (v <= lo)
        return std::numeric_limits<T>::min();
    if (v >= hi)
        return std::numeric_limits<T>::max();
    return static_cast<T>(std::nearbyint(v)); // the default mode rounds half to even
}

QString significantText(double v, int digits)
{
    char buf[kSignificantChars];
    return QString::fromLatin1(buf, significantChars(v, digits, buf));
}

QString pad(const QString &plain)
{
    return plain.startsWith(u'-') ? plain : QLatin1Char(' ') + plain;
}

bool isIntegerType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

double variantNumber(const QVariant &v)
{
    // Strings follow the same reading rule; a true bool gives -1, a false one 0.
    if (v.typeId() == QMetaType::QString)
        return readNumber(v.toString());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    return v.toDouble();
}

// Digits of |value| * 10^decimals rounded half away from zero, taken from
// the value's 15 significant digits (so 2.675 rounds to 2.68).
std::string scaledDigits(double value, int decimals)
{
    // Scientific form with 14 decimals gives 15 significant digits: 2.675 becomes
    // "2.67500000000000e+00", so the digits are "267500000000000" and the exponent is 0.
    char buf[64];
    char *end =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14)
            .ptr;
    std::string digits(1, buf[0]);
    digits.append(buf + 2, 14);
    const char *mark = std::find(buf, end, 'e') + 1;
    int exponent = 0;
    std::from_chars(mark + (*mark == '+' ? 1 : 0), end, exponent);
    // With exponent 0 and 2 decimals, 3 digits are kept ("267") and the next digit '5' rounds them
    // to "268"; 0.005 with 2 decimals keeps 0 digits and rounds to "1".
    const int keep = exponent + 1 + decimals;
    if (keep < 0)
        return "0";
    std::string kept = digits.substr(0, std::min<std::size_t>(keep, digits.size()));
    kept.append(std::max(0, keep - static_cast<int>(digits.size())), '0');
    const bool roundUp = keep < static_cast<int>(digits.size()) && digits[keep] >= '5';
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        // The carry runs through trailing nines: "199" becomes "200", and "99" becomes "100" once
        // a 1 is prepended.
        for (; i >= 0 && kept[i] == '9'; --i)
            kept[i] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i];
    }
    return kept.empty() ? "0" : kept;
}

// The text after its leading blanks, as the reading rule sees it.
QByteArray afterBlanks(const QString &text)
{
    int i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.mid(i).toLatin1();
}

} // namespace

double readNumber(const QString &text)
{
    const QByteArray ascii = afterBlanks(text);
    return kv::platform::leadingDecimal(std::string_view(ascii.constData(), ascii.size()));
}

bool beginsWithNumber(const QString &text)
{
    const QByteArray ascii = afterBlanks(text);
    return kv::platform::decimalPrefix(std::string_view(ascii.constData(), ascii.size())) > 0;
}

std::int16_t toInteger(double v)
{
    return clampRounded<std::int16_t>(v);
}

std::int32_t toLong(double v)
{
    return clampRounded<std::int32_t>(v);
}

double withinInteger(double v)
{
    if (std::isnan(v))
        return 0.0;
    return std::clamp<double>(v, std::numeric_limits<std::int16_t>::min(),
                              std::numeric_limits<std::int16_t>::max());
}

float toSingle(double v)
{
    if (std::isnan(v))
        return 0.0f;
    const double hi = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -hi, hi));
}

double roundHalfEvenTo(double v, int decimals)
{
    // Scales, rounds half to even in the default rounding mode, then scales back: 0.125 with 2
    // decimals gives 12.5, then 12, then 0.12.
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(v * scale) / scale;
}

QString plainInt(std::int64_t v)
{
    return QString::number(v);
}

QString plainSingle(float v)
{
    return significantText(v, 7);
}

QString plainDouble(double v)
{
    return significantText(v, 15);
}

QString paddedInt(std::int64_t v)
{
    return pad(plainInt(v));
}

QString paddedSingle(float v)
{
    return pad(plainSingle(v));
}

QString paddedDouble(double v)
{
    return pad(plainDouble(v));
}

QString plainVariant(const QVariant &v)
{
    // Integer types go through variantNumber, so a true bool prints as "-1".
    if (isIntegerType(v))
        return plainInt(static_cast<std::int64_t>(variantNumber(v)));
    if (v.typeId() == QMetaType::Float)
        return plainSingle(v.toFloat());
    return plainDouble(variantNumber(v));
}

QString paddedVariant(const QVariant &v)
{
    return pad(plainVariant(v));
}

QString oneZero(double v)
{
    return v != 0.0 ? QStringLiteral("1") : QStringLiteral("0");
}

QString FormatNum(double value, int decimals, int keepComma)
{
    decimals = std::max(0, decimals);
    if (!std::isfinite(value))
        value = 0.0;
    std::string digits = scaledDigits(value, decimals);
    // Left-padded so at least one digit precedes the point: "5" with 2 decimals becomes "005",
    // giving "0.05".
    if (static_cast<int>(digits.size()) < decimals + 1)
        digits.insert(0, decimals + 1 - digits.size(), '0');
    const std::size_t intLen = digits.size() - decimals;
    std::string whole = digits.substr(0, intLen);
    // Leading zeros are trimmed, but one digit always stays: "007" becomes "7" and "000" becomes
    // "0".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    // A value that rounds to all zeros loses its minus sign, so -0.001 with 2 decimals gives
    // "0.00".
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    QString text = QString::fromLatin1((value < 0 && !zero ? "-" : "") + whole);
    if (decimals > 0) {
        const QString point = keepComma ? QLocale().decimalPoint() : QStringLiteral(".");
        text += point + QString::fromLatin1(digits.substr(intLen));
    }
    return text;
}

} // namespace kv::common
