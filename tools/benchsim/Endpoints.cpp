/*
 * Connects a BenchSim to the program over a pseudo-terminal, a loopback TCP listener or a pair of
 * loopback UDP ports, plus a UDP responder for discovery probes. Every descriptor is non-blocking,
 * so readAvailable() returns only what is queued now, and write() waits at most kWriteWaitMs at
 * each stall. pump() is the per-pass glue: input goes into the simulator, a scripted disconnect
 * drops the peer, then the simulator's output is written back.
 */
#include "Endpoints.h"

#include "BenchSim.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace kv::benchsim
{
namespace
{

constexpr int kWriteWaitMs = 200;
constexpr std::size_t kDatagramMax = 200; // the program reads 200 bytes a datagram

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Non-blocking, so reads and writes return EAGAIN instead of stalling the loop; close-on-exec
// keeps the descriptor out of any child process started later.
void makeNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int portOfSocket(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

// A socket of `type` bound to 127.0.0.1:`port`, or -1 with `error` set.
int bindLoopback(int type, int port, std::string &error)
{
    int fd = ::socket(AF_INET, type, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    // With SO_REUSEADDR a restarted simulator can bind the same port while earlier connections are
    // still in TIME_WAIT; if setting the option fails, that is ignored.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in a = loopback(port);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
        error = "127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        closeFd(fd);
        return -1;
    }
    makeNonBlocking(fd);
    return fd;
}

Bytes readAll(int fd, bool &closed)
{
    Bytes out;
    std::uint8_t buf[4096];
    closed = false;
    // At most 64 reads of 4096 bytes per call, so a flooding peer cannot hold the loop; the rest
    // stays queued for the next call.
    for (int round = 0; round < 64; ++round) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.insert(out.end(), buf, buf + n);
            continue;
        }
        // Only a read of 0 means end of stream; -1 (nothing queued, or an error) ends the loop
        // without marking the peer closed.
        closed = n == 0;
        break;
    }
    return out;
}

// Writes everything, waiting at most kWriteWaitMs for room; false when the
// peer is gone.
bool writeAll(int fd, const Bytes &bytes, bool socket)
{
    std::size_t done = 0;
    for (int round = 0; round < 1000 && done < bytes.size(); ++round) {
        const std::uint8_t *from = bytes.data() + done;
        const std::size_t left = bytes.size() - done;
        // For sockets MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = socket ? ::send(fd, from, left, MSG_NOSIGNAL) : ::write(fd, from, left);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kWriteWaitMs) <= 0)
            return true; // nobody reads: the rest is lost, as on a line
    }
    return true;
}

} // namespace

PtyEndpoint::PtyEndpoint()
{
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    // cfmakeraw gives the slave side a raw line discipline, so bytes pass unchanged, with no echo
    // or line editing; name receives the slave's path for the program to open.
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    makeNonBlocking(master_);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    slavePath_ = name;
}

PtyEndpoint::~PtyEndpoint()
{
    closeFd(slave_);
    closeFd(master_);
}

Bytes PtyEndpoint::readAvailable()
{
    bool closed = false;
    return readAll(master_, closed);
}

void PtyEndpoint::write(const Bytes &bytes)
{
    writeAll(master_, bytes, false);
}

TcpEndpoint::TcpEndpoint(int port)
{
    listen_ = bindLoopback(SOCK_STREAM, port, error_);
    if (listen_ < 0)
        return;
    if (::listen(listen_, 4) != 0) {
        error_ = std::strerror(errno);
        closeFd(listen_);
        return;
    }
    port_ = portOfSocket(listen_);
}

TcpEndpoint::~TcpEndpoint()
{
    closeFd(client_);
    closeFd(listen_);
}

std::vector<int> TcpEndpoint::pollFds() const
{
    std::vector<int> fds{listen_};
    if (client_ >= 0)
        fds.push_back(client_);
    return fds;
}

std::string TcpEndpoint::address() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

void TcpEndpoint::acceptPending()
{
    // The newest connection wins: a program that reconnects replaces the old one.
    for (int round = 0; round < 8; ++round) {
        const int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0)
            return;
        closeFd(client_);
        client_ = fd;
        // On Linux an accepted socket does not inherit O_NONBLOCK from the listener, so it is set
        // again.
        makeNonBlocking(client_);
    }
}

Bytes TcpEndpoint::readAvailable()
{
    if (listen_ < 0)
        return {};
    acceptPending();
    if (client_ < 0)
        return {};
    bool closed = false;
    Bytes in = readAll(client_, closed);
    // A closed peer is dropped so a later pass can accept a new one; bytes read before the close
    // are still returned.
    if (closed)
        closeFd(client_);
    return in;
}

void TcpEndpoint::write(const Bytes &bytes)
{
    // A failed write drops the client; with no client the output is discarded.
    if (client_ >= 0 && !bytes.empty() && !writeAll(client_, bytes, true))
        closeFd(client_);
}

void TcpEndpoint::dropPeer()
{
    closeFd(client_);
}

UdpEndpoint::UdpEndpoint(int inPort, int outPort) : outPort_(outPort)
{
    fd_ = bindLoopback(SOCK_DGRAM, inPort, error_);
    if (fd_ >= 0)
        inPort_ = portOfSocket(fd_);
}

UdpEndpoint::~UdpEndpoint()
{
    closeFd(fd_);
}

std::string UdpEndpoint::address() const
{
    return "udp 127.0.0.1:" + std::to_string(inPort_) + " -> 127.0.0.1:" + std::to_string(outPort_);
}

Bytes UdpEndpoint::readAvailable()
{
    Bytes out;
    std::uint8_t buf[2048];
    // Datagrams are joined into one byte stream without their boundaries, which suits the parser's
    // byte-by-byte feeding.
    for (int round = 0; round < 64; ++round) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

void UdpEndpoint::write(const Bytes &bytes)
{
    const sockaddr_in to = loopback(outPort_);
    // Output is cut into datagrams of at most 200 bytes, e.g. 450 bytes go as 200, 200 and 50;
    // send errors are ignored.
    for (std::size_t at = 0; at < bytes.size(); at += kDatagramMax) {
        const std::size_t n = std::min(kDatagramMax, bytes.size() - at);
        ::sendto(fd_, bytes.data() + at, n, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    }
}

DiscoveryResponder::DiscoveryResponder(int port, int model, int firmware, int linkPort)
{
    fd_ = bindLoopback(SOCK_DGRAM, port, error_);
    if (fd_ >= 0)
        port_ = portOfSocket(fd_);
    // The reply repeats the four probe bytes, then gives the model, the firmware level and the
    // link port low byte first; e.g. port 31099 (0x797B) gives 0x7B, 0x79.
    reply_ = {'D',
              '4',
              'V',
              'K',
              static_cast<std::uint8_t>(model),
              static_cast<std::uint8_t>(firmware),
              static_cast<std::uint8_t>(linkPort & 0xFF),
              static_cast<std::uint8_t>((linkPort >> 8) & 0xFF)};
}

DiscoveryResponder::~DiscoveryResponder()
{
    closeFd(fd_);
}

int DiscoveryResponder::service()
{
    int answered = 0;
    std::uint8_t buf[512];
    for (int round = 0; round < 16 && fd_ >= 0; ++round) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n =
            ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n < 0)
            break;
        // Datagrams shorter than 4 bytes or without the prefix are read and dropped unanswered;
        // the reply goes back to the sender's own address.
        if (n >= 4 && std::memcmp(buf, "D4VK", 4) == 0) {
            ::sendto(fd_, reply_.data(), reply_.size(), 0, reinterpret_cast<sockaddr *>(&from),
                     len);
            ++answered;
        }
    }
    return answered;
}

std::size_t pump(Endpoint &endpoint, BenchSim &sim)
{
    const Bytes in = endpoint.readAvailable();
    if (!in.empty())
        sim.receive(in.data(), in.size());
    // Checked after the input is delivered, so bytes that arrived before a scripted disconnect
    // still reach the simulator.
    if (sim.faults().takeDisconnect())
        endpoint.dropPeer();
    const Bytes out = sim.takeOutput();
    endpoint.write(out);
    // Returns how many bytes the simulator produced, whether or not the endpoint managed to
    // deliver them.
    return out.size();
}

} // namespace kv::benchsim
