// Throughput of the controller link as the host sees it: bytes per second
// taken one at a time through PortInput, over a pseudo-terminal and over
// loopback TCP, against the serial line's limit (115200 baud = 11,520
// bytes/s). The late-reader runs start reading 500 ms after the device
// started sending and count every byte that did not arrive intact.
#include "chartcontrol/link/PortLink.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using kv::chart::PortLink;

constexpr double kSerialLimit = 11520.0; // bytes/s at 115200 baud, 8N1
constexpr std::size_t kBurst = 4 << 20;

std::uint8_t pattern(std::size_t i)
{
    return static_cast<std::uint8_t>(i * 31 + (i >> 9));
}

const std::vector<std::uint8_t> &burst()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(kBurst);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = pattern(i);
        return b;
    }();
    return bytes;
}

void writeAll(int fd, const std::vector<std::uint8_t> &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        const ssize_t m =
            n < 0 && errno == ENOTSOCK ? ::write(fd, bytes.data() + done, bytes.size() - done) : n;
        if (m <= 0)
            return;
        done += static_cast<std::size_t>(m);
    }
}

// Takes `count` bytes through PortInput; returns how many differ from the
// pattern or never came (the link gave nothing for a second).
std::size_t readChecked(PortLink &link, std::size_t count)
{
    std::size_t bad = 0, got = 0;
    auto lastByte = std::chrono::steady_clock::now();
    while (got < count) {
        const int b = link.PortInput();
        if (b < 0) {
            if (std::chrono::steady_clock::now() - lastByte > std::chrono::seconds(1))
                return bad + (count - got);
            continue;
        }
        lastByte = std::chrono::steady_clock::now();
        bad += static_cast<std::uint8_t>(b) != pattern(got);
        ++got;
    }
    return bad;
}

// The far end of the link: a pseudo-terminal master or an accepted TCP
// connection.
struct Device {
    int fd = -1;
    int keep = -1;
    ~Device()
    {
        if (fd >= 0)
            ::close(fd);
        if (keep >= 0)
            ::close(keep);
    }
};

bool openPty(PortLink &link, Device &dev)
{
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&dev.fd, &dev.keep, name, &raw, nullptr) != 0)
        return false;
    ::setenv("KORVALINT_PORTS", (std::string("3=") + name).c_str(), 1);
    return link.PortOpen(3) == 1;
}

bool openTcp(PortLink &link, Device &dev)
{
    dev.keep = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(dev.keep, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::listen(dev.keep, 1) != 0 ||
        ::getsockname(dev.keep, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return false;
    link.setSocket(kv::chart::SC_Socket_Type, kv::chart::kSocketTypeTcp);
    link.setSocket(kv::chart::SC_TCP_port, static_cast<short>(ntohs(a.sin_port)));
    link.setRemoteHost("127.0.0.1");
    link.PortOpen(0);
    dev.fd = ::accept(dev.keep, nullptr, nullptr);
    for (int i = 0; i < 1000 && link.PortState() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return dev.fd >= 0 && link.PortState() == 1;
}

void report(benchmark::State &state, std::size_t lost)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBurst));
    state.counters["x_serial_limit"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBurst) / kSerialLimit,
                           benchmark::Counter::kIsRate);
    state.counters["lost_bytes"] = static_cast<double>(lost);
}

using OpenFn = bool (*)(PortLink &, Device &);

void BM_PortInput(benchmark::State &state, OpenFn open, int lateMs)
{
    PortLink link;
    Device dev;
    if (!open(link, dev)) {
        state.SkipWithError("cannot open the link");
        return;
    }
    std::size_t lost = 0;
    for (auto _ : state) {
        std::thread device([&] { writeAll(dev.fd, burst()); });
        if (lateMs > 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
            state.ResumeTiming();
        }
        lost += readChecked(link, kBurst);
        device.join();
    }
    report(state, lost);
}

BENCHMARK_CAPTURE(BM_PortInput, pty, openPty, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PortInput, tcp, openTcp, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PortInput, pty_reader_500ms_late, openPty, 500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_PortInput, tcp_reader_500ms_late, openTcp, 500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

BENCHMARK_MAIN();
