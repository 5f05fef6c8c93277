// Late-bound access to a control's members: a table of name, dispatch id,
// getter and setter per member, built from the typed member functions.
// Get (or Call with no arguments) reads a member; Put with one argument
// writes it, converted by the shared dispatch rules.
#pragma once

#include "platform/dispatch/Dispatch.h"

#include <QFont>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <span>
#include <type_traits>

namespace kv::gauges::detail
{

template <typename C> struct Member {
    const char *name;
    int id;
    QVariant (*get)(C &);
    bool (*put)(C &, const QVariant &);
};

inline bool convert(const QVariant &v, float &out)
{
    return kv::dispatch::toFloat(v, out);
}
inline bool convert(const QVariant &v, bool &out)
{
    return kv::dispatch::toBool(v, out);
}
inline bool convert(const QVariant &v, QString &out)
{
    return kv::dispatch::toText(v, out);
}
inline bool convert(const QVariant &v, QFont &out)
{
    if (v.typeId() != QMetaType::QFont)
        return false;
    out = v.value<QFont>();
    return true;
}
template <typename T>
requires std::is_integral_v<T>
bool convert(const QVariant &v, T &out)
{
    return kv::dispatch::toIntegral(v, out);
}

template <typename T> QVariant toVariant(const T &v)
{
    return QVariant::fromValue(v);
}

// A read-write member from a getter and a setter of the control.
template <typename C, auto Get, auto Set> constexpr Member<C> property(const char *name, int id)
{
    return {name, id, [](C &c) { return toVariant((c.*Get)()); },
            [](C &c, const QVariant &v) {
                std::decay_t<decltype((c.*Get)())> arg{};
                if (!convert(v, arg))
                    return false;
                (c.*Set)(arg);
                return true;
            }};
}

template <typename C>
QVariant invokeMember(std::span<const Member<C>> table, C &c, int dispid,
                      kv::dispatch::Access access, const QVariantList &args,
                      kv::dispatch::InvokeStatus *status)
{
    using kv::dispatch::Access;
    using kv::dispatch::InvokeStatus;
    for (const Member<C> &m : table) {
        if (m.id != dispid)
            continue;
        if (access == Access::Put) {
            if (!kv::dispatch::expectArgs(args, 1, status))
                return {};
            if (!m.put(c, args.front()) && status)
                *status = InvokeStatus::WrongArguments;
            return {};
        }
        if (!kv::dispatch::expectArgs(args, 0, status))
            return {};
        return m.get(c);
    }
    if (status)
        *status = InvokeStatus::UnknownId;
    return {};
}

template <typename C> int dispIdOfName(std::span<const Member<C>> table, const QString &name)
{
    for (const Member<C> &m : table)
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return m.id;
    return -1;
}

} // namespace kv::gauges::detail
