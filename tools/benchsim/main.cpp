// benchsim: a virtual brake controller on a pseudo-terminal, TCP or UDP,
// running in real time until SIGTERM or SIGINT. It reads commands from
// stdin only while stdin is the terminal in the foreground, or when asked
// with --stdin, so it runs in the background without being stopped.
#include "BenchSim.h"
#include "ConsoleCommands.h"
#include "Endpoints.h"
#include "Options.h"

#include "platform/MonoClock.h"

#include <atomic>
#include <cerrno>
#include <csignal>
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

// Whether stdin is a terminal whose foreground we are: reading it then
// cannot stop the process (SIGTTIN).
bool stdinIsOurTerminal()
{
    return ::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

// Reads what stdin holds and runs its complete lines; false once it ended.
bool readStdin(std::string &pending, BenchSim &sim)
{
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n == 0)
        return false;
    if (n < 0) // EINTR, EAGAIN, or EIO when moved to the background meanwhile
        return errno == EINTR || errno == EAGAIN || errno == EIO;
    pending.append(buf, static_cast<std::size_t>(n));
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
        std::cerr << "benchsim: " << runConsoleLine(pending.substr(0, nl), sim) << "\n";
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
    if (endpoint->boundPort() > 0)
        config.networkPort = endpoint->boundPort();
    BenchSim sim(config);

    std::unique_ptr<DiscoveryResponder> discovery;
    if (options.link != Options::Link::Pty) {
        discovery = std::make_unique<DiscoveryResponder>(options.discoveryPort, config.model,
                                                         config.firmware, config.networkPort);
        if (!discovery->ok())
            std::cerr << "benchsim: no discovery answers: " << discovery->error() << "\n";
    }
    // The first line is the address, for whoever started the simulator.
    std::cout << endpoint->address() << std::endl;
    std::cerr << "benchsim: KV" << config.model << " firmware " << config.firmware << ", channels "
              << config.channels << ", profile " << config.profile.name << "\n";
    if (discovery && discovery->ok())
        std::cerr << "benchsim: discovery on 127.0.0.1:" << discovery->port() << "\n";

    std::string pending;
    std::int64_t last = kv::platform::nowMs();
    while (!stopRequested) {
        const bool useStdin = options.readStdin || stdinIsOurTerminal();
        std::vector<pollfd> fds;
        if (useStdin)
            fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (const int fd : endpoint->pollFds())
            fds.push_back({fd, POLLIN, 0});
        if (discovery && discovery->ok())
            fds.push_back({discovery->fd(), POLLIN, 0});
        ::poll(fds.data(), fds.size(), kPollMs);
        if (useStdin && (fds[0].revents & (POLLIN | POLLHUP)) && !readStdin(pending, sim))
            break; // the end of the commands ends the simulator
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
    // Reading or writing the terminal from the background fails or goes
    // through instead of stopping us.
    std::signal(SIGTTIN, SIG_IGN);
    std::signal(SIGTTOU, SIG_IGN);
    return run(options);
}
