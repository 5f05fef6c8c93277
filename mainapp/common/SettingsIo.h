// Reading and writing one setting of application kv1_38 in its text form,
// shared by the settings load and save.
#pragma once

#include "App.h"
#include "ChartProperty.h"
#include "ImportedNumber.h"
#include "NumberText.h"
#include "SettingMeanings.h"
#include "SettingRangeText.h"

#include <optional>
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

    // A setting into `field`. On import a number is taken only when it is
    // plain and within what `field` holds, and within `range` when given.
    template <typename T>
    void load(const QString &section, const QString &key, const QString &def, T &field,
              const SettingRange *range = nullptr)
    {
        if (lacks(section, key))
            return;
        if constexpr (std::is_same_v<T, QString>) {
            field = get(section, key, def);
        } else if (app_.settings.importing()) {
            imported(section, key, range ? *range : meaning(section, key, heldBy<T>()), field);
        } else {
            take(readNumber(get(section, key, def)), field);
        }
    }

    // The number of a setting: on import the file's, when it holds a plain
    // one (nothing when it lacks the setting or its value is refused, and
    // `inForce` stays); otherwise the stored one by the leading-number rule.
    std::optional<double> number(const QString &section, const QString &key, const QString &def,
                                 const QString &inForce)
    {
        if (app_.settings.importing())
            return ImportedNumber(app_.settings, section, key, meaning(section, key, kSingleHeld),
                                  inForce);
        return readNumber(get(section, key, def));
    }

    // A number within `range`; anything else is refused with a message that
    // names the setting, and `def` is used.
    double ranged(const QString &section, const QString &key, double def, const SettingRange &range)
    {
        return WithinRange(app_, section + QLatin1Char('/') + key,
                           get(section, key, plainDouble(def)), def, range);
    }
    // The same into `field`; on import a value outside `range` is refused
    // and `field` keeps the value in force.
    template <typename T>
    void loadRanged(const QString &section, const QString &key, double def,
                    const SettingRange &range, T &field)
    {
        if (lacks(section, key))
            return;
        if (app_.settings.importing())
            imported(section, key, range, field);
        else
            take(ranged(section, key, def, range), field);
    }

    // Sets a chart property from a number and answers the property's value
    // as the control keeps it (the number itself while no chart is bound).
    QVariant loadChart(const QString &section, const QString &key, const QString &def,
                       const ChartProperty &property)
    {
        if (app_.settings.importing())
            return importChart(section, key, def, property);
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
    // What a setting's number can mean; `held`, what its type holds, when
    // it has no meaning of its own.
    static SettingRange meaning(const QString &section, const QString &key,
                                const SettingRange &held)
    {
        return SettingMeaning(section, key).value_or(held);
    }
    template <typename T> static constexpr const SettingRange &heldBy()
    {
        if constexpr (std::is_same_v<T, float>)
            return kSingleHeld;
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return kLongHeld;
        else
            return kIntegerHeld;
    }
    template <typename T> static void take(double v, T &field)
    {
        if constexpr (std::is_same_v<T, float>)
            field = toSingle(v);
        else if constexpr (std::is_same_v<T, std::int32_t>)
            field = toLong(v);
        else
            field = toInteger(v);
    }
    template <typename T> static QString inForce(T v)
    {
        if constexpr (std::is_floating_point_v<T>)
            return plainSingle(v);
        else
            return plainInt(v);
    }
    // An integer setting takes whole numbers only: 5.5 is refused, never
    // rounded.
    template <typename T>
    void imported(const QString &section, const QString &key, const SettingRange &range, T &field)
    {
        SettingRange held = range;
        held.whole = held.whole || !std::is_floating_point_v<T>;
        if (const std::optional<double> v =
                ImportedNumber(app_.settings, section, key, held, inForce(field)))
            take(*v, field);
    }
    QVariant importChart(const QString &section, const QString &key, const QString &def,
                         const ChartProperty &property)
    {
        const QString was = app_.chart ? plainVariant(property.get(*app_.chart)) : QString();
        const std::optional<double> v =
            ImportedNumber(app_.settings, section, key, meaning(section, key, kSingleHeld), was);
        if (!app_.chart)
            return v.value_or(readNumber(def));
        if (v && !property.set(*app_.chart, *v))
            app_.settings.refuse(
                section, key, QStringLiteral("is not a value the chart takes: %1 stays.").arg(was));
        return property.get(*app_.chart);
    }

    App &app_;
};

} // namespace kv::common
