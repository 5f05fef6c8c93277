/*
 * Maps port numbers to device names through a table of name prefixes, each owning a contiguous
 * range of numbers, and layers user overrides on top. parsePortOverrides reads the override text,
 * portOverrides merges the configuration file with the environment variable, and devicePathOfPort
 * consults the overrides before the rule. listPorts walks the sysfs tty entries and keeps those
 * that follow the rule and look like present hardware. It describes them from the device tree,
 * then adds the overrides.
 */
#include "PortNames.h"

#include "Paths.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace kv::platform
{
namespace
{

// Numbers first..first+count-1 belong to the names prefix0..prefix(count-1).
struct Family {
    std::string_view prefix;
    int first;
    int count;
};

// Both directions take the first family that matches, so ranges must not overlap: rfcomm5 gives
// 306.
constexpr Family kFamilies[] = {
    {"ttyS", 1, 100},
    {"ttyUSB", 101, 100},
    {"ttyACM", 201, 100},
    {"rfcomm", 301, 699},
};

bool parseInt(std::string_view s, int &out)
{
    if (s.empty())
        return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars accepts a leading '-', so "ttyS-1" parses as -1 and is refused by the caller's
    // range check. A '+', spaces or trailing text fail here.
    return ec == std::errc() && p == s.data() + s.size();
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string readFirstLine(const fs::path &p)
{
    std::ifstream in(p);
    std::string line;
    // A missing or unreadable file leaves the line empty, so that field reads "".
    std::getline(in, line);
    return std::string(trim(line));
}

std::string deviceName(std::string_view device)
{
    constexpr std::string_view dev = "/dev/";
    // Only a leading "/dev/" is removed, so "/dev/pts/4" becomes "pts/4".
    if (device.substr(0, dev.size()) == dev)
        device.remove_prefix(dev.size());
    return std::string(device);
}

void fillFromSysfs(PortInfo &info, const fs::path &ttyDir)
{
    std::error_code ec;
    // Resolving the link gives the real sysfs path, so climbing parent_path walks up the device
    // hierarchy. A tty without the link keeps every field empty.
    const fs::path dev = fs::canonical(ttyDir / "device", ec);
    if (ec)
        return;
    const fs::path drv = fs::read_symlink(dev / "driver", ec);
    if (!ec)
        info.driver = drv.filename().string();
    // The first ancestor with idVendor supplies ids and names. When there is none, the ids stay
    // empty and the description falls back to the driver name.
    for (fs::path p = dev; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        if (fs::exists(p / "idVendor", ec)) {
            info.vendorId = readFirstLine(p / "idVendor");
            info.productId = readFirstLine(p / "idProduct");
            const std::string maker = readFirstLine(p / "manufacturer");
            const std::string product = readFirstLine(p / "product");
            info.description = maker.empty()     ? product
                               : product.empty() ? maker
                                                 : maker + " " + product;
            break;
        }
    }
    if (info.description.empty())
        info.description = info.driver;
}

// ttyS entries exist for every possible 8250 port; type 0 means no UART.
bool isRealPort(const fs::path &ttyDir, std::string_view name)
{
    std::error_code ec;
    if (!fs::exists(ttyDir / "device", ec))
        return false;
    if (name.substr(0, 4) == "ttyS" && fs::exists(ttyDir / "type", ec))
        return readFirstLine(ttyDir / "type") != "0";
    return true;
}

} // namespace

int portNumberOfDevice(std::string_view device)
{
    const std::string name = deviceName(device);
    for (const Family &f : kFamilies) {
        // The name must be longer than the prefix, so a bare "ttyS" is skipped rather than parsed.
        if (name.size() <= f.prefix.size() || name.compare(0, f.prefix.size(), f.prefix) != 0)
            continue;
        int k;
        // The suffix must be all digits and below the family's count, so "ttyUSB100" matches
        // nothing and gives -1 rather than spilling into the next range.
        if (parseInt(std::string_view(name).substr(f.prefix.size()), k) && k >= 0 && k < f.count)
            return f.first + k;
    }
    return -1;
}

std::string ruleDeviceOfPort(int number)
{
    for (const Family &f : kFamilies)
        if (number >= f.first && number < f.first + f.count)
            return "/dev/" + std::string(f.prefix) + std::to_string(number - f.first);
    return {};
}

std::map<int, std::string> parsePortOverrides(std::string_view text)
{
    std::map<int, std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        // Any of the four characters ends an entry. A CRLF pair leaves an empty entry between
        // them, which is skipped.
        std::size_t end = text.find_first_of(",;\n\r", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view entry = trim(text.substr(start, end - start));
        start = end + 1;
        if (entry.empty() || entry.front() == '#' || entry.front() == '[')
            continue;
        const std::size_t eq = entry.find('=');
        int n;
        // Bad entries are dropped silently. A later entry for the same number overwrites an
        // earlier one.
        if (eq == std::string_view::npos || !parseInt(trim(entry.substr(0, eq)), n) || n < 1 ||
            n > 999)
            continue;
        const std::string_view path = trim(entry.substr(eq + 1));
        // An empty path adds nothing, so "3=" cannot remove an override set earlier.
        if (!path.empty())
            out[n] = std::string(path);
    }
    return out;
}

std::map<int, std::string> portOverrides()
{
    std::map<int, std::string> out;
    std::ifstream in(fs::path(configDir()) / "ports.ini");
    if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        out = parsePortOverrides(ss.str());
    }
    // Environment entries replace file entries number by number, and the file's other numbers
    // remain.
    if (const char *env = std::getenv("KORVALINT_PORTS"))
        for (auto &[n, path] : parsePortOverrides(env))
            out[n] = path;
    return out;
}

std::string devicePathOfPort(int number)
{
    // The file and the variable are read again on every call.
    const auto overrides = portOverrides();
    const auto it = overrides.find(number);
    return it != overrides.end() ? it->second : ruleDeviceOfPort(number);
}

std::string PortInfo::label() const
{
    return "COM" + std::to_string(number) + " (" + name + ")";
}

bool PortInfo::matches(std::string_view fragment) const
{
    const std::string f = lower(fragment);
    // Both sides are lowered on each call. An empty fragment is found at position 0 of any field,
    // and productId is never compared.
    for (const std::string *field : {&driver, &vendorId, &name, &description})
        if (lower(*field).find(f) != std::string::npos)
            return true;
    return false;
}

std::vector<PortInfo> listPorts(const std::string &sysRoot, const std::string &devRoot)
{
    std::map<int, PortInfo> byNumber;
    std::error_code ec;
    // If the tty class folder is missing, ec is set and the loop runs zero times, so only the
    // overrides are listed.
    for (const auto &entry : fs::directory_iterator(fs::path(sysRoot) / "class" / "tty", ec)) {
        const std::string name = entry.path().filename().string();
        const int number = portNumberOfDevice(name);
        // The rule check comes first, so names such as tty0 are skipped without touching sysfs.
        if (number < 0 || !isRealPort(entry.path(), name))
            continue;
        PortInfo info;
        info.number = number;
        info.name = name;
        info.device = (fs::path(devRoot) / name).string();
        fillFromSysfs(info, entry.path());
        byNumber[number] = info;
    }
    for (const auto &[number, path] : portOverrides()) {
        PortInfo info;
        info.number = number;
        info.device = path;
        info.name = deviceName(path);
        const int ruleNumber = portNumberOfDevice(path);
        // Sysfs is looked up by the override's file name, and only when that name follows the
        // rule. So "/dev/pts/4" keeps an empty description.
        const fs::path ttyDir = fs::path(sysRoot) / "class" / "tty" / fs::path(path).filename();
        if (ruleNumber >= 0)
            fillFromSysfs(info, ttyDir);
        // This replaces any detected port with the same number: overriding 101 hides ttyUSB0 under
        // that number.
        byNumber[number] = info;
    }
    std::vector<PortInfo> out;
    // Map order makes the list ascend by number.
    for (auto &[n, info] : byNumber)
        out.push_back(std::move(info));
    return out;
}

} // namespace kv::platform
