// The scope in which the heap keeps large blocks: nested, and given back by the last end only.
#include "platform/core/LargeBuffersHeap.h"

#include <gtest/gtest.h>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace kavro;

namespace {

#if defined(__GLIBC__)
// Whether a block of 4 MB is mapped on its own (glibc's mmap threshold below it) or taken from the heap.
bool blocoMapeado()
{
    void* (*volatile reserva)(size_t) = std::malloc;   // not to be folded away
    const size_t antes = mallinfo2().hblks;
    void* bloco = reserva(4 << 20);
    const bool mapeado = mallinfo2().hblks > antes;
    std::free(bloco);
    return mapeado;
}
#endif

} // namespace

TEST(LargeBuffersHeap, TheHeapKeepsLargeBlocksUntilTheLastScopeEnds)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "glibc's heap only";
#else
    {
        const LargeBuffersScope fora;
        EXPECT_FALSE(blocoMapeado());
        {
            const LargeBuffersScope dentro;
            EXPECT_FALSE(blocoMapeado());
        }
        EXPECT_FALSE(blocoMapeado()) << "the inner scope gave the thresholds back too early";
        enterLargeBuffersHeap();
    }
    EXPECT_FALSE(blocoMapeado()) << "an open end keeps the setting";
    leaveLargeBuffersHeap();
    EXPECT_TRUE(blocoMapeado()) << "glibc's initial thresholds are back";
#endif
}
