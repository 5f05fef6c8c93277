// The weather station's text lines. The "#" form: humidity %, -, degrees C,
// -, pressure Pa, ... up to "$". The "*" form (a "*" and a "$"): after the
// "$": -, degrees F, humidity %, -, pressure inHg, ...
#pragma once

#include <QString>

namespace kv::auxsources
{

struct WeatherLine {
    enum class Result {
        None,       // neither form's markers: the text waits for more
        Incomplete, // a form's markers without its closing field, or a value
                    // out of any station's range: dropped
        Parsed,
    };
    Result result = Result::None;
    float temperature = 0; // degrees C
    float humidity = 0;    // %
    float pressure = 0;    // hPa
    int format = 0;        // 2 the "#" form, 3 the "*" form
};

// Examines the received text up to its line break. The "#" form (a "#"
// with a "$" after it) is tried first; its fields run from the last "#"
// before that "$" to the "$",
// so a cut line left in front of a whole one is skipped. The "#" form needs
// the fields up to the pressure, the "*" form the field after the pressure
// too. A field reads as its leading number. A line
// is dropped when its pressure is beyond 0 to 2000 hPa, its temperature
// beyond -100 to 200 degrees C or its humidity beyond -10 to 110 %.
WeatherLine ParseWeatherLine(const QString &text);

} // namespace kv::auxsources
