// The byte link between the chart control and the brake controller: a
// serial port, or a TCP or UDP socket. An I/O thread of its own reads
// whatever arrives into a receive ring; the host takes bytes one at a time
// without ever waiting. Every write, from any thread, goes through one
// lock, so a frame is never split by another writer.
//
// Threads: the members are called on the host's thread; WriteLink may also
// be called from any other thread (the simulation playback).
#pragma once

#include "ByteRing.h"
#include "LinkReader.h"
#include "LinkSockets.h"
#include "LinkTypes.h"

#include "platform/SerialPort.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace kv::chart
{

class PortLink
{
public:
    // ReadLinkByte's "no byte"; PortInput and the poll see it as -1.
    static constexpr int kNone = 0xFFFF;
    static constexpr std::int64_t kIdleMs = 1500;
    static constexpr std::size_t kReceiveBytes = 1 << 18;

    PortLink();
    ~PortLink();
    PortLink(const PortLink &) = delete;
    PortLink &operator=(const PortLink &) = delete;

    // Members of the control.
    short PortOpen(short port);
    void PortClose();
    short PortOutput(const QString &data, short len);
    short PortInput();
    short PortState();

    // The control's 20 ms tick: while the link is open and nothing is held,
    // takes one byte into the peek slot. True when a byte waits (Oncom).
    bool PollLink();
    // The received bytes the host has not taken yet.
    std::size_t BytesWaiting() const;
    // When the byte PortInput returned last arrived.
    Arrival InputArrival() const { return inputArrival_; }
    // Nothing waits anywhere: not in the ring, not in the system's buffer,
    // not in a read under way. Every byte that arrived was taken, or the
    // link is closed and takes none.
    bool PortHoldsNothing() const;
    // Moves what waits in the system's buffer into the received bytes now,
    // whether or not the I/O thread runs; false when it could not.
    bool TakeSystemBytes();

    // Port 0 opens the network link, any other the serial port of that
    // number. 1 on success (for TCP: the connect has started), else 0.
    int OpenLink(int port);
    // Closes the serial port and sockets, clears the link-open flag, the
    // peek slot and the received bytes. A pending discovery stays pending.
    void CloseLink();
    // Writes `n` bytes (at least one). Serial: 1 or 0; socket: the bytes
    // sent or -1.
    int WriteLink(const std::uint8_t *bytes, int n);
    // The next received byte and its arrival, or kNone.
    int ReadLinkByte(Arrival &when);
    void RefreshIdleDeadline();

    // Network settings by SocketEnum; ports are kept sign-extended and used
    // by their low 16 bits.
    short Socket(short type) const;
    void setSocket(short type, short value);
    QString RemoteHost() const;
    void setRemoteHost(const QString &host);

    // Sends the discovery datagram from a fresh UDP socket to `address` at
    // the discovery port (or the port it ends with) and waits 100 ms. The first datagram that comes
    // back with a sender address writes that address into RemoteHost. The
    // socket stays open through later link changes until the next discovery.
    void SendDiscovery(const QString &address);
    bool DiscoveryPending() const { return discovery_; }

private:
    enum class Mode { Closed, Serial, SerialFailed, Tcp, Udp };

    int openSerial(int port);
    int openTcp();
    int openUdp();
    // I/O thread: a datagram arrived; true when it is not to be delivered.
    bool takeDatagram(const std::string &sender, bool deliver);
    LinkReader::Events datagramEvents(bool deliver);
    // Where UDP datagrams go: RemoteHost, resolved, at the out port.
    struct UdpDestination {
        QString host;
        std::uint16_t port = 0;
        sockaddr_in address{};
        bool valid = false;
    };
    // RemoteHost resolved again when it changed since the last datagram;
    // runs outside ioMutex_, as a name lookup may take seconds.
    std::optional<UdpDestination> resolveChangedHost();

    std::mutex ioMutex_; // descriptors and mode, and every write
    Mode mode_ = Mode::Closed;
    kv::platform::SerialPort serial_;
    int linkFd_ = -1;
    int sendFd_ = -1;
    UdpDestination udpDest_;

    ByteRing ring_{kReceiveBytes};
    LinkReader reader_{ring_};
    // The discovery socket and its reader, apart from the link's, so a full
    // link ring never holds up the reply; its ring keeps nothing, it only
    // has room for one datagram.
    int discoveryFd_ = -1;
    ByteRing discoveryRing_{1 << 16};
    LinkReader discoveryReader_{discoveryRing_};

    std::atomic<bool> linkOpen_{false};
    std::atomic<bool> peerClosed_{false};
    std::atomic<bool> discovery_{false};
    std::atomic<std::int64_t> idleDeadline_{0};
    std::atomic<int> peek_{-1};
    Arrival peekArrival_;
    Arrival inputArrival_;

    int socketType_ = 0;
    int tcpPort_ = 31099;
    int udpInPort_ = 1818;
    int udpOutPort_ = 1819;

    mutable std::mutex hostMutex_;
    QString remoteHost_;
};

} // namespace kv::chart
