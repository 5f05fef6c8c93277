/*
 * Carries the host's port calls over a serial line, a TCP connection or a UDP socket pair. A
 * LinkReader thread fills ring_, and PortInput and PollLink take bytes out one at a time; PollLink
 * parks one byte in peek_ along with its arrival. Writes go out under ioMutex_ through
 * serial_.write or SendBytes. Network links count as closed when the peer closes, or when nothing
 * arrives past idleDeadline_ while nothing waits. A discovery broadcasts on its own socket and
 * reader, and the first reply's sender becomes the remote host.
 */
#include "PortLink.h"

#include "NetworkConfig.h"

#include "platform/Cp1252.h"
#include "platform/MonoClock.h"
#include "platform/PortNames.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace kv::chart
{
namespace
{

// A character code below 256 is the byte itself; above, the character
// stands for its single-byte code page byte ("€" for 0x80), as the host's
// texts are decoded with that code page.
std::uint8_t wireByte(QChar c)
{
    // For example, U+00E9 goes out as 0xE9; a character with no code page byte goes out as '?'.
    if (c.unicode() < 256)
        return static_cast<std::uint8_t>(c.unicode());
    const int b = platform::unicodeToCp1252(c.unicode());
    return static_cast<std::uint8_t>(b < 0 ? '?' : b);
}

// Write time-outs of the serial line, used for the sockets too.
int writeTimeoutMs(int n)
{
    // For example, 8 bytes allow 180 ms.
    return 100 + 10 * n;
}

std::uint16_t low16(int port)
{
    // A port above 32767 arrives through setSocket's short as a negative value, and the 16-bit
    // cast restores it: -25536 becomes 40000.
    return static_cast<std::uint16_t>(port);
}

} // namespace

PortLink::PortLink() = default;

PortLink::~PortLink()
{
    // The discovery reader outlives CloseLink, so it is stopped here as well.
    CloseLink();
    discoveryReader_.stop();
    CloseFd(discoveryFd_);
}

short PortLink::PortOpen(short port)
{
    return static_cast<short>(OpenLink(port));
}

void PortLink::PortClose()
{
    CloseLink();
}

short PortLink::PortOutput(const QString &data, short len)
{
    // Sends min(len, text length) characters, and at least one: "ABC" with len 2 sends 'A' and
    // 'B', while an empty text sends one zero byte.
    const qsizetype n = std::min<qsizetype>(std::max<int>(len, 1), data.size());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<qsizetype>(n, 1)), 0);
    for (qsizetype i = 0; i < n; ++i)
        bytes[static_cast<std::size_t>(i)] = wireByte(data[i]);
    return static_cast<short>(WriteLink(bytes.data(), static_cast<int>(bytes.size())));
}

short PortLink::PortInput()
{
    // A byte PollLink already took is returned first, with its own arrival.
    if (peek_.load(std::memory_order_relaxed) >= 0) {
        inputArrival_ = peekArrival_;
        return static_cast<short>(peek_.exchange(-1));
    }
    const int b = ReadLinkByte(inputArrival_);
    return static_cast<short>(b == kNone ? -1 : b);
}

short PortLink::PortState()
{
    // A TCP link whose peer closed stays open until the ring is drained, so bytes sent before the
    // close are still read.
    if (linkOpen_ && peerClosed_ && ring_.empty())
        linkOpen_ = false;
    return linkOpen_ ? 1 : 0;
}

bool PortLink::PollLink()
{
    if (!linkOpen_)
        return false;
    // peek_ is filled only when it is empty, so repeated polls consume no further bytes.
    if (peek_ < 0) {
        const int b = ReadLinkByte(peekArrival_);
        peek_ = b == kNone ? -1 : b;
    }
    return peek_ >= 0;
}

std::size_t PortLink::BytesWaiting() const
{
    // The peeked byte has left the ring but is still unread.
    return ring_.size() + (peek_ >= 0 ? 1 : 0);
}

bool PortLink::PortHoldsNothing() const
{
    // A closed link delivers nothing more. The reader first: what it moves
    // goes into the ring before it is done.
    return !linkOpen_ || (reader_.holdsNothing() && BytesWaiting() == 0);
}

bool PortLink::TakeSystemBytes()
{
    return linkOpen_ && reader_.takeWaiting();
}

int PortLink::OpenLink(int port)
{
    CloseLink();
    // Port 0 selects the network link, TCP or UDP according to socketType_.
    if (port != 0)
        return openSerial(port);
    return socketType_ == kSocketTypeTcp ? openTcp() : openUdp();
}

int PortLink::openSerial(int port)
{
    std::lock_guard lock(ioMutex_);
    const std::string path = kv::platform::devicePathOfPort(port);
    if (path.empty() || !serial_.open(path, {115200, 8, 'N', 1})) {
        mode_ = Mode::SerialFailed;
        return 0;
    }
    // Without a reader the serial device is closed again, so a failed start leaves nothing open.
    if (!reader_.start(serial_.fd(), LinkReader::Kind::Serial, false, {})) {
        serial_.close();
        mode_ = Mode::SerialFailed;
        return 0;
    }
    mode_ = Mode::Serial;
    linkOpen_ = true;
    return 1;
}

int PortLink::openTcp()
{
    if (RemoteHost() == "0.0.0.0")
        setRemoteHost("localhost");
    sockaddr_in to{};
    const bool resolved = ResolveIPv4(RemoteHost().toStdString(), low16(tcpPort_), to);
    std::lock_guard lock(ioMutex_);
    mode_ = Mode::Tcp;
    // Returns 1 whether or not a socket exists. linkOpen_ turns true only when the reader reports
    // the connect done, so PortState shows the outcome.
    if (resolved)
        linkFd_ = StartTcpConnect(to);
    if (linkFd_ >= 0) {
        LinkReader::Events events;
        events.connected = [this](bool ok) {
            if (ok)
                linkOpen_ = true;
        };
        events.ended = [this] { peerClosed_ = true; };
        if (!reader_.start(linkFd_, LinkReader::Kind::Tcp, true, std::move(events))) {
            CloseFd(linkFd_);
            return 0;
        }
    }
    return 1;
}

int PortLink::openUdp()
{
    const QString host = RemoteHost();
    sockaddr_in dest{};
    const bool resolved = ResolveIPv4(host.toStdString(), low16(udpOutPort_), dest);
    std::lock_guard lock(ioMutex_);
    mode_ = Mode::Udp;
    // Writes go out from a separate socket on a free port, while linkFd_ receives on udpInPort_.
    sendFd_ = OpenUdpSocket(0, false);
    // The host is recorded so WriteLink can tell when RemoteHost changes. If it could not be
    // resolved, writes return -1.
    udpDest_ = {host, low16(udpOutPort_), dest, resolved};
    linkFd_ = OpenUdpSocket(low16(udpInPort_), false);
    if (linkFd_ < 0 || !reader_.start(linkFd_, LinkReader::Kind::Udp, false, datagramEvents(true)))
        return 0;
    linkOpen_ = true;
    return 1;
}

LinkReader::Events PortLink::datagramEvents(bool deliver)
{
    LinkReader::Events events;
    events.datagram = [this, deliver](const std::string &sender) {
        return takeDatagram(sender, deliver);
    };
    return events;
}

bool PortLink::takeDatagram(const std::string &sender, bool deliver)
{
    // Without a discovery, the link's reader (deliver true) puts the datagram in the ring, and the
    // discovery reader drops it.
    if (!discovery_)
        return !deliver;
    // The first datagram while a discovery waits is its reply; its content
    // is never handed on.
    if (!sender.empty() && sender != "0.0.0.0" && discovery_.exchange(false))
        setRemoteHost(QString::fromStdString(sender));
    return true;
}

void PortLink::CloseLink()
{
    // Reset so the next link starts with a full idle window.
    RefreshIdleDeadline();
    // The thread is joined before the descriptors it reads are closed.
    reader_.stop();
    std::lock_guard lock(ioMutex_);
    serial_.close();
    CloseFd(linkFd_);
    CloseFd(sendFd_);
    mode_ = Mode::Closed;
    udpDest_.valid = false;
    linkOpen_ = false;
    peerClosed_ = false;
    peek_ = -1;
    // Bytes left from this link, like the peek, never reach the next one.
    ring_.clear();
}

int PortLink::WriteLink(const std::uint8_t *bytes, int n)
{
    n = std::max(n, 1);
    const auto count = static_cast<std::size_t>(n);
    // Looked up before ioMutex_ is taken, since resolveChangedHost locks it itself and a name
    // lookup can be slow.
    std::optional<UdpDestination> changed = resolveChangedHost();
    std::lock_guard lock(ioMutex_);
    // A result for another port belongs to a link reopened meanwhile and is dropped.
    if (changed && mode_ == Mode::Udp && changed->port == udpDest_.port)
        udpDest_ = std::move(*changed);
    switch (mode_) {
    case Mode::Serial:
        // A serial write gives 1 or 0; TCP and UDP give the byte count or -1.
        return serial_.write(bytes, count, writeTimeoutMs(n)) == n ? 1 : 0;
    case Mode::SerialFailed:
        return 0;
    case Mode::Tcp:
        return static_cast<int>(SendBytes(linkFd_, bytes, count, nullptr, writeTimeoutMs(n)));
    case Mode::Udp:
        return udpDest_.valid ? static_cast<int>(SendBytes(sendFd_, bytes, count, &udpDest_.address,
                                                           writeTimeoutMs(n)))
                              : -1;
    case Mode::Closed:
        break;
    }
    return -1;
}

std::optional<PortLink::UdpDestination> PortLink::resolveChangedHost()
{
    UdpDestination d;
    d.host = RemoteHost();
    {
        std::lock_guard lock(ioMutex_);
        if (mode_ != Mode::Udp || d.host == udpDest_.host)
            return std::nullopt;
        d.port = udpDest_.port;
    }
    // Resolved outside the lock. A failed lookup is kept with valid false, so writes return -1
    // until the host changes again.
    d.valid = ResolveIPv4(d.host.toStdString(), d.port, d.address);
    return d;
}

int PortLink::ReadLinkByte(Arrival &when)
{
    if (!linkOpen_)
        return kNone;
    std::uint8_t b;
    if (ring_.pop(b, when)) {
        reader_.consumed();
        // The idle check below runs only on an empty ring, so counting from
        // the byte that empties it is the same as from every byte.
        if (mode_ != Mode::Serial && ring_.empty() &&
            when.ms + kIdleMs > idleDeadline_.load(std::memory_order_relaxed))
            idleDeadline_.store(when.ms + kIdleMs, std::memory_order_relaxed);
        return b;
    }
    reader_.lookedEmpty();
    // A serial link has no idle limit; a network link whose peer closed, or
    // that delivered nothing for too long while nothing waited anywhere,
    // counts as closed. The reader may have filled the ring since the pop
    // above: the look at it comes after the reader's.
    if (mode_ != Mode::Serial &&
        (peerClosed_ || (kv::platform::nowMs() > idleDeadline_ && PortHoldsNothing())))
        linkOpen_ = false;
    return kNone;
}

void PortLink::RefreshIdleDeadline()
{
    idleDeadline_.store(kv::platform::nowMs() + kIdleMs, std::memory_order_relaxed);
}

short PortLink::Socket(short type) const
{
    switch (type) {
    case SC_Socket_Type:
        return static_cast<short>(socketType_);
    case SC_TCP_port:
        return static_cast<short>(tcpPort_);
    case SC_UDP_in_port:
        return static_cast<short>(udpInPort_);
    case SC_UDP_out_port:
        return static_cast<short>(udpOutPort_);
    default:
        // Unknown types read as 0, and setSocket ignores them.
        return 0;
    }
}

void PortLink::setSocket(short type, short value)
{
    switch (type) {
    case SC_Socket_Type:
        socketType_ = value;
        break;
    case SC_TCP_port:
        tcpPort_ = value;
        break;
    case SC_UDP_in_port:
        udpInPort_ = value;
        break;
    case SC_UDP_out_port:
        udpOutPort_ = value;
        break;
    default:
        break;
    }
}

QString PortLink::RemoteHost() const
{
    // The reader thread's takeDatagram writes the host, hence the lock.
    std::lock_guard lock(hostMutex_);
    return remoteHost_;
}

void PortLink::setRemoteHost(const QString &host)
{
    std::lock_guard lock(hostMutex_);
    remoteHost_ = host;
}

void PortLink::SendDiscovery(const QString &address)
{
    CloseLink();
    discoveryReader_.stop();
    CloseFd(discoveryFd_);
    // Set before the reader starts, so no reply can arrive unseen.
    discovery_ = true;
    // A free local port with broadcast allowed; the reply comes back to it.
    discoveryFd_ = OpenUdpSocket(0, true);
    sockaddr_in to{};
    const DiscoveryTarget target = ParseDiscoveryTarget(address);
    if (discoveryFd_ >= 0 &&
        discoveryReader_.start(discoveryFd_, LinkReader::Kind::Udp, false, datagramEvents(false)) &&
        ResolveIPv4(target.host.toStdString(), target.port, to))
        SendBytes(discoveryFd_, kDiscoveryDatagram.data(), kDiscoveryDatagram.size(), &to,
                  writeTimeoutMs(static_cast<int>(kDiscoveryDatagram.size())));
    // Returns after 100 ms, in which a reply can set the host. The discovery reader keeps running
    // after the return, until the next discovery or destruction.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

} // namespace kv::chart
