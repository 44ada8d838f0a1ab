#include "DocumentMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tagstore {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Blocks below the threshold come from the heap and are reused; the heap is trimmed only
    // beyond the same size, so a store's worth of memory stays at hand.
    constexpr int kKeep = 512 << 20;
    mallopt(M_MMAP_THRESHOLD, kKeep);
    mallopt(M_TRIM_THRESHOLD, kKeep);
#endif
}

} // namespace tagstore
