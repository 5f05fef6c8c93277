// The bench simulator running inside a test, on a pseudo-terminal that the
// code under test opens as a COM port number, on a loopback TCP port or on
// a loopback UDP pair.
// Time moves only when the test steps it; every byte the simulator received
// stays available for assertions.
#pragma once

#include "BenchSim.h"
#include "Endpoints.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kv::test
{

class BenchSimHarness
{
public:
    // A pty registered as COM `comNumber` through KORVALINT_PORTS; the
    // variable is restored when the harness goes.
    static std::unique_ptr<BenchSimHarness> onPty(int comNumber, benchsim::Config config = {});
    // A TCP server on 127.0.0.1:`port` (0: a free port, see tcpPort()).
    static std::unique_ptr<BenchSimHarness> onTcp(benchsim::Config config = {}, int port = 0);
    // UDP: the simulator receives on 127.0.0.1:`port` (0: a free port, see
    // udpPort()) and sends to 127.0.0.1:`programPort`, where the code under
    // test receives.
    static std::unique_ptr<BenchSimHarness> onUdp(int programPort, benchsim::Config config = {},
                                                  int port = 0);
    ~BenchSimHarness();
    BenchSimHarness(const BenchSimHarness &) = delete;
    BenchSimHarness &operator=(const BenchSimHarness &) = delete;

    benchsim::BenchSim &sim() { return *sim_; }
    // The pty's device path ("" on TCP).
    std::string devicePath() const;
    // The TCP port (0 otherwise).
    int tcpPort() const;
    bool tcpConnected() const;
    // The port the simulator receives UDP on (0 otherwise).
    int udpPort() const;

    // The controller restarts: a new one of the same configuration, at its
    // power-on state, on the same line; what the old one received is gone.
    void restart();
    // Bytes on the line towards the program that no controller sent (noise).
    void inject(const benchsim::Bytes &bytes);

    // Moves bytes both ways without letting time pass.
    void pump();
    // Lets `ms` of simulated time pass, moving bytes every 20 ms of it.
    void step(std::int64_t ms);
    // Steps by the time kv::platform::nowMs() moved since the last call
    // (the first call only takes the clock's reading).
    void syncToClock();

    benchsim::Bytes receivedBytes() const { return sim_->receivedBytes(); }
    // Bytes the simulator handed to the link so far.
    std::uint64_t sentBytes() const { return sentBytes_; }
    // The received bytes as text (for one-letter commands).
    std::string receivedText() const;

private:
    BenchSimHarness(benchsim::Config config, std::unique_ptr<benchsim::Endpoint> endpoint);
    // The harness of a network endpoint, whose port the network settings report.
    template <typename Link>
    static std::unique_ptr<BenchSimHarness>
    onNetwork(benchsim::Config config, std::unique_ptr<Link> link, Link *BenchSimHarness::*slot);

    benchsim::Config config_;
    std::unique_ptr<benchsim::BenchSim> sim_;
    std::unique_ptr<benchsim::Endpoint> endpoint_;
    benchsim::PtyEndpoint *pty_ = nullptr;
    benchsim::TcpEndpoint *tcp_ = nullptr;
    benchsim::UdpEndpoint *udp_ = nullptr;
    std::optional<std::string> savedPorts_;
    bool restorePorts_ = false;
    std::optional<std::int64_t> lastClockMs_;
    std::uint64_t sentBytes_ = 0;
};

} // namespace kv::test
