#pragma once
// Memory in chunks of two megabytes, aligned to their size and backed by the processor's large
// pages where the system gives them. Filling many small blocks costs a page fault for every four
// kilobytes of ordinary memory; a chunk of large pages costs one.
#include <cstddef>

namespace norvalo {

inline constexpr std::size_t kPageChunkSize = std::size_t{2} << 20;

// A chunk of kPageChunkSize bytes, or nullptr when the system has no memory to map.
void* MapPageChunk();

// Gives back a chunk from MapPageChunk.
void UnmapPageChunk(void* chunk);

}  // namespace norvalo
