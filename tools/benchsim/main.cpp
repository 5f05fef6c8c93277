// benchsim: a virtual brake controller on a pseudo-terminal, TCP or UDP,
// running in real time until its stdin closes or it gets SIGTERM.
#include "BenchSim.h"
#include "Endpoints.h"
#include "Options.h"

#include "platform/MonoClock.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>

using namespace kv::benchsim;

namespace
{

constexpr int kPollMs = 2;
std::atomic<bool> stopRequested{false};

void onSignal(int)
{
    stopRequested = true;
}

std::unique_ptr<Endpoint> openEndpoint(const Options &o, std::string &error)
{
    switch (o.link) {
    case Options::Link::Tcp: {
        auto tcp = std::make_unique<TcpEndpoint>(o.tcpPort);
        if (!tcp->ok())
            error = tcp->error();
        return tcp;
    }
    case Options::Link::Udp: {
        auto udp = std::make_unique<UdpEndpoint>(o.udpInPort, o.udpOutPort);
        if (!udp->ok())
            error = udp->error();
        return udp;
    }
    case Options::Link::Pty:
        break;
    }
    auto pty = std::make_unique<PtyEndpoint>();
    if (!pty->ok())
        error = "cannot open a pseudo-terminal";
    return pty;
}

// One line typed on stdin: empty presses the start button, "run RPM"
// starts an inertial run.
void onStdinLine(const std::string &line, BenchSim &sim)
{
    if (line.rfind("run", 0) == 0) {
        const double rpm = std::atof(line.c_str() + 3);
        sim.startInertialRun(rpm > 0 ? rpm : sim.config().profile.maxRpm * 0.9);
        std::cerr << "benchsim: inertial run to " << (rpm > 0 ? rpm : 0) << " rpm\n";
        return;
    }
    sim.pressStartButton();
    std::cerr << "benchsim: start button\n";
}

// Reads what stdin holds; false once it is closed.
bool readStdin(std::string &pending, BenchSim &sim)
{
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0)
        return n < 0 && errno == EINTR;
    pending.append(buf, static_cast<std::size_t>(n));
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
        onStdinLine(pending.substr(0, nl), sim);
        pending.erase(0, nl + 1);
    }
    return true;
}

int run(const Options &options)
{
    std::string error;
    const std::unique_ptr<Endpoint> endpoint = openEndpoint(options, error);
    if (!error.empty()) {
        std::cerr << "benchsim: " << error << "\n";
        return 1;
    }
    Config config = options.config;
    config.recordInput = false; // nobody reads the recording here
    BenchSim sim(config);

    std::unique_ptr<DiscoveryResponder> discovery;
    if (options.link != Options::Link::Pty) {
        discovery = std::make_unique<DiscoveryResponder>(options.discoveryPort, config.model,
                                                         config.firmware, options.tcpPort);
        if (!discovery->ok())
            std::cerr << "benchsim: no discovery answers: " << discovery->error() << "\n";
    }
    std::cout << endpoint->address() << std::endl;
    std::cerr << "benchsim: KV" << config.model << " firmware " << config.firmware << ", channels "
              << config.channels << ", profile " << config.profile.name << "\n";

    std::string pending;
    std::int64_t last = kv::platform::nowMs();
    while (!stopRequested) {
        std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}};
        for (const int fd : endpoint->pollFds())
            fds.push_back({fd, POLLIN, 0});
        if (discovery && discovery->ok())
            fds.push_back({discovery->fd(), POLLIN, 0});
        ::poll(fds.data(), fds.size(), kPollMs);
        if ((fds[0].revents & (POLLIN | POLLHUP)) && !readStdin(pending, sim))
            break;
        pump(*endpoint, sim);
        if (discovery && discovery->ok())
            discovery->service();
        const std::int64_t now = kv::platform::nowMs();
        sim.step(now - last);
        last = now;
        pump(*endpoint, sim);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    const std::string error =
        parseOptions(std::vector<std::string>(argv + 1, argv + argc), options);
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (!error.empty()) {
        std::cerr << "benchsim: " << error << "\n" << usageText();
        return 2;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    return run(options);
}
