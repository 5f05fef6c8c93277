// The weather station's received text, as the reader examines it up to a
// line break: a line it takes holds finite readings.
#include "mainapp/auxsources/WeatherLine.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using kv::auxsources::WeatherLine;
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const WeatherLine line = kv::auxsources::ParseWeatherLine(text);
    if (line.result == WeatherLine::Result::Parsed &&
        (!std::isfinite(line.temperature) || !std::isfinite(line.humidity) ||
         !std::isfinite(line.pressure)))
        std::abort();
    return 0;
}
