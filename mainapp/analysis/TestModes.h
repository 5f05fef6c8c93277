// The test types a test records as its mode: their captions and names.
#pragma once

#include <QString>

namespace kv::common
{
class App;
}

namespace kv::analysis
{

struct TestModeText {
    const char *text; // shown before a language is loaded
    int tag;          // language text
};
// By mode: inertial, steady, ramp, road simulation, brake, sequencer, step.
inline constexpr TestModeText kTestModes[] = {
    {"Inertial", 386}, {"Steady", 387},    {"Ramp", 388},      {"Road Simulation", 389},
    {"BRAKE", 343},    {"Sequencer", 390}, {"Step Test", 391}};

// The name of a stored mode ("0" to "6"); any other text as it is.
QString TestModeName(const kv::common::App &app, const QString &stored);

} // namespace kv::analysis
