#include "DocumentMemory.h"

#include <cstddef>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Blocks below the threshold come from the heap and are reused; the heap is trimmed only
    // beyond the same size, so a store's worth of memory stays at hand.
    constexpr int kKeep = 512 << 20;
    mallopt(M_MMAP_THRESHOLD, kKeep);
    mallopt(M_TRIM_THRESHOLD, kKeep);
#endif
}

namespace {

// Each block starts with a header that tells how it was obtained, since the arena does not always
// free a block with the size it asked for.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t length; // of the whole mapping, header included; 0 for the free store
};

class DocumentBlocks final : public boost::json::memory_resource {
    static constexpr std::size_t kLargePage = std::size_t(2) << 20;

    void *do_allocate(std::size_t bytes, std::size_t align) override {
        if (align > alignof(BlockHeader))
            throw std::bad_alloc(); // the arena never asks for more
        const std::size_t whole = bytes + sizeof(BlockHeader);
        void *p = nullptr;
        std::size_t length = 0;
#if defined(__linux__)
        if (whole >= kLargePage) {
            length = (whole + kLargePage - 1) / kLargePage * kLargePage;
            p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            madvise(p, length, MADV_HUGEPAGE); // a hint: refused, the pages stay small
        }
#endif
        if (!p)
            p = ::operator new(whole);
        auto *header = new (p) BlockHeader{length};
        return header + 1;
    }

    void do_deallocate(void *p, std::size_t, std::size_t) override {
        BlockHeader *header = static_cast<BlockHeader *>(p) - 1;
#if defined(__linux__)
        if (header->length != 0) {
            munmap(header, header->length);
            return;
        }
#endif
        ::operator delete(header);
    }

    bool do_is_equal(const boost::json::memory_resource &other) const noexcept override {
        return this == &other;
    }
};

} // namespace

boost::json::memory_resource *documentBlocks() {
    static DocumentBlocks blocks;
    return &blocks;
}
