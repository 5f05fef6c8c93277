/*
 * Builds folder paths from environment variables with fixed fallbacks, appending the application
 * folder name to each. dataDirs lists candidate folders in search order, and findDataFile returns
 * the first that holds a regular file of the given name. configDir and stateDir only compute
 * paths, so writers call ensureDir first.
 */
#include "Paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kv::platform
{
namespace
{

constexpr const char *kAppFolder = "korvalint38";

std::string envOr(const char *name, const std::string &fallback)
{
    const char *v = std::getenv(name);
    // An unset variable and an empty one both fall back, so HOME="" gives "/tmp".
    return (v && *v) ? std::string(v) : fallback;
}

std::string homeDir()
{
    return envOr("HOME", "/tmp");
}

std::string userFolder(const char *xdgVar, const char *homeRelative)
{
    const std::string base = envOr(xdgVar, homeDir() + "/" + homeRelative);
    return (fs::path(base) / kAppFolder).string();
}

} // namespace

std::string executableDir()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When the /proc link cannot be read, the working directory serves instead.
    return ec ? fs::current_path().string() : exe.parent_path().string();
}

std::vector<std::string> dataDirs()
{
    const fs::path exeDir = executableDir();
    std::vector<std::string> dirs{exeDir.string(),
                                  (exeDir.parent_path() / "share" / kAppFolder).string(),
                                  userFolder("XDG_DATA_HOME", ".local/share")};
    std::string sys = envOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    std::size_t start = 0;
    // start may reach size so that the piece after the last colon is read. Empty pieces from "::"
    // or an edge colon are skipped, so "/a::/b" yields only /a/korvalint38 and /b/korvalint38.
    while (start <= sys.size()) {
        const std::size_t end = std::min(sys.find(':', start), sys.size());
        if (end > start)
            dirs.push_back((fs::path(sys.substr(start, end - start)) / kAppFolder).string());
        start = end + 1;
    }
    return dirs;
}

std::string findDataFile(const std::string &name)
{
    std::error_code ec;
    for (const std::string &dir : dataDirs()) {
        const fs::path p = fs::path(dir) / name;
        // A path whose test reports an error counts as absent, and the search moves on.
        if (fs::is_regular_file(p, ec))
            return p.string();
    }
    return {};
}

std::string configDir()
{
    return userFolder("XDG_CONFIG_HOME", ".config");
}

std::string stateDir()
{
    return userFolder("XDG_STATE_HOME", ".local/state");
}

bool ensureDir(const std::string &path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    // Success is judged by the directory test, not by create_directories, so a folder that already
    // exists gives true.
    return fs::is_directory(path, ec);
}

} // namespace kv::platform
