// The commands an operator types on the simulator's standard input, one a
// line: the start button, an inertial run, the controller's own messages,
// a console change, a lost link, a weight on the load cell.
#pragma once

#include <string>
#include <string_view>

namespace kv::benchsim
{

class BenchSim;

// Carries out one line; returns what was done, or the error, for the log.
std::string runConsoleLine(std::string_view line, BenchSim &sim);

// The commands, one a line.
std::string consoleHelp();

} // namespace kv::benchsim
