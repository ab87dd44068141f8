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
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory_resource>

namespace norvalo {

class CRecordArena final : public std::pmr::memory_resource {
public:
    static constexpr std::size_t kBlockSize = 512;

    CRecordArena() = default;
    // Starts with the room [free, end), which the arena does not own: what is made there must be
    // gone before that memory is.
    CRecordArena(char* free, char* end) : spareFree_(free), spareEnd_(end) {}
    CRecordArena(const CRecordArena&) = delete;
    CRecordArena& operator=(const CRecordArena&) = delete;
    ~CRecordArena() override;

    // Hands the room left in this arena's current block to `next`, an arena that has made nothing
    // yet and uses that room first. Competitions are made one after another, and without this
    // every one of them would leave half a block unused. The block goes back to the pool when
    // both arenas are gone; this arena takes a new block if it needs more room.
    void LendRestTo(CRecordArena& next);

private:
    // A pool block is held by the arena that took it and by every arena it was lent to.
    struct Block {
        Block* next;  // the taker's chain
        std::atomic<std::uint32_t> holders;
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    // Memory goes back with the whole arena.
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    // Starts a block with room for `bytes` at `alignment`, made current unless it is a large one.
    void* NewBlock(std::size_t bytes, std::size_t alignment);

    Block* blocks_ = nullptr;       // taken from the pool, newest first
    Block* borrowed_ = nullptr;     // lent by another arena
    Block* largeBlocks_ = nullptr;  // from the heap
    // The room records are made in, and the pool block it lies in (none: room given at construction).
    char* free_ = nullptr;
    char* end_ = nullptr;
    Block* current_ = nullptr;
    // Room given at construction, used once the current room is spent.
    char* spareFree_ = nullptr;
    char* spareEnd_ = nullptr;
};

// A single block of the arenas' pool, for an object made as often as an arena and no larger than
// a block (a competition), freed with GiveBackRecordBlock.
void* TakeRecordBlock();
void GiveBackRecordBlock(void* block);

// The memory the pool holds from the system, for figures and tests.
std::size_t RecordPoolBytes();

}  // namespace norvalo
