/*
 * Connects a bench simulator to the program under test through a pseudo-terminal, a TCP endpoint
 * or a UDP endpoint. pump moves bytes between the endpoint and the simulator. step advances
 * simulated time tick by tick with a pump on each side, so replies produced in a tick go out
 * before the next tick. syncToClock drives step from the platform clock. onPty also maps a COM
 * number to the pseudo-terminal in KORVALINT_PORTS, and the destructor restores the variable's
 * earlier value.
 */
#include "BenchSimHarness.h"

#include "platform/MonoClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace kv::test
{

BenchSimHarness::BenchSimHarness(benchsim::Config config,
                                 std::unique_ptr<benchsim::Endpoint> endpoint)
    : endpoint_(std::move(endpoint))
{
    // normalize adjusts the configuration in place and reports problems as a test failure without
    // stopping. The adjusted copy is the one stored for restart.
    const std::string error = benchsim::normalize(config);
    if (!error.empty())
        ADD_FAILURE() << "bench simulator configuration: " << error;
    config_ = config;
    sim_ = std::make_unique<benchsim::BenchSim>(config);
}

void BenchSimHarness::restart()
{
    // Only the simulator is rebuilt from the stored configuration; the endpoint and its connection
    // stay.
    sim_ = std::make_unique<benchsim::BenchSim>(config_);
}

void BenchSimHarness::inject(const benchsim::Bytes &bytes)
{
    endpoint_->write(bytes);
    sentBytes_ += bytes.size();
}

std::unique_ptr<BenchSimHarness> BenchSimHarness::onPty(int comNumber, benchsim::Config config)
{
    auto pty = std::make_unique<benchsim::PtyEndpoint>();
    if (!pty->ok())
        ADD_FAILURE() << "no pseudo-terminal for the bench simulator";
    // The raw pointer is kept because ownership of the endpoint moves into the harness.
    benchsim::PtyEndpoint *raw = pty.get();
    std::unique_ptr<BenchSimHarness> h(new BenchSimHarness(std::move(config), std::move(pty)));
    h->pty_ = raw;
    if (const char *old = std::getenv("KORVALINT_PORTS"))
        h->savedPorts_ = old;
    h->restorePorts_ = true;
    // An existing value is kept and the new entry is appended after a comma. For example,
    // comNumber 5 with an earlier "3=/dev/pts/7" gives "3=/dev/pts/7,5=" followed by the slave
    // path.
    std::string ports = h->savedPorts_.value_or("");
    if (!ports.empty())
        ports += ",";
    ports += std::to_string(comNumber) + "=" + raw->slavePath();
    ::setenv("KORVALINT_PORTS", ports.c_str(), 1);
    return h;
}

template <typename Link>
std::unique_ptr<BenchSimHarness> BenchSimHarness::onNetwork(benchsim::Config config,
                                                            std::unique_ptr<Link> link,
                                                            Link *BenchSimHarness::*slot)
{
    if (!link->ok())
        ADD_FAILURE() << "bench simulator " << link->address() << ": " << link->error();
    // The port the link actually bound goes into the configuration before the simulator is built
    // from it.
    if (link->boundPort() > 0)
        config.networkPort = link->boundPort();
    Link *raw = link.get();
    std::unique_ptr<BenchSimHarness> h(new BenchSimHarness(std::move(config), std::move(link)));
    // slot names the member, tcp_ or udp_, that keeps a typed pointer to the link.
    h.get()->*slot = raw;
    return h;
}

std::unique_ptr<BenchSimHarness> BenchSimHarness::onTcp(benchsim::Config config, int port)
{
    return onNetwork(std::move(config), std::make_unique<benchsim::TcpEndpoint>(port),
                     &BenchSimHarness::tcp_);
}

std::unique_ptr<BenchSimHarness> BenchSimHarness::onUdp(int programPort, benchsim::Config config,
                                                        int port)
{
    return onNetwork(std::move(config), std::make_unique<benchsim::UdpEndpoint>(port, programPort),
                     &BenchSimHarness::udp_);
}

BenchSimHarness::~BenchSimHarness()
{
    if (!restorePorts_)
        return;
    if (savedPorts_)
        ::setenv("KORVALINT_PORTS", savedPorts_->c_str(), 1);
    else
        ::unsetenv("KORVALINT_PORTS");
}

std::string BenchSimHarness::devicePath() const
{
    return pty_ ? pty_->slavePath() : std::string();
}

int BenchSimHarness::tcpPort() const
{
    return tcp_ ? tcp_->port() : 0;
}

bool BenchSimHarness::tcpConnected() const
{
    return tcp_ && tcp_->connected();
}

int BenchSimHarness::udpPort() const
{
    return udp_ ? udp_->inPort() : 0;
}

void BenchSimHarness::pump()
{
    sentBytes_ += benchsim::pump(*endpoint_, *sim_);
}

void BenchSimHarness::step(std::int64_t ms)
{
    while (ms > 0) {
        // Long steps are split into slices no longer than one simulator tick.
        const std::int64_t slice = std::min<std::int64_t>(ms, benchsim::BenchSim::kTickMs);
        pump();
        sim_->step(slice);
        pump();
        ms -= slice;
    }
}

void BenchSimHarness::syncToClock()
{
    const std::int64_t now = platform::nowMs();
    // The first call has no earlier time, so it only moves bytes and records the clock. Later
    // calls step by the time elapsed since the previous call, and an elapsed time of zero or less
    // steps nothing.
    if (lastClockMs_)
        step(now - *lastClockMs_);
    else
        pump();
    lastClockMs_ = now;
}

std::string BenchSimHarness::receivedText() const
{
    const benchsim::Bytes bytes = receivedBytes();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace kv::test
