// Late-bound member access of the controls, standing in for the original's
// dispatch interfaces: every control exposes Invoke(dispid, access, args,
// status) beside its typed members. The argument conversions are one rule
// for all controls:
//  - numbers into integers round half to even; a value outside the target
//    type, NaN or infinity is a wrong argument;
//  - text is read as a number with "." as the decimal point, whatever the
//    locale; leading and trailing blanks are allowed, nothing else;
//  - true converts to -1 and false to 0 (the original's Boolean);
//  - numbers become text with "." and up to 15 significant digits.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <limits>

namespace kv::dispatch
{

enum class Access { Get, Put, Call };

enum class InvokeStatus { Ok, UnknownId, WrongArguments, SetNotSupported };

// Round half to even; the caller ensures `v` is finite.
std::int64_t roundHalfEven(double v);

bool toDouble(const QVariant &v, double &out);
bool toFloat(const QVariant &v, float &out);
bool toInteger(const QVariant &v, std::int64_t min, std::int64_t max, std::int64_t &out);
bool toBool(const QVariant &v, bool &out);
bool toText(const QVariant &v, QString &out);

template <typename T> bool toIntegral(const QVariant &v, T &out)
{
    std::int64_t wide;
    if (!toInteger(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), wide))
        return false;
    out = static_cast<T>(wide);
    return true;
}

// Helper for Invoke implementations: checks the argument count and records
// the status; returns false when it does not match.
bool expectArgs(const QVariantList &args, int count, InvokeStatus *status);

} // namespace kv::dispatch
