// Command line of the benchsim program.
#pragma once

#include "Config.h"

#include <string>
#include <vector>

namespace kv::benchsim
{

struct Options {
    enum class Link { Pty, Tcp, Udp };
    Link link = Link::Pty;
    int tcpPort = 31099;
    int udpInPort = 1819;  // the program sends to this port
    int udpOutPort = 1818; // the program receives on this port
    int discoveryPort = 18180;
    Config config;
    // Read commands from stdin even when it is not a terminal; its end then
    // ends the program.
    bool readStdin = false;
    bool help = false;
};

// Parses the arguments (without the program name); returns an error text,
// or "" on success. The configuration comes back normalized.
std::string parseOptions(const std::vector<std::string> &args, Options &options);

std::string usageText();

} // namespace kv::benchsim
