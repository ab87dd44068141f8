#pragma once
// The memory of one competition's records: blocks of a fixed size, handed out front to back and
// freed all at once with the arena.
//
// std::pmr::monotonic_buffer_resource grows its blocks by half each time, which suits one large
// group of objects; a competition's records are small groups of 1 to 4 KB whose size is unknown
// up front, and with growing blocks a third of the memory stayed unused at the end of the last
// block. Fixed blocks leave half a block at most.
//
// The blocks of every arena come from one pool of large-page chunks and go back to it with their
// arena: parsing a large log fills a few hundred thousand blocks, and taking each from the heap
// cost a page fault for every eight of them. Requests larger than a quarter block are the only
// ones taken from the heap.
#include <cstddef>
#include <memory_resource>

namespace norvalo {

class CRecordArena final : public std::pmr::memory_resource {
public:
    static constexpr std::size_t kBlockSize = 512;

    CRecordArena() = default;
    // Starts with the room [free, end), which the arena does not own: what is made there must be
    // gone before that memory is.
    CRecordArena(char* free, char* end) : free_(free), end_(end) {}
    CRecordArena(const CRecordArena&) = delete;
    CRecordArena& operator=(const CRecordArena&) = delete;
    ~CRecordArena() override;

private:
    struct Block {
        Block* next;
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    // Memory goes back with the whole arena.
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    // Starts a block with room for `bytes` at `alignment`, made current unless it is a large one.
    void* NewBlock(std::size_t bytes, std::size_t alignment);

    Block* blocks_ = nullptr;       // from the pool, newest first
    Block* oldestBlock_ = nullptr;  // the end of that chain
    std::size_t blockCount_ = 0;    // in that chain
    Block* largeBlocks_ = nullptr;  // from the heap
    char* free_ = nullptr;
    char* end_ = nullptr;
};

// A single block of the arenas' pool, for an object made as often as an arena and no larger than
// a block (a competition), freed with GiveBackRecordBlock.
void* TakeRecordBlock();
void GiveBackRecordBlock(void* block);

// The memory the pool holds from the system, for figures and tests.
std::size_t RecordPoolBytes();

}  // namespace norvalo
