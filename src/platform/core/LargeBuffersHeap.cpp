/*
 * Counts open scopes under a mutex and touches glibc's process-wide thresholds only when the count
 * leaves zero or returns to it, so each enter needs exactly one leave.
 */
#include "platform/core/LargeBuffersHeap.h"

#include <mutex>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kavro {

namespace {

std::mutex& heapMutex()
{
    static std::mutex m;
    return m;
}

int& heapDepth()
{
    static int d = 0;
    return d;
}

} // namespace

void enterLargeBuffersHeap()
{
#if defined(__GLIBC__)
    const std::lock_guard lock(heapMutex());
    if (heapDepth()++ == 0) {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    }
#endif
}

void leaveLargeBuffersHeap()
{
#if defined(__GLIBC__)
    const std::lock_guard lock(heapMutex());
    // With two scopes open the count goes 2, 1, 0, and only the step to 0 acts.
    if (--heapDepth() == 0) {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        malloc_trim(0);
    }
#endif
}

} // namespace kavro
