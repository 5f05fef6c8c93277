// The byte link of the adapter dialogue, chosen by port number: 1001 a TCP
// connection to a Wi-Fi adapter, 1002 an FTDI converter, any other number a
// serial port (platform port numbering, so overrides point it at any tty).
// Every wait for a byte lasts at most the read time-out and ends within
// 50 ms of a stop request.
#pragma once

#include "FtdiPort.h"
#include "Pacer.h"
#include "platform/SerialPort.h"

#include <string>
#include <string_view>

namespace kv::obd
{

constexpr int kWifiTcpPort = 35000;
constexpr const char *kWifiAddress = "192.168.0.10";

// Address of the Wi-Fi adapter: the fixed one, or KORVALINT_OBD_WIFI
// ("host:port") so tests and benches can point it at an emulator.
struct WifiEndpoint {
    std::string host;
    int port = 0;
};
WifiEndpoint wifiEndpoint();

class ObdTransport
{
public:
    ObdTransport(ftdi::FtdiPort &ftdi, vehicle::Pacer &pacer);
    ~ObdTransport();
    ObdTransport(const ObdTransport &) = delete;
    ObdTransport &operator=(const ObdTransport &) = delete;

    // 1 open, 0 failed, -1 no FTDI device.
    int open(int port, int baud);
    void close();
    void setReadTimeout(int ms) { readTimeoutMs_ = ms; }
    void send(std::string_view text);
    // The byte 0..255, or -1 when none came within the read time-out.
    int receiveByte();
    void purge();

private:
    int openTcp();
    // A byte, -1 after the read time-out, -2 when the connection failed.
    int receiveTcp();

    ftdi::FtdiPort &ftdi_;
    vehicle::Pacer &pacer_;
    platform::SerialPort serial_;
    int socket_ = -1;
    int port_ = 0;
    int readTimeoutMs_ = 6000;
};

} // namespace kv::obd
