// A chart control stand-in for tests: members by name kept in a map, with the
// controller parameter table the services read and write.
#pragma once

#include "mainapp/common/ChartProperties.h"

#include <QStringList>

#include <map>
#include <utility>
#include <vector>

namespace kv::common::test
{

// Answers the ChartProperties interface from plain maps, so tests can preset members and config
// entries and then inspect what the code under test wrote.
class FakeChart : public ChartProperties
{
public:
    QVariant get(const QString &member, const QVariantList &index = {}) override
    {
        // Reads and writes build the same key with slot(); a member never put reads back as an
        // invalid QVariant.
        const auto it = values.find(slot(member, index));
        return it == values.end() ? QVariant() : it->second;
    }
    void put(const QString &member, const QVariantList &index, const QVariant &value) override
    {
        values[slot(member, index)] = value;
    }
    using ChartProperties::put;

    QVariant call(const QString &method, const QVariantList &args) override
    {
        // The config id comes from args[0], so the call needs at least one argument; an unknown id
        // gives an empty string.
        if (method == "GetConfigName")
            return configNames.count(args[0].toInt()) ? configNames[args[0].toInt()] : QString();
        // Here the id is args[1]; an unknown id returns the fixed float rather than failing.
        if (method == "ReadConfig")
            return configValues.count(args[1].toInt()) ? configValues[args[1].toInt()] : -999999.0f;
        if (method == "SetConfig") {
            // SetConfig is only recorded in call order and does not touch configValues, so a later
            // ReadConfig does not see it.
            setConfigCalls.push_back({args[1].toInt(), args[2].toFloat()});
            return {};
        }
        return {};
    }

    static QString slot(const QString &member, const QVariantList &index)
    {
        QStringList parts;
        for (const QVariant &v : index)
            parts << v.toString();
        // For example, "Speed" with index {3, "x"} gives "Speed(3,x)", and an empty index gives
        // "Speed()".
        return member + '(' + parts.join(',') + ')';
    }

    std::map<QString, QVariant> values;
    std::map<int, QString> configNames;
    std::map<int, float> configValues;
    std::vector<std::pair<int, float>> setConfigCalls;
};

} // namespace kv::common::test
