// A fixed ring of received bytes between one producer (the link's I/O
// thread) and one consumer (the host's thread), each byte with the time it
// arrived. Positions are atomic counters, so neither side ever waits for
// the other.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv::chart
{

// When a byte arrived on the program's clock: at `ms`, as the I/O thread
// took it from the port. Bytes that waited in the system's buffer while the
// I/O thread was held (the whole program stopped, or the ring full) arrived
// somewhere from `earliestMs` to `ms`; for every other byte the two agree.
// Either way the byte came after `seenEmptyMs`, the last moment the port
// was seen empty before it was read: a reader late by less than its held
// threshold stamps exactly a byte that may have waited since then.
struct Arrival {
    std::int64_t ms = 0;
    std::int64_t earliestMs = 0;
    std::int64_t seenEmptyMs = 0;

    constexpr Arrival() = default;
    // A byte whose time is known exactly.
    constexpr Arrival(std::int64_t at) // NOLINT(google-explicit-constructor)
        : ms(at), earliestMs(at), seenEmptyMs(at)
    {
    }
    constexpr Arrival(std::int64_t at, std::int64_t earliest)
        : ms(at), earliestMs(earliest), seenEmptyMs(earliest)
    {
    }
    constexpr Arrival(std::int64_t at, std::int64_t earliest, std::int64_t seenEmpty)
        : ms(at), earliestMs(earliest), seenEmptyMs(seenEmpty)
    {
    }
    bool operator==(const Arrival &) const = default;
};

class ByteRing
{
public:
    // `capacity` is rounded up to a power of two; the ring keeps the time of
    // every byte, had each its own arrival.
    explicit ByteRing(std::size_t capacity);

    std::size_t capacity() const { return mask_ + 1; }
    std::size_t size() const;
    std::size_t freeSpace() const { return capacity() - size(); }
    bool empty() const { return size() == 0; }

    // Producer: appends up to `n` bytes that arrived at `when`, returns how
    // many fitted.
    std::size_t push(const std::uint8_t *bytes, std::size_t n, Arrival when);
    // Consumer: takes the oldest byte and its arrival; false when empty.
    bool pop(std::uint8_t &byte, Arrival &when);
    // Only while no producer runs.
    void clear();

private:
    struct Stamp {
        std::int64_t ms;
        std::uint32_t end;       // the byte position after the arrival's last byte
        std::uint32_t span;      // ms less the earliest moment
        std::uint32_t emptySpan; // ms less the moment the port was seen empty
    };

    std::size_t mask_;
    std::unique_ptr<std::uint8_t[]> data_;
    std::atomic<std::size_t> head_{0}; // bytes ever pushed
    std::atomic<std::size_t> tail_{0}; // bytes ever popped
    std::unique_ptr<Stamp[]> stamps_;
    std::atomic<std::size_t> stampHead_{0}; // arrivals ever pushed
    std::atomic<std::size_t> stampTail_{0}; // arrivals whose bytes were all popped
};

} // namespace kv::chart
