// How the process's heap treats memory it frees.
#pragma once

namespace kv::platform
{

// Keeps freed memory in the heap for the next allocations of its size:
// a closed test's samples serve the next test opened without new pages.
// Call first thing in main(), before anything allocates much.
void KeepFreedMemory();

// Gives the freed memory the heap keeps back to the system, whole pages
// anywhere in the heap: the next allocations fault in new pages.
void GiveBackFreedMemory();

} // namespace kv::platform
