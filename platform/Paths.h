// Where the program finds its read-only data and keeps its per-user files.
// Every folder honours the XDG variables, so tests point them at a
// temporary directory.
#pragma once

#include <string>
#include <vector>

namespace kv::platform
{

// Folder of the running executable.
std::string executableDir();

// Folders searched for read-only data, in order: beside the executable
// (build tree), ../share/korvalint38 (installed), then
// $XDG_DATA_HOME/korvalint38 and each $XDG_DATA_DIRS entry.
std::vector<std::string> dataDirs();

// Full path of the first data file of that name, or "" when none exists.
std::string findDataFile(const std::string &name);

// $XDG_CONFIG_HOME/korvalint38 (default ~/.config/korvalint38): settings,
// port overrides, the controller parameter file.
std::string configDir();

// $XDG_STATE_HOME/korvalint38 (default ~/.local/state/korvalint38): logs.
std::string stateDir();

// Creates the folder and its parents; true when it exists afterwards.
bool ensureDir(const std::string &path);

} // namespace kv::platform
