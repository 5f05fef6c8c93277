#include "WeatherLine.h"

#include "mainapp/common/NumberText.h"

#include <QRegularExpression>
#include <QStringList>

namespace kv::auxsources
{

namespace
{

// The "#" form ends at "$": its fields up to the pressure are the whole
// reading. The "*" form also needs the field after its pressure.
constexpr int kHashFields = 5;
constexpr int kStarFields = 6;
constexpr double kHpaPerInHg = 33.8638;

// Beyond what any station reads (the pressure 0 of a station without its
// sensor included).
bool inStationRange(const WeatherLine &line)
{
    return line.pressure >= 0 && line.pressure <= 2000 && line.temperature >= -100 &&
           line.temperature <= 200 && line.humidity >= -10 && line.humidity <= 110;
}

float field(const QStringList &fields, int n)
{
    return kv::common::readSingle(fields.at(n - 1));
}

// The reading of a line's fields counted after its marker.
WeatherLine fromFields(const QStringList &fields, int format)
{
    WeatherLine line;
    if (fields.size() < (format == 2 ? kHashFields : kStarFields)) {
        line.result = WeatherLine::Result::Incomplete;
        return line;
    }
    if (format == 2) {
        line.humidity = field(fields, 1);
        line.temperature = field(fields, 3);
        line.pressure = field(fields, 5) / 100;
    } else {
        line.temperature = float((field(fields, 2) - 32) / 1.8);
        line.humidity = field(fields, 3);
        line.pressure = float(field(fields, 5) * kHpaPerInHg);
    }
    if (!inStationRange(line)) {
        line = {};
        line.result = WeatherLine::Result::Incomplete;
        return line;
    }
    line.result = WeatherLine::Result::Parsed;
    line.format = format;
    return line;
}

WeatherLine hashForm(const QString &text, int dollar)
{
    const int hash = text.lastIndexOf(QLatin1Char('#'), dollar);
    return fromFields(text.mid(hash + 1, dollar - hash - 1).split(QLatin1Char(',')), 2);
}

WeatherLine starForm(const QString &text, int dollar)
{
    QString rest = text.mid(dollar + 1);
    const int end = rest.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0)
        rest.truncate(end);
    return fromFields(rest.split(QLatin1Char(',')), 3);
}

} // namespace

WeatherLine ParseWeatherLine(const QString &text)
{
    const int hash = text.indexOf(QLatin1Char('#'));
    const int closing = hash >= 0 ? text.indexOf(QLatin1Char('$'), hash) : -1;
    if (closing >= 0)
        return hashForm(text, closing);
    const int dollar = text.indexOf(QLatin1Char('$'));
    if (dollar >= 0 && text.contains(QLatin1Char('*')))
        return starForm(text, dollar);
    return {};
}

} // namespace kv::auxsources
