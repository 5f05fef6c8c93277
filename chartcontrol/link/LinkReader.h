// The device link's I/O thread: poll()s the open descriptor and moves what
// arrives into the receive ring, each read stamped with the moment it was
// taken, so a busy host never loses controller bytes nor their time. When
// the ring is full it stops reading (the peer then waits) until the
// consumer has made room again.
//
// The thread sleeps until bytes come (or it is woken); the moments the
// port was seen empty come from its reads and from the consumer's looks at
// an empty port. A read long after the last such moment (the whole program
// stopped, or the ring full) brings bytes that waited in the system's
// buffer for an unknown part of that time: they are stamped as arriving
// somewhere between the last moment the port was seen empty and the read.
// A read sooner is stamped exactly, and still carries that moment: the
// thread may have gone unscheduled for up to the held threshold.
#pragma once

#include "ByteRing.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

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
    // Consumer side: the ring was found empty. When the system's buffer
    // holds nothing either, the port counts as seen empty now.
    void lookedEmpty();
    // Consumer side: moves what waits in the system's buffer into the ring
    // now, as the thread would, however long the thread goes unscheduled.
    // False when it could not (a read under way, datagrams): the thread
    // moves it.
    bool takeWaiting();
    // The system's buffer holds nothing and no read is under way: every byte
    // that arrived is in the ring.
    bool holdsNothing() const;

    // How long the port may go without being seen empty before what is
    // then read counts as having waited.
    static constexpr std::int64_t kHeldMs = 100;
    // When bytes read at `nowMs` arrived, the port last seen empty at
    // `emptyMs` and `steadySinceMs` before on the reader's own clock.
    static constexpr Arrival stampOf(std::int64_t nowMs, std::int64_t emptyMs,
                                     std::int64_t steadySinceMs)
    {
        const std::int64_t seen = emptyMs < nowMs ? emptyMs : nowMs;
        // Held on both clocks: the test clock alone moves by leaps.
        if (nowMs - emptyMs > kHeldMs && steadySinceMs > kHeldMs)
            return {nowMs, seen, seen};
        return {nowMs, nowMs, seen};
    }
    // The I/O thread's name, as the system's tools list it.
    static constexpr const char *kThreadName = "kv-linkreader";

private:
    void run(int fd, Kind kind, bool connecting);
    bool hasRoom(Kind kind);
    // Reads what is ready; false when the descriptor is to be dropped.
    bool readReady(int fd, Kind kind, short revents);
    // Moves what the system's buffer holds of a stream into the ring; the
    // read lock held. The bytes read, or -1 when the read failed.
    ssize_t moveWaiting(int fd);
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
    Kind kind_ = Kind::Serial;
    // The last moment the port was seen empty, on the program's clock and
    // on the steady clock (the held thread's own measure).
    std::atomic<std::int64_t> emptyMs_{0};
    std::atomic<std::int64_t> emptySteadyMs_{0};
    // Held by whoever reads the descriptor into the ring, with the buffer.
    std::mutex readLock_;
    std::vector<std::uint8_t> buffer_;
};

} // namespace kv::chart
