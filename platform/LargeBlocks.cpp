/*
 * Asks Linux to put huge pages behind the whole 2 MB spans inside a block.
 */
#include "platform/LargeBlocks.h"

#include <cstdint>

#if defined(__linux__)
 #include <sys/mman.h>
#endif

void adviseLargeBlock (void* data, size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t hugePage = 2u << 20;
    // Start rounds up and end rounds down: a block from 3 MB to 9 MB gives 4 MB to 8 MB.
    const auto start = (reinterpret_cast<uintptr_t> (data) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<uintptr_t> (data) + bytes) & ~(hugePage - 1);
    if (data != nullptr && bytes >= largeBlockBytes && end > start)
        madvise (reinterpret_cast<void*> (start), end - start, MADV_HUGEPAGE);
#else
    (void) data;
    (void) bytes;
#endif
}
