// The far ends of the link in tests: a TCP listener and a UDP peer on
// 127.0.0.1, and a bounded wait for a condition that real sockets or
// threads make true.
#pragma once

#include "WaitUntil.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv::chart::test
{

using Bytes = std::vector<std::uint8_t>;

// The time-out of a wait for something that comes at once on a quiet
// machine: it only ends a wait whose event never comes.
inline const int kEventMs = kv::test::generousMs(3000);

// Polls `condition` every millisecond until it holds or `timeoutMs` passed.
bool WaitFor(const std::function<bool()> &condition, int timeoutMs = kEventMs);

// Points port number `port` at `device` for the link (KORVALINT_PORTS).
void MapPort(int port, const std::string &device);

// A listening TCP socket on 127.0.0.1 and the one connection it accepts.
class TcpListener
{
public:
    TcpListener();
    ~TcpListener();
    std::uint16_t port() const { return port_; }
    bool accept(int timeoutMs = kEventMs);
    void send(const Bytes &bytes);
    Bytes receive(std::size_t count, int timeoutMs = kEventMs);
    // True when the accepted connection was closed by the other side.
    bool peerClosed(int timeoutMs = kEventMs);
    void closeConnection();

private:
    int listenFd_ = -1;
    int connFd_ = -1;
    std::uint16_t port_ = 0;
};

// A UDP socket on 127.0.0.1 (`port` 0: any free port).
class UdpPeer
{
public:
    explicit UdpPeer(std::uint16_t port = 0, int bindTimeoutMs = kEventMs);
    ~UdpPeer();
    bool bound() const { return fd_ >= 0; }
    std::uint16_t port() const { return port_; }
    void sendTo(std::uint16_t port, const Bytes &bytes);
    // One datagram within `timeoutMs`; `fromPort` gets the sender's port.
    bool receive(Bytes &out, std::uint16_t *fromPort = nullptr, int timeoutMs = kEventMs);

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A port on 127.0.0.1 that no socket of `type` (SOCK_STREAM, SOCK_DGRAM)
// holds right now.
std::uint16_t UnusedPort(int type);

} // namespace kv::chart::test
