// A property of the chart control as the settings load and save reach it:
// its typed getter and setter, with the control's own argument conversions
// (numbers into integers round half to even; a value out of range is
// refused and the property keeps its value).
#pragma once

#include "chartcontrol/KVView38.h"

#include "platform/dispatch/Dispatch.h"

#include <QVariant>

#include <cstdint>
#include <functional>
#include <type_traits>

namespace kv::common
{

using kv::chart::KVView38;

struct ChartProperty {
    std::function<QVariant(kv::chart::KVView38 &)> get;
    // False when the value does not fit the property's type.
    std::function<bool(kv::chart::KVView38 &, const QVariant &)> set;
};

namespace detail
{

template <typename S> struct SetterValue;
template <typename C, typename A> struct SetterValue<void (C::*)(A)> {
    using type = std::decay_t<A>;
};
template <typename C, typename I, typename A> struct SetterValue<void (C::*)(I, A)> {
    using type = std::decay_t<A>;
};

template <typename T> bool convert(const QVariant &v, T &out)
{
    if constexpr (std::is_same_v<T, float>)
        return kv::dispatch::toFloat(v, out);
    else if constexpr (std::is_same_v<T, QString>)
        return kv::dispatch::toText(v, out);
    else
        return kv::dispatch::toIntegral(v, out);
}

} // namespace detail

// prop(&KVView38::ShowLabel, &KVView38::setShowLabel)
template <typename G, typename S> ChartProperty prop(G get, S set)
{
    using V = typename detail::SetterValue<S>::type;
    return {[get](kv::chart::KVView38 &c) { return QVariant::fromValue((c.*get)()); },
            [set](kv::chart::KVView38 &c, const QVariant &v) {
                V x{};
                if (!detail::convert(v, x))
                    return false;
                (c.*set)(x);
                return true;
            }};
}

// indexed(&KVView38::Socket, &KVView38::setSocket, 1)
template <typename G, typename S> ChartProperty indexed(G get, S set, std::int16_t index)
{
    using V = typename detail::SetterValue<S>::type;
    return {[get, index](kv::chart::KVView38 &c) { return QVariant::fromValue((c.*get)(index)); },
            [set, index](kv::chart::KVView38 &c, const QVariant &v) {
                V x{};
                if (!detail::convert(v, x))
                    return false;
                (c.*set)(index, x);
                return true;
            }};
}

} // namespace kv::common
