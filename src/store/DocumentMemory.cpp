#include "store/DocumentMemory.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(QUORVEL_JEMALLOC)
#include <jemalloc/jemalloc.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace tagstore {

namespace {

#if !defined(QUORVEL_JEMALLOC) && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
// Grows the heap by about `bytes` at once and asks the system to back that part with large pages,
// then frees it again for the allocations to come, which keep it (see the trim threshold). A store
// of 100 000 files touches some 100 MB of fresh memory while it is read, and on virtual machines
// each first touch of a 4 KiB page costs microseconds; a large page is one fault for 2 MB.
void prepareLargePages(std::size_t bytes) {
    constexpr std::size_t kPiece = 128 << 20; // below the mmap threshold: from the heap itself
    const std::size_t page = 2 << 20;
    std::vector<void *> pieces;
    for (std::size_t reserved = 0; reserved < bytes; reserved += kPiece) {
        void *piece = std::malloc(kPiece);
        if (!piece)
            break;
        pieces.push_back(piece);
        const auto begin = (reinterpret_cast<std::uintptr_t>(piece) + page - 1) & ~(page - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(piece) + kPiece) & ~(page - 1);
        if (end > begin)
            madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        std::free(*it);
}
#endif

} // namespace

void keepFreedMemoryForReuse(const QStringList &dataFiles) {
#if defined(QUORVEL_JEMALLOC)
    Q_UNUSED(dataFiles); // set up before main, by the executable's malloc_conf
#elif defined(__GLIBC__)
    // What reading the stores takes at most, with room for the toolkit: the text of each and its
    // parsed document, about three times its size together.
    std::size_t expected = 64 << 20;
    for (const QString &file : dataFiles)
        expected += 3 * std::size_t(std::max<qint64>(0, QFileInfo(file).size()));
    // Blocks below the threshold come from the heap and are reused; the heap is trimmed only
    // beyond the same size, so a store's worth of memory stays at hand.
    constexpr std::size_t kKeep = 512 << 20;
    mallopt(M_MMAP_THRESHOLD, int(kKeep));
    // Start-up parses on threads of their own; with one heap for all, what they build lies in the
    // memory prepared here, and what a window frees serves the next parse.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TRIM_THRESHOLD, int(std::min<std::size_t>(kKeep + expected, 1u << 30)));
#if defined(MADV_HUGEPAGE)
    prepareLargePages(expected);
#endif
#else
    Q_UNUSED(dataFiles);
#endif
}

void giveBackFreedMemory() {
#if defined(QUORVEL_JEMALLOC)
    mallctl("arena." QT_STRINGIFY(MALLCTL_ARENAS_ALL) ".purge", nullptr, nullptr, nullptr, 0);
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace tagstore
