/*
 * Wraps the BSD socket calls the link uses: name lookup, address text, opening UDP and TCP
 * sockets, sending with a time limit, and closing. Failures come back as -1 or false. Every
 * descriptor created here is non-blocking, which is why SendBytes waits with poll() and why a
 * connect finishes later.
 */
#include "LinkSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::chart
{
namespace
{

std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int newSocket(int type)
{
    return ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

} // namespace

bool ResolveIPv4(const std::string &host, std::uint16_t port, sockaddr_in &out)
{
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    // A dotted literal needs no lookup; otherwise only the first address found is used.
    if (::inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    // Even on failure, `out` keeps its family and port.
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    out.sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

std::string AddressText(const sockaddr_in &address)
{
    // Zeroed, so a failing inet_ntop gives an empty text.
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

int OpenUdpSocket(std::uint16_t port, bool broadcast)
{
    int fd = newSocket(SOCK_DGRAM);
    if (fd < 0)
        return -1;
    const int on = 1;
    if (broadcast)
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    // CloseFd sets fd to -1, which is then returned.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
        CloseFd(fd);
    return fd;
}

int StartTcpConnect(const sockaddr_in &to)
{
    int fd = newSocket(SOCK_STREAM);
    if (fd < 0)
        return -1;
    // A command is a few bytes due at once: none waits for the controller
    // to acknowledge the one before it.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A non-blocking connect normally reports EINPROGRESS; LinkReader's POLLOUT wait and SO_ERROR
    // check finish it.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0 &&
        errno != EINPROGRESS)
        CloseFd(fd);
    return fd;
}

long SendBytes(int fd, const std::uint8_t *bytes, std::size_t n, const sockaddr_in *to,
               int timeoutMs)
{
    if (fd < 0)
        return -1;
    // One deadline covers the whole send: with 120 ms allowed and 80 spent waiting, 40 remain for
    // the next wait.
    const std::int64_t deadline = steadyMs() + timeoutMs;
    const auto *dest = reinterpret_cast<const sockaddr *>(to);
    // With no address and length 0, sendto acts as send on a connected TCP socket.
    const socklen_t destLen = to ? sizeof *to : 0;
    std::size_t done = 0;
    while (done < n) {
        // With MSG_NOSIGNAL, a closed peer yields an EPIPE error instead of a signal.
        const ssize_t sent = ::sendto(fd, bytes + done, n - done, MSG_NOSIGNAL, dest, destLen);
        if (sent > 0) {
            done += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            break;
        pollfd p{fd, POLLOUT, 0};
        const std::int64_t left = deadline - steadyMs();
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
    }
    // A partial send reports its count: if 10 bytes are asked and 6 are sent before time runs out,
    // the result is 6.
    return done > 0 ? static_cast<long>(done) : -1;
}

void CloseFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace kv::chart
