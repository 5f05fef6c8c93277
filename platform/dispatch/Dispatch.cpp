#include "Dispatch.h"

#include "platform/DecimalText.h"

#include <cmath>
#include <string_view>

namespace kv::dispatch
{
namespace
{

// Only the built-in numeric types count here. Each caller handles Bool separately, and strings are
// parsed rather than taken as numbers.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// parseDecimal accepts only a whole number text with no surrounding blanks, so the trimming is
// what lets " 12.5 " through. On overflow it reports success with an infinite value, and the
// isfinite check turns that into a failure, so "1e999" is refused.
bool parseNumber(const QString &text, double &out)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    return kv::platform::parseDecimal(std::string_view(bytes.constData(), bytes.size()), out) &&
           std::isfinite(out);
}

} // namespace

std::int64_t roundHalfEven(double v)
{
    // Example: 2.5 gives floor 2, diff 0.5, and 2 is even, so the result is 2. For -0.5, floor is
    // -1, diff is 0.5, and -1 is odd, so the result is 0.
    const double f = std::floor(v);
    const double diff = v - f;
    double r = f;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0))
        r = f + 1.0;
    return static_cast<std::int64_t>(r);
}

bool toDouble(const QVariant &v, double &out)
{
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool() ? -1.0 : 0.0;
        return true;
    }
    if (isNumber(v)) {
        out = v.toDouble();
        return true;
    }
    if (v.typeId() == QMetaType::QString)
        return parseNumber(v.toString(), out);
    return false;
}

bool toFloat(const QVariant &v, float &out)
{
    double d;
    if (!toDouble(v, d))
        return false;
    out = static_cast<float>(d);
    return true;
}

bool toInteger(const QVariant &v, std::int64_t min, std::int64_t max, std::int64_t &out)
{
    double d;
    if (!toDouble(v, d) || !std::isfinite(d))
        return false;
    // Whole 64-bit values pass exactly; others round first.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::ULongLong) {
        if (v.typeId() == QMetaType::ULongLong &&
            v.toULongLong() > static_cast<unsigned long long>(max))
            return false;
        const qlonglong whole = v.toLongLong();
        if (whole < min || whole > max)
            return false;
        out = whole;
        return true;
    }
    // The half-unit margin lets through values that round into range. The check after rounding
    // catches the exact half at the edge: for int16, 32767.5 passes here but rounds to 32768,
    // because 32767 is odd, and is refused.
    if (d < static_cast<double>(min) - 0.5 || d > static_cast<double>(max) + 0.5)
        return false;
    const std::int64_t r = roundHalfEven(d);
    if (r < min || r > max)
        return false;
    out = r;
    return true;
}

bool toBool(const QVariant &v, bool &out)
{
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool();
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        // Case and surrounding blanks are ignored. Any other text falls through to numeric
        // parsing, so "1" is true, "0" is false and "maybe" fails.
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("false")) {
            out = t == QLatin1String("true");
            return true;
        }
    }
    double d;
    if (!toDouble(v, d))
        return false;
    out = d != 0.0;
    return true;
}

bool toText(const QVariant &v, QString &out)
{
    if (v.typeId() == QMetaType::QString) {
        out = v.toString();
        return true;
    }
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    }
    if (isNumber(v)) {
        // QString::number formats with the C locale whatever QLocale::setDefault chose, so the
        // decimal point stays ".".
        out = QString::number(v.toDouble(), 'g', 15);
        return true;
    }
    return false;
}

bool expectArgs(const QVariantList &args, int count, InvokeStatus *status)
{
    const bool ok = args.size() == count;
    if (status)
        *status = ok ? InvokeStatus::Ok : InvokeStatus::WrongArguments;
    return ok;
}

} // namespace kv::dispatch
