// A fixed ring of received bytes between one producer (the link's I/O
// thread) and one consumer (the host's thread). Positions are atomic
// counters, so neither side ever waits for the other.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv::chart
{

class ByteRing
{
public:
    // `capacity` is rounded up to a power of two.
    explicit ByteRing(std::size_t capacity);

    std::size_t capacity() const { return mask_ + 1; }
    std::size_t size() const;
    std::size_t freeSpace() const { return capacity() - size(); }
    bool empty() const { return size() == 0; }

    // Producer: appends up to `n` bytes, returns how many fitted.
    std::size_t push(const std::uint8_t *bytes, std::size_t n);
    // Consumer: takes the oldest byte; false when empty.
    bool pop(std::uint8_t &byte);
    // Only while no producer runs.
    void clear();

private:
    std::size_t mask_;
    std::unique_ptr<std::uint8_t[]> data_;
    std::atomic<std::size_t> head_{0}; // bytes ever pushed
    std::atomic<std::size_t> tail_{0}; // bytes ever popped
};

} // namespace kv::chart
