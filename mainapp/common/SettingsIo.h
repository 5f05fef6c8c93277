// Reading and writing one setting of application kv1_38 in its text form,
// shared by the settings load and save.
#pragma once

#include "App.h"
#include "ChartProperty.h"
#include "NumberText.h"
#include "SettingRangeText.h"

#include <type_traits>

namespace kv::common
{

class SettingsIo
{
public:
    explicit SettingsIo(App &app) : app_(app) {}

    QString get(const QString &section, const QString &key, const QString &def)
    {
        return app_.settings.GetSettingEx(kAppSettings, section, key, def);
    }
    QString direct(const QString &section, const QString &key, const QString &def)
    {
        return app_.store.read(kAppSettings, section, key, def);
    }
    // True while a configuration file that lacks the setting is imported:
    // the setting keeps the value in force.
    bool lacks(const QString &section, const QString &key) const
    {
        return app_.settings.importing() && !app_.settings.fileHolds(section, key);
    }

    template <typename T>
    void load(const QString &section, const QString &key, const QString &def, T &field)
    {
        if (lacks(section, key))
            return;
        const QString text = get(section, key, def);
        if constexpr (std::is_same_v<T, QString>)
            field = text;
        else if constexpr (std::is_same_v<T, float>)
            field = readSingle(text);
        else if constexpr (std::is_same_v<T, std::int32_t>)
            field = readLong(text);
        else
            field = readInteger(text);
    }

    // A number within `range`; anything else is refused with a message that
    // names the setting, and `def` is used.
    double ranged(const QString &section, const QString &key, double def, const SettingRange &range)
    {
        return WithinRange(app_, section + QLatin1Char('/') + key, get(section, key, plainDouble(def)),
                           def, range);
    }
    template <typename T>
    void loadRanged(const QString &section, const QString &key, double def,
                    const SettingRange &range, T &field)
    {
        if (lacks(section, key))
            return;
        const double v = ranged(section, key, def, range);
        if constexpr (std::is_same_v<T, float>)
            field = toSingle(v);
        else if constexpr (std::is_same_v<T, std::int32_t>)
            field = toLong(v);
        else
            field = toInteger(v);
    }

    // Sets a chart property from a number and answers the property's value
    // as the control keeps it (the number itself while no chart is bound).
    QVariant loadChart(const QString &section, const QString &key, const QString &def,
                       const ChartProperty &property)
    {
        const double v = readNumber(get(section, key, def));
        if (!app_.chart)
            return v;
        if (lacks(section, key))
            return property.get(*app_.chart);
        if (!property.set(*app_.chart, v))
            qWarning("setting %s/%s: the chart refuses %s", qPrintable(section), qPrintable(key),
                     qPrintable(plainDouble(v)));
        return property.get(*app_.chart);
    }

    void put(const QString &section, const QString &key, const QString &text)
    {
        app_.settings.SaveSettingEx(kAppSettings, section, key, text);
    }
    void putDirect(const QString &section, const QString &key, const QString &text)
    {
        app_.store.write(kAppSettings, section, key, text);
    }

    template <typename T> void padded(const QString &section, const QString &key, T v)
    {
        if constexpr (std::is_floating_point_v<T>)
            put(section, key, paddedSingle(v));
        else
            put(section, key, paddedInt(v));
    }
    template <typename T> void plain(const QString &section, const QString &key, T v)
    {
        if constexpr (std::is_floating_point_v<T>)
            put(section, key, plainSingle(v));
        else
            put(section, key, plainInt(v));
    }

    enum class ChartForm { Plain, Padded, OneZero };
    // Writes a chart property's value; nothing while no chart is bound.
    void chart(const QString &section, const QString &key, ChartForm form,
               const ChartProperty &property)
    {
        if (!app_.chart)
            return;
        const QVariant v = property.get(*app_.chart);
        put(section, key,
            form == ChartForm::Plain    ? plainVariant(v)
            : form == ChartForm::Padded ? paddedVariant(v)
                                        : oneZero(v.toDouble()));
    }

private:
    App &app_;
};

} // namespace kv::common
