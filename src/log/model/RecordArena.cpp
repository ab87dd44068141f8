#include "log/model/RecordArena.h"

#include <cstdint>
#include <new>

namespace norvalo {

namespace {
// The block header's room, kept at the strictest ordinary alignment so that the block's free
// space starts aligned.
constexpr std::size_t kHeaderSize = alignof(std::max_align_t);

char* AlignUp(char* at, std::size_t alignment) {
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    return at + ((alignment - address % alignment) % alignment);
}
}  // namespace

CRecordArena::~CRecordArena() {
    while (blocks_) {
        Block* next = blocks_->next;
        ::operator delete(static_cast<void*>(blocks_));
        blocks_ = next;
    }
}

void* CRecordArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (free_) {
        char* at = AlignUp(free_, alignment);
        if (at <= end_ && static_cast<std::size_t>(end_ - at) >= bytes) {
            free_ = at + bytes;
            return at;
        }
    }
    return NewBlock(bytes, alignment);
}

void* CRecordArena::NewBlock(std::size_t bytes, std::size_t alignment) {
    if (alignment > alignof(std::max_align_t)) throw std::bad_alloc();
    // A request larger than a quarter block (a long list) gets a block of its own, so that the
    // current block's free space is not given up for it.
    const bool large = bytes > kBlockSize / 4;
    const std::size_t size = kHeaderSize + (large ? bytes : kBlockSize - kHeaderSize);
    char* memory = static_cast<char*>(::operator new(size));
    blocks_ = ::new (memory) Block{blocks_};
    char* at = memory + kHeaderSize;
    if (!large) {
        free_ = at + bytes;
        end_ = memory + size;
    }
    return at;
}

}  // namespace norvalo
