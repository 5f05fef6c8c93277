// The device link's I/O thread: poll()s the open descriptor and moves what
// arrives into the receive ring, so a busy host never loses controller
// bytes. When the ring is full it stops reading (the peer then waits) until
// the consumer has made room again.
#pragma once

#include "ByteRing.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kv::chart
{

class LinkReader
{
public:
    enum class Kind { Serial, Tcp, Udp };

    // Called on the I/O thread.
    struct Events {
        std::function<void(bool ok)> connected; // a TCP connect finished
        std::function<void()> ended;            // the TCP peer closed or failed
        // A datagram arrived from `sender`; true when it is taken and not
        // to be delivered into the ring.
        std::function<bool(const std::string &sender)> datagram;
    };

    explicit LinkReader(ByteRing &ring);
    ~LinkReader();
    LinkReader(const LinkReader &) = delete;
    LinkReader &operator=(const LinkReader &) = delete;

    // Starts reading `fd`; for TCP, `connecting` waits for the connect first.
    // The descriptor stays the caller's and must stay open until stop().
    // False when no wake-up descriptor exists (the thread could never be
    // stopped): nothing is started.
    bool start(int fd, Kind kind, bool connecting, Events events);
    // Ends and joins the thread.
    void stop();

    // Consumer side: call after taking bytes from the ring.
    void consumed();

private:
    void run(int fd, Kind kind, bool connecting);
    bool hasRoom(Kind kind);
    // Reads what is ready; false when the descriptor is to be dropped.
    bool readReady(int fd, Kind kind, short revents);
    void wake();

    ByteRing &ring_;
    Events events_;
    int wakeFd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> waitingForSpace_{false};
    std::vector<std::uint8_t> buffer_;
};

} // namespace kv::chart
