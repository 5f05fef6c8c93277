// The commands an operator types on the simulator's standard input, one a
// line: the start button, an inertial run, the controller's own messages,
// a console change, a lost link, a weight on the load cell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv::benchsim
{

class BenchSim;

// Carries out one line; returns what was done, or the error, for the log.
std::string runConsoleLine(std::string_view line, BenchSim &sim);

// The commands, one a line.
std::string consoleHelp();

// A whole text read as a finite number ("." as decimal point), or nothing.
std::optional<double> parseNumber(std::string_view text);

} // namespace kv::benchsim
