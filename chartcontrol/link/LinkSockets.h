// Small POSIX socket helpers of the device link: IPv4 only, every socket
// non-blocking and closed on exec.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::chart
{

// Host name or dotted address to an IPv4 address with `port`.
bool ResolveIPv4(const std::string &host, std::uint16_t port, sockaddr_in &out);

// "a.b.c.d" of an address.
std::string AddressText(const sockaddr_in &address);

// A UDP socket bound to `port` on every local address (0: any free port);
// -1 on failure. `broadcast` allows sending to broadcast addresses.
int OpenUdpSocket(std::uint16_t port, bool broadcast);

// A TCP socket that has started connecting to `to`; -1 on failure. The
// connection completes later (the socket becomes writable).
int StartTcpConnect(const sockaddr_in &to);

// Sends all `n` bytes, to `to` when given, waiting for room at most
// `timeoutMs`. Returns the bytes sent, or -1 when nothing could be sent.
long SendBytes(int fd, const std::uint8_t *bytes, std::size_t n, const sockaddr_in *to,
               int timeoutMs);

// Closes a descriptor that is open and marks it closed.
void CloseFd(int &fd);

} // namespace kv::chart
