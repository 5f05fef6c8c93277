#include "HeapPolicy.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kv::platform
{

void KeepFreedMemory()
{
#ifdef __GLIBC__
    // glibc maps large blocks on their own and unmaps them on free, and gives
    // back the heap's top beyond 128 KiB: a closed long test's samples would
    // leave the process and each reopening fault them all in again. Blocks up
    // to 32 MiB (the largest threshold glibc takes) come from the heap, and up
    // to 256 MiB of freed heap stays for the next test.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

void GiveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace kv::platform
