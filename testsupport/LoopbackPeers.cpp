/*
 * Test peers on the loopback interface: a TCP listener that accepts one connection and exchanges
 * bytes on it, a UDP socket that sends and receives datagrams, a polling wait with a deadline, and
 * a way to find a free port. Each waiting read polls the descriptor first, so a timeout gives back
 * what has arrived, or false, instead of blocking. Ports come from the kernel: binding to port 0
 * picks a free one, which getsockname then reports.
 */
#include "LoopbackPeers.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kv::chart::test
{
namespace
{

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// Reads back the port the kernel chose for a socket bound to port 0.
std::uint16_t boundPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    return ntohs(a.sin_port);
}

// True only when data or end of stream is ready within timeoutMs; a timeout or a poll error gives
// false.
bool readable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

// The condition is checked before the deadline, so one that already holds returns true even with a
// zero timeout. A false one is tried again after each 1 ms sleep until now passes the deadline.
bool WaitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Overwrites the whole variable, so only the last mapping holds: MapPort(5, "/dev/x") sets it to
// "5=/dev/x".
void MapPort(int port, const std::string &device)
{
    ::setenv("KORVALINT_PORTS", (std::to_string(port) + "=" + device).c_str(), 1);
}

TcpListener::TcpListener()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = loopback(0);
    ::bind(listenFd_, reinterpret_cast<const sockaddr *>(&a), sizeof a);
    ::listen(listenFd_, 4);
    port_ = boundPort(listenFd_);
}

TcpListener::~TcpListener()
{
    closeFd(connFd_);
    closeFd(listenFd_);
}

bool TcpListener::accept(int timeoutMs)
{
    if (!readable(listenFd_, timeoutMs))
        return false;
    connFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    return connFd_ >= 0;
}

void TcpListener::send(const Bytes &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE.
        // On an error or zero, the rest of the bytes is dropped.
        const ssize_t n = ::send(connFd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

Bytes TcpListener::receive(std::size_t count, int timeoutMs)
{
    Bytes out;
    std::uint8_t buf[4096];
    // Each read waits up to timeoutMs afresh, so the total wait can exceed it. The read size is
    // capped at what is still missing, so no bytes beyond count are consumed.
    while (out.size() < count && readable(connFd_, timeoutMs)) {
        const ssize_t n = ::recv(connFd_, buf, std::min(sizeof buf, count - out.size()), 0);
        if (n <= 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

bool TcpListener::peerClosed(int timeoutMs)
{
    std::uint8_t b;
    // A recv returning 0 is an orderly close. If data arrives instead, one byte of it is consumed
    // and the answer is false.
    return readable(connFd_, timeoutMs) && ::recv(connFd_, &b, 1, 0) == 0;
}

void TcpListener::closeConnection()
{
    closeFd(connFd_);
}

UdpPeer::UdpPeer(std::uint16_t port, int bindTimeoutMs)
{
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = loopback(port);
    // A fixed port may be held for a moment by another test program.
    const bool ok =
        WaitFor([&] { return ::bind(fd_, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0; },
                bindTimeoutMs);
    // On failure the socket is closed, so bound() reports false and port() stays 0.
    if (!ok)
        closeFd(fd_);
    else
        port_ = boundPort(fd_);
}

UdpPeer::~UdpPeer()
{
    closeFd(fd_);
}

void UdpPeer::sendTo(std::uint16_t port, const Bytes &bytes)
{
    const sockaddr_in to = loopback(port);
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to),
             sizeof to);
}

bool UdpPeer::receive(Bytes &out, std::uint16_t *fromPort, int timeoutMs)
{
    if (!readable(fd_, timeoutMs))
        return false;
    // 64 KiB holds any UDP datagram over IPv4, so one recvfrom never truncates.
    std::uint8_t buf[65536];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n =
        ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
    if (n < 0)
        return false;
    out.assign(buf, buf + n);
    if (fromPort)
        *fromPort = ntohs(from.sin_port);
    return true;
}

// Binds to port 0 so the kernel picks a free port of that type, reads it back, then closes the
// socket so the caller can bind it.
std::uint16_t UnusedPort(int type)
{
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    const sockaddr_in a = loopback(0);
    ::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a);
    const std::uint16_t port = boundPort(fd);
    closeFd(fd);
    return port;
}

} // namespace kv::chart::test
