// The station's two line forms, their units and the lines that are not
// (yet) a reading.
#include "mainapp/auxsources/WeatherLine.h"

#include <gtest/gtest.h>

namespace kv::auxsources::test
{
namespace
{

using Result = WeatherLine::Result;

struct LineCase {
    const char *text;
    Result result;
    float temperature, humidity, pressure;
    int format;
};

TEST(WeatherLine, BothFormsAndTheirUnits)
{
    const LineCase cases[] = {
        {"#50.0,0,20.0,0,101325,0$\r", Result::Parsed, 20, 50, 1013.25f, 2},
        {"*$0,68.0,45,0,29.92,0\r", Result::Parsed, 20, 45, 1013.2049f, 3},
        // Leading zeros, and the simulated station's line.
        {"#22.12,082.28,025.4,078.60,083476,000001$\r\n", Result::Parsed, 25.4f, 22.12f, 834.76f,
         2},
        // "#", "$" and "*": the "#" form.
        {"*#50.0,0,20.0,0,101325,0$\r", Result::Parsed, 20, 50, 1013.25f, 2},
        // A pressure of 0 still parses (the reader does not count it as life).
        {"#50,0,20,0,0,0$\n", Result::Parsed, 20, 50, 0, 2},
        // Non-numeric fields read as 0.
        {"#abc,0,x,0,101325,0$\n", Result::Parsed, 0, 0, 1013.25f, 2},
        // A cut line in front of a whole one is skipped.
        {"#22.1,08\r\n#50.0,0,20.0,0,101325,0$\r", Result::Parsed, 20, 50, 1013.25f, 2},
        // The "#" form's rest up to "$" may be empty.
        {"#50.0,0,20.0,0,101325$\r", Result::Parsed, 20, 50, 1013.25f, 2},
        // Markers without the whole reading: dropped, never half-parsed.
        {"#50.0,0,20.0,0$\r", Result::Incomplete, 0, 0, 0, 0},
        {"*$0,68.0,45\r", Result::Incomplete, 0, 0, 0, 0},
        // Readings out of any station's range: dropped like a cut line.
        {"*$0,68.0,45,0,1e38,0\r", Result::Incomplete, 0, 0, 0, 0},
        {"#50.0,0,20.0,0,1e40,0$\r", Result::Incomplete, 0, 0, 0, 0},
        {"*$0,1e38,45,0,29.92,0\r", Result::Incomplete, 0, 0, 0, 0},
        {"#1e30,0,20.0,0,101325,0$\r", Result::Incomplete, 0, 0, 0, 0},
        {"#50.0,0,20.0,0,-100,0$\r", Result::Incomplete, 0, 0, 0, 0},
        // A high, cold and saturated station is in range.
        {"#100,0,-40,0,50000,0$\r", Result::Parsed, -40, 100, 500, 2},
        // No markers yet: the text waits.
        {"#50.0,0,20.0\r", Result::None, 0, 0, 0, 0},
        {"garbage\r\n", Result::None, 0, 0, 0, 0},
        {"$0,68.0,45,0,29.92,0\r", Result::None, 0, 0, 0, 0},
    };
    for (const LineCase &c : cases) {
        const WeatherLine line = ParseWeatherLine(QString::fromLatin1(c.text));
        EXPECT_EQ(line.result, c.result) << c.text;
        EXPECT_NEAR(line.temperature, c.temperature, 1e-3) << c.text;
        EXPECT_NEAR(line.humidity, c.humidity, 1e-3) << c.text;
        EXPECT_NEAR(line.pressure, c.pressure, 1e-2) << c.text;
        EXPECT_EQ(line.format, c.format) << c.text;
    }
}

} // namespace
} // namespace kv::auxsources::test
