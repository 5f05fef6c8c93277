// The device link's I/O thread: poll()s the open descriptor and moves what
// arrives into the receive ring, each read stamped with the moment it was
// taken, so a busy host never loses controller bytes nor their time. When
// the ring is full it stops reading (the peer then waits) until the
// consumer has made room again.
//
// A read after the thread was held (the whole program stopped, or the ring
// full) brings bytes that waited in the system's buffer for an unknown
// part of the hold: they are stamped as arriving somewhere between the
// last moment the port was seen empty and the read.
#pragma once

#include "ByteRing.h"

#include <atomic>
#include <cstdint>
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
    // The system's buffer holds nothing and no read is under way: every byte
    // that arrived is in the ring.
    bool holdsNothing() const;

    // How often the thread looks at an idle port, and how long it may go
    // without looking before what it then reads counts as having waited.
    static constexpr int kLookMs = 25;
    static constexpr std::int64_t kHeldMs = 100;
    // The I/O thread's name, as the system's tools list it.
    static constexpr const char *kThreadName = "kv-linkreader";

private:
    void run(int fd, Kind kind, bool connecting);
    bool hasRoom(Kind kind);
    // Reads what is ready; false when the descriptor is to be dropped.
    bool readReady(int fd, Kind kind, short revents);
    // When the bytes read now arrived.
    Arrival arrivalNow() const;
    // The port was seen holding nothing at `ms`.
    void sawEmpty(std::int64_t ms);
    void wake();

    ByteRing &ring_;
    Events events_;
    int wakeFd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> waitingForSpace_{false};
    std::atomic<int> fd_{-1};
    std::atomic<bool> reading_{false};
    // The last moment the port was seen empty, on the program's clock and
    // on the steady clock (the held thread's own measure).
    std::int64_t emptyMs_ = 0;
    std::int64_t emptySteadyMs_ = 0;
    std::vector<std::uint8_t> buffer_;
};

} // namespace kv::chart
