/*
 * Runs one thread per object that waits in poll() on the link descriptor and an eventfd, and
 * copies what arrives into the shared ByteRing with an arrival stamp, while the consumer thread
 * calls consumed(), lookedEmpty() and takeWaiting() on the same object. start() must come before
 * those calls, and stop() joins the thread before the descriptor may be closed. Both threads share
 * the last-empty moment (emptyMs_, emptySteadyMs_), the waiting-for-space flag and readLock_,
 * which guards buffer_ and every read that pushes into the ring.
 */
#include "LinkReader.h"

#include "LinkSockets.h"

#include "platform/MonoClock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::chart
{
namespace
{

// hasRoom() asks for this much free ring space before a UDP read, so any datagram read fits the
// ring whole.
constexpr std::size_t kChunk = 65536; // also the largest datagram

// Time on the steady clock, which the program's clock may leap past; stampOf() weighs both.
std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The bytes (or the next datagram's) waiting in the system's buffer.
int bytesInSystem(int fd)
{
    // A failing ioctl reads as 0, so the port then counts as empty.
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

} // namespace

// wakeFd_ is -1 when eventfd fails, and start() then refuses to run.
LinkReader::LinkReader(ByteRing &ring)
    : ring_(ring), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), buffer_(kChunk)
{
}

LinkReader::~LinkReader()
{
    stop();
    CloseFd(wakeFd_);
}

bool LinkReader::start(int fd, Kind kind, bool connecting, Events events)
{
    // A running thread is joined first, so its state is not reset under it.
    stop();
    if (wakeFd_ < 0)
        return false;
    events_ = std::move(events);
    kind_ = kind;
    stop_ = false;
    waitingForSpace_ = false;
    // Seeds the empty moment: left at its initial 0, the first read would be stamped as held since
    // time 0.
    sawEmpty(kv::platform::nowMs());
    fd_ = fd;
    thread_ = std::thread(&LinkReader::run, this, fd, kind, connecting);
    return true;
}

void LinkReader::stop()
{
    if (!thread_.joinable())
        return;
    stop_ = true;
    wake();
    thread_.join();
    // With fd_ at -1, holdsNothing() is true and lookedEmpty() and takeWaiting() do nothing.
    fd_ = -1;
}

void LinkReader::wake()
{
    const std::uint64_t one = 1;
    // Adding to the eventfd counter makes the thread's poll() return.
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void LinkReader::consumed()
{
    // The thread is woken only once half the ring is free, not for every byte, and the exchange
    // sends one wake per wait. For example, with capacity 4096 there is no wake until 2048 bytes
    // are free.
    if (waitingForSpace_.load() && ring_.freeSpace() >= ring_.capacity() / 2 &&
        waitingForSpace_.exchange(false))
        wake();
}

void LinkReader::lookedEmpty()
{
    // Both clocks are read before the check, so the recorded moment is never later than the
    // emptiness it records.
    const std::int64_t ms = kv::platform::nowMs();
    const std::int64_t steady = steadyMs();
    if (fd_.load() < 0 || !holdsNothing())
        return;
    emptyMs_ = ms;
    emptySteadyMs_ = steady;
}

bool LinkReader::takeWaiting()
{
    const int fd = fd_.load();
    // Datagrams are left to the thread, since only readReady() passes them through the datagram
    // event.
    if (fd < 0 || kind_ == Kind::Udp)
        return false;
    // The consumer never waits behind the thread's read; false tells it the thread is moving the
    // bytes.
    const std::unique_lock lock(readLock_, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    // Each moveWaiting() reads at most the ring's free space, so the loop ends on a full ring or a
    // drained buffer.
    while (bytesInSystem(fd) > 0 && ring_.freeSpace() > 0)
        if (moveWaiting(fd) <= 0)
            break;
    if (bytesInSystem(fd) == 0)
        sawEmpty(kv::platform::nowMs());
    return true;
}

ssize_t LinkReader::moveWaiting(int fd)
{
    const ssize_t n = ::read(fd, buffer_.data(), std::min(buffer_.size(), ring_.freeSpace()));
    if (n > 0)
        ring_.push(buffer_.data(), static_cast<std::size_t>(n), arrivalNow());
    return n;
}

bool LinkReader::holdsNothing() const
{
    // The buffer first: bytes a read took from it are flagged before, and
    // in the ring after, that read.
    const int fd = fd_.load();
    return fd < 0 || (bytesInSystem(fd) == 0 && !reading_.load());
}

void LinkReader::sawEmpty(std::int64_t ms)
{
    emptyMs_ = ms;
    emptySteadyMs_ = steadyMs();
}

Arrival LinkReader::arrivalNow() const
{
    const std::int64_t now = kv::platform::nowMs();
    // Example: now is 5000, the port was empty at 4800, and that was 200 steady ms ago. Both gaps
    // exceed kHeldMs, so the bytes are stamped between 4800 and 5000. With only 50 steady ms the
    // read counts as exact at 5000.
    return stampOf(now, emptyMs_, steadyMs() - emptySteadyMs_);
}

bool LinkReader::hasRoom(Kind kind)
{
    // A stream read takes whatever fits, so one free byte is enough.
    const std::size_t needed = kind == Kind::Udp ? kChunk : 1;
    if (ring_.freeSpace() >= needed)
        return true;
    // Announce the wait, then look again: either this thread sees the
    // consumer's progress or the consumer sees the flag and wakes us.
    waitingForSpace_ = true;
    if (ring_.freeSpace() < needed)
        return false;
    waitingForSpace_ = false;
    return true;
}

void LinkReader::run(int fd, Kind kind, bool connecting)
{
    ::pthread_setname_np(::pthread_self(), kThreadName);
    bool watching = true;
    while (!stop_) {
        // poll() ignores an entry whose fd is -1, so without room only the wake descriptor is
        // watched.
        pollfd p[2] = {{wakeFd_, POLLIN, 0}, {-1, 0, 0}};
        if (watching && connecting)
            p[1] = {fd, POLLOUT, 0};
        else if (watching && hasRoom(kind))
            p[1] = {fd, POLLIN, 0};
        // Bytes, a connect, room in the ring or a stop wake the thread.
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Drains the eventfd counter so the next poll() blocks again.
        if (p[0].revents) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
        // The link was watched but not readable when poll() returned, so it was empty at that
        // moment.
        if (p[1].fd >= 0 && p[1].revents == 0 && !connecting)
            sawEmpty(kv::platform::nowMs());
        if (p[1].fd < 0 || p[1].revents == 0)
            continue;
        if (connecting) {
            // SO_ERROR holds the outcome of the non-blocking connect; a nonzero value stops the
            // descriptor from being watched.
            int error = 0;
            socklen_t len = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
            connecting = false;
            watching = error == 0;
            events_.connected(watching);
            continue;
        }
        watching = readReady(fd, kind, p[1].revents);
    }
}

bool LinkReader::readReady(int fd, Kind kind, short revents)
{
    // Keeps the consumer's takeWaiting() from reading the descriptor at the same time.
    const std::lock_guard lock(readLock_);
    reading_ = true;
    // Runs on every return below, after the bytes are in the ring, so reading_ drops only once
    // they can be seen there.
    struct Done {
        LinkReader &r;
        int fd;
        ~Done()
        {
            if (bytesInSystem(fd) == 0)
                r.sawEmpty(kv::platform::nowMs());
            r.reading_ = false;
        }
    } done{*this, fd};
    if (kind == Kind::Udp) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer_.data(), buffer_.size(), 0,
                                     reinterpret_cast<sockaddr *>(&from), &len);
        // A zero-length datagram passes too, and a sender with no reported address gives an empty
        // text.
        if (n >= 0 && !events_.datagram(len ? AddressText(from) : std::string()))
            ring_.push(buffer_.data(), static_cast<std::size_t>(n), arrivalNow());
        return true;
    }
    const ssize_t n = moveWaiting(fd);
    if (n > 0)
        return true;
    // An interrupted read or a wake-up with nothing to read is not an end.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return true;
    // A read of 0 on a stream is the peer's orderly close.
    if (kind == Kind::Tcp) {
        if (events_.ended)
            events_.ended();
        return false;
    }
    // A serial device that hung up or failed: stop watching it; writes
    // will fail and the host's link time-out notices.
    return (revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

} // namespace kv::chart
