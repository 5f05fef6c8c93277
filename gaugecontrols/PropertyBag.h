// The keyed property store a host hands to a control when it saves or loads
// its window design. Values are texts; numbers are written with "." whatever
// the locale. The host backs the store with its settings; MemoryPropertyBag
// keeps the values in memory.
#pragma once

#include "GaugesExport.h"

#include <QMap>
#include <QString>

#include <optional>

namespace kv::gauges
{

class KV_GAUGES_EXPORT PropertyBag
{
public:
    virtual ~PropertyBag();

    virtual std::optional<QString> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QString &text) = 0;
    virtual void remove(const QString &key) = 0;

    // The stored text, or `defaultValue` when the key is missing.
    QString read(const QString &key, const QString &defaultValue) const;
    // Stores the text; a text equal to the given default is not stored (an
    // earlier value of the key is removed, so it reads as the default).
    void write(const QString &key, const QString &text,
               const std::optional<QString> &defaultValue = std::nullopt);
};

class KV_GAUGES_EXPORT MemoryPropertyBag final : public PropertyBag
{
public:
    std::optional<QString> value(const QString &key) const override;
    void setValue(const QString &key, const QString &text) override;
    void remove(const QString &key) override;

    const QMap<QString, QString> &values() const { return values_; }

private:
    QMap<QString, QString> values_;
};

} // namespace kv::gauges
