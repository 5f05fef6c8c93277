/*
 * Counts heap allocations by replacing the global operator new, which adds one to a relaxed atomic
 * counter that allocationCount reads. The replaced deletes free with std::free to match the malloc
 * in new.
 */
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> g_allocations{0};
} // namespace

long kv::bench::allocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A request of size 0 asks malloc for 1 byte, so a usable non-null pointer comes back.
    if (void *p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
