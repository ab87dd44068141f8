#include "log/model/RecordArena.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/AddressSanitizer.h"
#include "platform/PageChunks.h"

namespace norvalo {

namespace {

// The block header's room, kept at the strictest ordinary alignment so that the block's free
// space starts aligned.
constexpr std::size_t kHeaderSize = alignof(std::max_align_t);

char* AlignUp(char* at, std::size_t alignment) {
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    return at + ((alignment - address % alignment) % alignment);
}

struct FreeBlock {
    FreeBlock* next;
};

// A free block's contents stay unreadable under the address sanitizer, so that a record used after
// its competition is gone is caught as it would be with heap memory. The header that chains free
// blocks stays readable. Other builds do not walk the chain at all.
void MarkFree([[maybe_unused]] FreeBlock* newest, [[maybe_unused]] FreeBlock* oldest) {
#ifdef NORVALO_ADDRESS_SANITIZER
    for (FreeBlock* block = newest;; block = block->next) {
        ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(block) + kHeaderSize, CRecordArena::kBlockSize - kHeaderSize);
        if (block == oldest) break;
    }
#endif
}

void MarkInUse([[maybe_unused]] void* block) {
#ifdef NORVALO_ADDRESS_SANITIZER
    ASAN_UNPOISON_MEMORY_REGION(block, CRecordArena::kBlockSize);
#endif
}

// Records in the pool hold pointers to heap memory (texts): the leak checker searches the pool's
// chunks for them as it does the heap, also when the records are left to the end of the process.
void* Map() {
    void* chunk = MapPageChunk();
#ifdef NORVALO_ADDRESS_SANITIZER
    if (chunk) __lsan_register_root_region(chunk, kPageChunkSize);
#endif
    return chunk;
}

// The marks stay with the addresses, not with the mapping: a chunk leaves clean, so that whatever
// is mapped there next is not taken for freed blocks.
void Unmap(void* chunk) {
#ifdef NORVALO_ADDRESS_SANITIZER
    ASAN_UNPOISON_MEMORY_REGION(chunk, kPageChunkSize);
    __lsan_unregister_root_region(chunk, kPageChunkSize);
#endif
    UnmapPageChunk(chunk);
}

// Blocks of kBlockSize shared by every arena of the process. Arenas live on the parsing thread and
// die wherever their competition does, so the pool takes a lock; it is taken once a block and once
// an arena, which is nothing beside filling the block.
class BlockPool {
public:
    // Never destroyed: competitions may outlive every static object.
    static BlockPool& Instance() {
        static BlockPool* const pool = new BlockPool;
        return *pool;
    }

    void* Take() {
        const std::lock_guard lock(mutex_);
        ++inUse_;
        if (FreeBlock* block = free_) {
            free_ = block->next;
            MarkInUse(block);
            return block;
        }
        if (rest_ == end_) {
            chunks_.reserve(chunks_.size() + 1);
            rest_ = static_cast<char*>(Map());
            if (!rest_) {
                --inUse_;
                throw std::bad_alloc();
            }
            chunks_.push_back(rest_);
            end_ = rest_ + kPageChunkSize;
        }
        void* block = rest_;
        rest_ += CRecordArena::kBlockSize;
        MarkInUse(block);
        return block;
    }

    // Takes back a chain of `count` blocks linked through their first word, `newest` to `oldest`.
    // When no block is in use any more (the records of a parsed log were dropped), the chunks go
    // back to the system: a large log read once does not keep its memory for a small one.
    void GiveBack(void* newest, void* oldest, std::size_t count) {
        MarkFree(static_cast<FreeBlock*>(newest), static_cast<FreeBlock*>(oldest));
        const std::lock_guard lock(mutex_);
        inUse_ -= count;
        if (inUse_ == 0) {
            for (void* chunk : chunks_) Unmap(chunk);
            chunks_.clear();
            free_ = nullptr;
            rest_ = end_ = nullptr;
            return;
        }
        static_cast<FreeBlock*>(oldest)->next = free_;
        free_ = static_cast<FreeBlock*>(newest);
    }

    std::size_t MappedBytes() {
        const std::lock_guard lock(mutex_);
        return chunks_.size() * kPageChunkSize;
    }

private:
    static_assert(kPageChunkSize % CRecordArena::kBlockSize == 0);
    std::mutex mutex_;
    std::vector<void*> chunks_;
    std::size_t inUse_ = 0;
    FreeBlock* free_ = nullptr;
    char* rest_ = nullptr;  // the part of the newest chunk no block has come from yet
    char* end_ = nullptr;
};

}  // namespace

void* TakeRecordBlock() {
    return BlockPool::Instance().Take();
}

void GiveBackRecordBlock(void* block) {
    BlockPool::Instance().GiveBack(block, block, 1);
}

std::size_t RecordPoolBytes() {
    return BlockPool::Instance().MappedBytes();
}

CRecordArena::~CRecordArena() {
    // The blocks this arena holds last go back to the pool together, chained through their headers.
    Block* newest = nullptr;
    Block* oldest = nullptr;
    std::size_t count = 0;
    const auto release = [&](Block* block) {
        if (block->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        block->next = newest;
        newest = block;
        if (!oldest) oldest = block;
        ++count;
    };
    if (borrowed_) release(borrowed_);
    for (Block* block = blocks_; block;) {
        Block* next = block->next;  // read first: once released, the block may be another's
        release(block);
        block = next;
    }
    if (newest) BlockPool::Instance().GiveBack(newest, oldest, count);
    while (largeBlocks_) {
        Block* next = largeBlocks_->next;
        ::operator delete(static_cast<void*>(largeBlocks_));
        largeBlocks_ = next;
    }
}

void CRecordArena::LendRestTo(CRecordArena& next) {
    // A bare header's worth of room is not worth a holder.
    if (!current_ || next.blocks_ || next.borrowed_ || next.free_ || end_ - free_ < static_cast<std::ptrdiff_t>(kHeaderSize))
        return;
    current_->holders.fetch_add(1, std::memory_order_relaxed);
    next.borrowed_ = current_;
    next.current_ = current_;
    next.free_ = free_;
    next.end_ = end_;
    free_ = end_ = nullptr;
    current_ = nullptr;
}

void* CRecordArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    for (;;) {
        if (free_) {
            char* at = AlignUp(free_, alignment);
            if (at <= end_ && static_cast<std::size_t>(end_ - at) >= bytes) {
                free_ = at + bytes;
                return at;
            }
        }
        if (!spareFree_) return NewBlock(bytes, alignment);
        free_ = std::exchange(spareFree_, nullptr);
        end_ = std::exchange(spareEnd_, nullptr);
        current_ = nullptr;
    }
}

void* CRecordArena::NewBlock(std::size_t bytes, std::size_t alignment) {
    if (alignment > alignof(std::max_align_t)) throw std::bad_alloc();
    static_assert(sizeof(Block) <= kHeaderSize);
    // A request larger than a quarter block (a long list) gets a block of its own, so that the
    // current block's free space is not given up for it.
    if (bytes > kBlockSize / 4) {
        char* memory = static_cast<char*>(::operator new(kHeaderSize + bytes));
        largeBlocks_ = ::new (memory) Block{largeBlocks_, {1}};
        return memory + kHeaderSize;
    }
    char* memory = static_cast<char*>(BlockPool::Instance().Take());
    blocks_ = ::new (memory) Block{blocks_, {1}};
    current_ = blocks_;
    free_ = memory + kHeaderSize + bytes;
    end_ = memory + kBlockSize;
    return memory + kHeaderSize;
}

}  // namespace norvalo
