// A table of a control's members by dispatch id and name, reached through
// one Invoke entry point. Each entry binds typed member functions; the
// arguments are converted by the parameter types of those functions with the
// one conversion rule of platform/dispatch. Get and Call both run a member
// and return its result; Put runs a property's setter with the new value as
// the last argument.
#pragma once

#include "platform/dispatch/Dispatch.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace kv::chart
{

namespace dispatch_detail
{

template <typename T> bool fromVariant(const QVariant &v, T &out)
{
    if constexpr (std::is_same_v<T, QVariant>) {
        out = v;
        return true;
    } else if constexpr (std::is_same_v<T, QString>) {
        return kv::dispatch::toText(v, out);
    } else if constexpr (std::is_same_v<T, bool>) {
        return kv::dispatch::toBool(v, out);
    } else if constexpr (std::is_same_v<T, float>) {
        return kv::dispatch::toFloat(v, out);
    } else if constexpr (std::is_same_v<T, double>) {
        return kv::dispatch::toDouble(v, out);
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw;
        if (!kv::dispatch::toIntegral(v, raw))
            return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return kv::dispatch::toIntegral(v, out);
    } else {
        // Pointers (a painter) and value types (a font) pass as themselves.
        if (v.metaType() != QMetaType::fromType<T>())
            return false;
        out = v.value<T>();
        return true;
    }
}

template <typename T> QVariant toVariant(const T &v)
{
    if constexpr (std::is_same_v<T, QVariant>)
        return v;
    else if constexpr (std::is_enum_v<T>)
        return QVariant(static_cast<int>(v));
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return QVariant(static_cast<int>(v));
    else
        return QVariant::fromValue(v);
}

template <typename F> struct MemberTraits;
template <typename C, typename R, typename... A> struct MemberTraits<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<std::decay_t<A>...>;
};
template <typename C, typename R, typename... A>
struct MemberTraits<R (C::*)(A...) const> : MemberTraits<R (C::*)(A...)> {
};

template <typename Tuple, std::size_t... I>
bool convertAll(const QVariantList &args, Tuple &out, std::index_sequence<I...>)
{
    return (fromVariant(args[static_cast<int>(I)], std::get<I>(out)) && ...);
}

// Runs member function F of `obj` with the converted arguments.
template <auto F>
QVariant run(typename MemberTraits<decltype(F)>::Class &obj, const QVariantList &args,
             kv::dispatch::InvokeStatus *status)
{
    using Traits = MemberTraits<decltype(F)>;
    using Args = typename Traits::Args;
    constexpr std::size_t n = std::tuple_size_v<Args>;
    if (!kv::dispatch::expectArgs(args, static_cast<int>(n), status))
        return {};
    Args converted;
    if (!convertAll(args, converted, std::make_index_sequence<n>{})) {
        if (status)
            *status = kv::dispatch::InvokeStatus::WrongArguments;
        return {};
    }
    auto call = [&obj](auto &&...a) { return (obj.*F)(std::forward<decltype(a)>(a)...); };
    if constexpr (std::is_void_v<typename Traits::Result>) {
        std::apply(call, converted);
        return {};
    } else {
        return toVariant(std::apply(call, converted));
    }
}

} // namespace dispatch_detail

// What a Put does on a member without a setter.
enum class PutRule { Refused, Ignored };

template <typename C> class DispatchTable
{
public:
    using Access = kv::dispatch::Access;
    using InvokeStatus = kv::dispatch::InvokeStatus;
    using Handler = std::function<QVariant(C &, const QVariantList &, InvokeStatus *)>;

    struct Entry {
        int id;
        QString name;
        Handler read;  // Get and Call
        Handler write; // Put; empty when a Put is refused
    };

    // A property served by a getter and a setter.
    template <auto Getter, auto Setter> static Entry property(int id, const char *name)
    {
        return {id, QString::fromLatin1(name), &dispatch_detail::run<Getter>,
                &dispatch_detail::run<Setter>};
    }

    // A property without a setter: a Put is refused, or accepted and
    // ignored after its arguments were checked.
    template <auto Getter> static Entry readOnly(int id, const char *name, PutRule rule)
    {
        Handler write;
        if (rule == PutRule::Ignored)
            write = [](C &, const QVariantList &args, InvokeStatus *status) {
                using Args = typename dispatch_detail::MemberTraits<decltype(Getter)>::Args;
                kv::dispatch::expectArgs(args, std::tuple_size_v<Args> + 1, status);
                return QVariant();
            };
        return {id, QString::fromLatin1(name), &dispatch_detail::run<Getter>, write};
    }

    // A method: Get and Call run it; a Put is refused.
    template <auto Fn> static Entry method(int id, const char *name)
    {
        return {id, QString::fromLatin1(name), &dispatch_detail::run<Fn>, Handler()};
    }

    explicit DispatchTable(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    const std::vector<Entry> &entries() const { return entries_; }

    const Entry *find(int id) const
    {
        for (const Entry &e : entries_)
            if (e.id == id)
                return &e;
        return nullptr;
    }

    // Matches without regard to case; -1 when no member has the name.
    int idOfName(const QString &name) const
    {
        for (const Entry &e : entries_)
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                return e.id;
        return -1;
    }

    QVariant invoke(C &obj, int id, Access access, const QVariantList &args,
                    InvokeStatus *status) const
    {
        const Entry *e = find(id);
        if (!e) {
            if (status)
                *status = InvokeStatus::UnknownId;
            return {};
        }
        if (access != Access::Put)
            return e->read(obj, args, status);
        if (!e->write) {
            if (status)
                *status = InvokeStatus::SetNotSupported;
            return {};
        }
        return e->write(obj, args, status);
    }

private:
    std::vector<Entry> entries_;
};

} // namespace kv::chart
