// Port numbers of the original's COM ports, mapped to Linux devices by one
// rule shared by the program and the vehicle libraries:
//   /dev/ttyS<k> = k+1, /dev/ttyUSB<k> = 101+k, /dev/ttyACM<k> = 201+k,
//   /dev/rfcomm<k> = 301+k.
// Numbers from 1000 up keep their special meanings. `ports.ini` in the
// configuration folder and the KORVALINT_PORTS variable
// ("3=/dev/pts/4,7=/dev/ttyUSB1") point a number at any device; the
// variable wins over the file, both win over the rule.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform
{

constexpr int kPortSimulation = 1000;
constexpr int kPortWifi = 1001;
constexpr int kPortFtdi = 1002;

// Number of a device by the rule ("/dev/ttyUSB0" or "ttyUSB0" -> 101), or -1.
int portNumberOfDevice(std::string_view device);

// Device of a number by the rule alone ("" outside 1..999).
std::string ruleDeviceOfPort(int number);

// "3=/dev/pts/4,7=/dev/ttyUSB1": entries split by ",", ";" or new lines;
// "[section]" lines and lines starting with "#" or ";" are skipped, as are
// malformed entries and numbers outside 1..999.
std::map<int, std::string> parsePortOverrides(std::string_view text);

// Overrides of ports.ini, then of KORVALINT_PORTS.
std::map<int, std::string> portOverrides();

// The device a port number opens: its override, else the rule.
std::string devicePathOfPort(int number);

struct PortInfo {
    int number = -1;
    std::string device;      // full path, "/dev/ttyUSB0"
    std::string name;        // "ttyUSB0"
    std::string description; // USB product or driver name
    std::string vendorId;    // "0403" for USB devices, else ""
    std::string productId;
    std::string driver; // kernel driver, "ftdi_sio"

    // "COM101 (ttyUSB0)"
    std::string label() const;
    // Case-insensitive match of a fragment against driver, vendor id,
    // name and description; an empty fragment matches everything.
    bool matches(std::string_view fragment) const;
};

// Ports present on this machine, read from sysfs, plus every override,
// ordered by number. The roots are parameters so tests can lay out a tree.
std::vector<PortInfo> listPorts(const std::string &sysRoot = "/sys",
                                const std::string &devRoot = "/dev");

} // namespace kv::platform
