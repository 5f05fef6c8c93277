// The chart control as the common services reach it: members by name,
// turned into dispatch ids and run through the control's Invoke.
#pragma once

#include "mainapp/common/ChartProperties.h"

#include "platform/dispatch/Dispatch.h"

namespace kv::chart
{
class KVView38;
}

namespace kv::common
{

// A member the control does not know, or a call it refuses, is a fault of
// the caller: it is logged with the member's name and answers an empty value.
class KVView38Properties : public ChartProperties
{
public:
    explicit KVView38Properties(kv::chart::KVView38 &control) : control_(control) {}

    QVariant get(const QString &member, const QVariantList &index = {}) override;
    void put(const QString &member, const QVariantList &index, const QVariant &value) override;
    using ChartProperties::put;
    QVariant call(const QString &method, const QVariantList &args) override;

private:
    QVariant invoke(const QString &member, kv::dispatch::Access access, const QVariantList &args);

    kv::chart::KVView38 &control_;
};

} // namespace kv::common
