#include "ByteRing.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kv::chart
{

ByteRing::ByteRing(std::size_t capacity)
    : mask_(std::bit_ceil(std::max<std::size_t>(capacity, 2)) - 1),
      data_(new std::uint8_t[mask_ + 1]), stamps_(new Stamp[mask_ + 1])
{
}

std::size_t ByteRing::size() const
{
    // Sequentially consistent: the producer's look after announcing a wait
    // must see the consumer's latest position.
    return head_.load() - tail_.load();
}

std::size_t ByteRing::push(const std::uint8_t *bytes, std::size_t n, Arrival when)
{
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    n = std::min(n, capacity() - (head - tail));
    if (n == 0)
        return 0;
    const std::size_t at = head & mask_;
    const std::size_t first = std::min(n, capacity() - at);
    std::memcpy(data_.get() + at, bytes, first);
    std::memcpy(data_.get(), bytes + first, n - first);
    // An arrival holds a byte at least, so its slot is free while the bytes' is.
    const std::size_t stampHead = stampHead_.load(std::memory_order_relaxed);
    const auto spanTo = [&](std::int64_t ms) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(when.ms - ms, 0, INT32_MAX));
    };
    stamps_[stampHead & mask_] = {when.ms, static_cast<std::uint32_t>(head + n),
                                  spanTo(when.earliestMs), spanTo(when.seenEmptyMs)};
    stampHead_.store(stampHead + 1, std::memory_order_release);
    head_.store(head + n, std::memory_order_release);
    return n;
}

bool ByteRing::pop(std::uint8_t &byte, Arrival &when)
{
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire))
        return false;
    byte = data_[tail & mask_];
    // Every byte published has its arrival published before it; the
    // oldest arrival kept is the one this byte belongs to.
    const std::size_t stamp = stampTail_.load(std::memory_order_relaxed);
    const Stamp &s = stamps_[stamp & mask_];
    when = {s.ms, s.ms - s.span, s.ms - s.emptySpan};
    if (s.end == static_cast<std::uint32_t>(tail + 1))
        stampTail_.store(stamp + 1, std::memory_order_relaxed);
    // Sequentially consistent, so a producer waiting for space and this
    // consumer never both miss each other (see LinkReader).
    tail_.store(tail + 1, std::memory_order_seq_cst);
    return true;
}

void ByteRing::clear()
{
    tail_.store(head_.load());
    stampTail_.store(stampHead_.load());
}

} // namespace kv::chart
