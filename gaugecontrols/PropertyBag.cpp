/*
 * Builds default-aware reading and writing on the bag's three virtual primitives;
 * MemoryPropertyBag backs those primitives with a map.
 */
#include "PropertyBag.h"

namespace kv::gauges
{

PropertyBag::~PropertyBag() = default;

QString PropertyBag::read(const QString &key, const QString &defaultValue) const
{
    return value(key).value_or(defaultValue);
}

void PropertyBag::write(const QString &key, const QString &text,
                        const std::optional<QString> &defaultValue)
{
    // A text equal to the default removes the key instead of storing it, so a later read falls
    // back to that default.
    if (defaultValue && *defaultValue == text)
        remove(key);
    else
        setValue(key, text);
}

std::optional<QString> MemoryPropertyBag::value(const QString &key) const
{
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryPropertyBag::setValue(const QString &key, const QString &text)
{
    values_.insert(key, text);
}

void MemoryPropertyBag::remove(const QString &key)
{
    values_.remove(key);
}

} // namespace kv::gauges
