// The five instrument links behind the exported calls. A link on port 1000
// is simulated with fixed readings; a link on a serial port opens it
// without waiting and reports "connected without data", since the
// instruments' own protocols are not known here.
#pragma once

#include "platform/SerialPort.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace kv::auxlink
{

constexpr int kConnections = 5;
constexpr int kChannels = 5;
constexpr int kGasAnalyser = 3;
constexpr int kStatusLength = 50;

enum LinkStatus : std::int16_t { NotConnected = 0, Connected = 1, NoData = 2 };

// The simulated reading of a channel of a connection.
float simulatedValue(int connection, int channel);

class AuxLinks
{
public:
    std::int16_t open(int connection, int port);
    void close(int connection);
    std::int16_t status(int connection) const;
    float value(int connection, int channel) const;
    // The gas analyser's state as text: "Off", "No data", "Stopped",
    // "Running" or "Zeroed".
    std::string statusText(int connection) const;
    void command(int connection, int command);

private:
    struct Link {
        int port = 0;
        kv::platform::SerialPort serial;
        int command = 0; // the gas analyser: 0 stopped, 1 running, 2 zeroed
    };
    static bool valid(int connection) { return connection >= 0 && connection < kConnections; }
    std::int16_t statusOf(const Link &link) const;

    mutable std::mutex m_;
    std::array<Link, kConnections> links_;
};

} // namespace kv::auxlink
