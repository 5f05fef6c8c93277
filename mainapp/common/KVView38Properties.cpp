/*
 * Adapts the chart control to the name-based ChartProperties interface. get, put and call all go
 * through invoke, which turns the member name into a dispatch id and passes it to the control's
 * Invoke with the access kind. Failures are logged with readable access and status names and yield
 * an empty QVariant.
 */
#include "KVView38Properties.h"

#include "chartcontrol/KVView38.h"

#include <QtGlobal>

namespace kv::common
{

namespace
{

using kv::dispatch::Access;
using kv::dispatch::InvokeStatus;

const char *statusName(InvokeStatus status)
{
    switch (status) {
    case InvokeStatus::Ok:
        return "Ok";
    case InvokeStatus::UnknownId:
        return "UnknownId";
    case InvokeStatus::WrongArguments:
        return "WrongArguments";
    case InvokeStatus::SetNotSupported:
        return "SetNotSupported";
    }
    // Reached for any value the switch does not list.
    return "?";
}

const char *accessName(Access access)
{
    switch (access) {
    case Access::Get:
        return "get";
    case Access::Put:
        return "put";
    case Access::Call:
        return "call";
    }
    return "?";
}

} // namespace

QVariant KVView38Properties::get(const QString &member, const QVariantList &index)
{
    return invoke(member, Access::Get, index);
}

void KVView38Properties::put(const QString &member, const QVariantList &index,
                             const QVariant &value)
{
    // A put passes the index arguments first and the new value last, in one argument list.
    QVariantList args = index;
    args << value;
    invoke(member, Access::Put, args);
}

QVariant KVView38Properties::call(const QString &method, const QVariantList &args)
{
    return invoke(method, Access::Call, args);
}

QVariant KVView38Properties::invoke(const QString &member, Access access, const QVariantList &args)
{
    const int id = kv::chart::KVView38::DispIdOfName(member);
    // Status starts as UnknownId, so an unknown name (id -1) is logged without calling the
    // control.
    InvokeStatus status = InvokeStatus::UnknownId;
    QVariant result;
    if (id != -1)
        result = control_.Invoke(id, access, args, &status);
    if (status == InvokeStatus::Ok)
        return result;
    qWarning("chart control: %s of member \"%s\" failed (%s)", accessName(access),
             qPrintable(member), statusName(status));
    return {};
}

} // namespace kv::common
