// Counts the heap allocations of a benchmark program: linking
// AllocationCount.cpp replaces the global operator new with a counting one.
#pragma once

namespace kv::bench
{

// Allocations made through operator new since the program started.
long allocationCount();

} // namespace kv::bench
