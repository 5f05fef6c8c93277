#include "ByteRing.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kv::chart
{

ByteRing::ByteRing(std::size_t capacity)
    : mask_(std::bit_ceil(std::max<std::size_t>(capacity, 16)) - 1),
      data_(new std::uint8_t[mask_ + 1]), stampMask_((mask_ + 1) / 8 - 1),
      stamps_(new Stamp[stampMask_ + 1])
{
}

std::size_t ByteRing::size() const
{
    // Sequentially consistent: the producer's look after announcing a wait
    // must see the consumer's latest position.
    return head_.load() - tail_.load();
}

std::size_t ByteRing::freeSpace() const
{
    if (stampHead_.load() - stampTail_.load() > stampMask_)
        return 0;
    return capacity() - size();
}

std::size_t ByteRing::push(const std::uint8_t *bytes, std::size_t n, Arrival when)
{
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    const std::size_t stampHead = stampHead_.load(std::memory_order_relaxed);
    if (stampHead - stampTail_.load(std::memory_order_acquire) > stampMask_)
        return 0;
    n = std::min(n, capacity() - (head - tail));
    if (n == 0)
        return 0;
    const std::size_t at = head & mask_;
    const std::size_t first = std::min(n, capacity() - at);
    std::memcpy(data_.get() + at, bytes, first);
    std::memcpy(data_.get(), bytes + first, n - first);
    stamps_[stampHead & stampMask_] = {head + n, when};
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
    const Stamp &s = stamps_[stamp & stampMask_];
    when = s.when;
    // Its slot is free once its last byte is taken. Sequentially
    // consistent, so a producer waiting for space and this consumer never
    // both miss each other (see LinkReader).
    if (s.end == tail + 1)
        stampTail_.store(stamp + 1, std::memory_order_seq_cst);
    tail_.store(tail + 1, std::memory_order_seq_cst);
    return true;
}

void ByteRing::clear()
{
    tail_.store(head_.load());
    stampTail_.store(stampHead_.load());
}

} // namespace kv::chart
