// The links a simulated controller is reached through: a pseudo-terminal
// (the program opens its slave side as a serial port), a TCP server and a
// UDP pair on 127.0.0.1, and the discovery responder. POSIX only; nothing
// here ever blocks for long.
#pragma once

#include "Wire.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv::benchsim
{

class BenchSim;

class Endpoint
{
public:
    virtual ~Endpoint() = default;
    // Descriptors worth waiting on for input.
    virtual std::vector<int> pollFds() const = 0;
    // Whatever has arrived, without waiting.
    virtual Bytes readAvailable() = 0;
    // Sends the bytes; what the peer cannot take within a short while is lost.
    virtual void write(const Bytes &bytes) = 0;
    // Drops the peer (TCP closes the connection; the others only forget).
    virtual void dropPeer() {}
    // Where the program finds the controller.
    virtual std::string address() const = 0;
    // The local port the program reaches (0 on a pty).
    virtual int boundPort() const { return 0; }
};

class PtyEndpoint final : public Endpoint
{
public:
    PtyEndpoint();
    ~PtyEndpoint() override;
    bool ok() const { return master_ >= 0; }
    const std::string &slavePath() const { return slavePath_; }
    std::vector<int> pollFds() const override { return {master_}; }
    Bytes readAvailable() override;
    void write(const Bytes &bytes) override;
    std::string address() const override { return slavePath_; }

private:
    int master_ = -1;
    int slave_ = -1; // held open so the line never hangs up
    std::string slavePath_;
};

class TcpEndpoint final : public Endpoint
{
public:
    // Listens on 127.0.0.1:`port` (0: any free port).
    explicit TcpEndpoint(int port);
    ~TcpEndpoint() override;
    bool ok() const { return listen_ >= 0; }
    const std::string &error() const { return error_; }
    int port() const { return port_; }
    bool connected() const { return client_ >= 0; }
    std::vector<int> pollFds() const override;
    Bytes readAvailable() override;
    void write(const Bytes &bytes) override;
    void dropPeer() override;
    std::string address() const override;
    int boundPort() const override { return port_; }

private:
    void acceptPending();

    int listen_ = -1;
    int client_ = -1;
    int port_ = 0;
    std::string error_;
};

class UdpEndpoint final : public Endpoint
{
public:
    // Receives on 127.0.0.1:`inPort`, sends to 127.0.0.1:`outPort`.
    UdpEndpoint(int inPort, int outPort);
    ~UdpEndpoint() override;
    bool ok() const { return fd_ >= 0; }
    const std::string &error() const { return error_; }
    int inPort() const { return inPort_; }
    std::vector<int> pollFds() const override { return {fd_}; }
    Bytes readAvailable() override;
    void write(const Bytes &bytes) override;
    std::string address() const override;
    int boundPort() const override { return inPort_; }

private:
    int fd_ = -1;
    int inPort_ = 0;
    int outPort_ = 0;
    std::string error_;
};

// Answers discovery datagrams ("D4VK" and four zero bytes) on
// 127.0.0.1:`port` with "D4VK", the model, the firmware level and the
// port of the link (low byte first).
class DiscoveryResponder
{
public:
    DiscoveryResponder(int port, int model, int firmware, int linkPort);
    ~DiscoveryResponder();
    bool ok() const { return fd_ >= 0; }
    const std::string &error() const { return error_; }
    int port() const { return port_; }
    int fd() const { return fd_; }
    // Answers every datagram waiting; returns how many were answered.
    int service();

private:
    int fd_ = -1;
    int port_ = 0;
    Bytes reply_;
    std::string error_;
};

// Moves bytes both ways between a link and the simulator, and carries out
// a requested disconnect.
// Answers the number of bytes handed to the link.
std::size_t pump(Endpoint &endpoint, BenchSim &sim);

} // namespace kv::benchsim
