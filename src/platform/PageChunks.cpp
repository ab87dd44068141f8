#include "platform/PageChunks.h"

#include <sys/mman.h>

#include <cstdint>

namespace norvalo {

void* MapPageChunk() {
    // Twice the size is mapped so that an aligned chunk lies inside it; the ends around it go back.
    const std::size_t span = 2 * kPageChunkSize;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kPageChunkSize - 1) & ~(std::uintptr_t{kPageChunkSize} - 1);
    if (const std::size_t before = aligned - start) munmap(mapped, before);
    if (const std::size_t after = start + span - (aligned + kPageChunkSize))
        munmap(reinterpret_cast<void*>(aligned + kPageChunkSize), after);
    void* chunk = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only a hint: without large pages the chunk is ordinary memory.
    madvise(chunk, kPageChunkSize, MADV_HUGEPAGE);
#endif
    return chunk;
}

void UnmapPageChunk(void* chunk) {
    if (chunk) munmap(chunk, kPageChunkSize);
}

}  // namespace norvalo
