#include "dsp/BlockPool.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <sys/mman.h>

#include "dsp/ResidentMemory.h"

namespace {

// Under the address sanitizer every block comes from the heap, so that it
// sees each block's bounds and lifetime.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kPage = 4096;
constexpr std::size_t kSharedMax = BlockPool::kChunkBytes / 2;

// 16 KiB, then a quarter more each, in whole pages, up to half a chunk.
constexpr std::array<std::size_t, BlockPool::kClasses> kClassBytes = [] {
    std::array<std::size_t, BlockPool::kClasses> c{};
    std::size_t b = BlockPool::kMinBytes;
    for (std::size_t& x : c) {
        x = b;
        b = std::min(kSharedMax, (b + b / 4 + kPage - 1) / kPage * kPage);
    }
    return c;
}();
static_assert(kClassBytes[kClassBytes.size() - 1] == kSharedMax && kClassBytes[kClassBytes.size() - 2] < kSharedMax);

std::size_t WholeChunks(std::size_t bytes)
{
    return (bytes + BlockPool::kChunkBytes - 1) / BlockPool::kChunkBytes * BlockPool::kChunkBytes;
}

} // namespace

BlockPool& BlockPool::Shared()
{
    static BlockPool* const pool = new BlockPool;
    return *pool;
}

void* BlockPool::Allocate(std::size_t bytes)
{
    return bytes < kMinBytes || !kPooled ? ::operator new(bytes) : Shared().Take(bytes);
}

void BlockPool::Deallocate(void* block, std::size_t bytes) noexcept
{
    if (bytes < kMinBytes || !kPooled)
        ::operator delete(block);
    else
        Shared().Give(block, bytes);
}

BlockPool::~BlockPool()
{
    for (const auto& [chunk, bytes] : mChunks)
        munmap(chunk, bytes);
    for (FreeBlock* b = mFreeLarge; b;) {
        FreeBlock* next = b->next;
        munmap(b, b->bytes);
        b = next;
    }
}

int BlockPool::ClassOf(std::size_t bytes)
{
    if (bytes > kSharedMax)
        return -1;
    return static_cast<int>(std::lower_bound(kClassBytes.begin(), kClassBytes.end(), bytes) - kClassBytes.begin());
}

std::size_t BlockPool::ClassBytes(std::size_t bytes)
{
    const int c = ClassOf(bytes);
    return c < 0 ? WholeChunks(bytes) : kClassBytes[static_cast<std::size_t>(c)];
}

void* BlockPool::MapChunks(std::size_t bytes)
{
    // Mapped a chunk longer and trimmed to a chunk boundary, where the system
    // can give huge pages.
    const std::size_t span = bytes + kChunkBytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (at + kChunkBytes - 1) & ~(std::uintptr_t{kChunkBytes} - 1);
    if (aligned > at)
        munmap(raw, aligned - at);
    if (at + span > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), at + span - (aligned + bytes));
    return reinterpret_cast<void*>(aligned);
}

void* BlockPool::Take(std::size_t bytes)
{
    const int c = ClassOf(bytes);
    if (c < 0) {
        const std::size_t size = WholeChunks(bytes);
        {
            const std::lock_guard<std::mutex> hold(mMutex);
            for (FreeBlock** at = &mFreeLarge; *at; at = &(*at)->next)
                if ((*at)->bytes == size) {
                    FreeBlock* b = *at;
                    *at = b->next;
                    mKept -= size;
                    return b;
                }
        }
        // Used whole: huge pages where the system gives them, all resident.
        void* block = MapChunks(size);
#ifdef MADV_HUGEPAGE
        madvise(block, size, MADV_HUGEPAGE);
#endif
        resident::MakeResident(block, size);
        const std::lock_guard<std::mutex> hold(mMutex);
        mMapped += size;
        return block;
    }
    const std::size_t size = kClassBytes[static_cast<std::size_t>(c)];
    bool first = false;
    {
        const std::lock_guard<std::mutex> hold(mMutex);
        if (FreeBlock* b = mFree[c]) {
            mFree[c] = b->next;
            mKept -= size;
            return b;
        }
        Carving& carving = mCarving[c];
        if (carving.Room() >= size) {
            char* block = carving.next;
            carving.next += size;
            return block;
        }
        first = !carving.next;
    }
    // The class's first chunk is small: most classes serve a few blocks of
    // the master slots. A class that outgrows it serves the blocks of a
    // slot's voices, so its later chunks are whole, on huge pages.
    const std::size_t chunkBytes = first ? std::max(kFirstChunkBytes, size) : kChunkBytes;
    char* chunk = static_cast<char*>(MapChunks(chunkBytes));
#ifdef MADV_HUGEPAGE
    if (!first)
        madvise(chunk, chunkBytes, MADV_HUGEPAGE);
#endif
    resident::MakeResident(chunk, chunkBytes);
    const std::lock_guard<std::mutex> hold(mMutex);
    try {
        mChunks.emplace_back(chunk, chunkBytes);
    } catch (...) {
        munmap(chunk, chunkBytes);
        throw;
    }
    mMapped += chunkBytes;
    // What another thread left of the chunk before goes to the free list.
    Carving& carving = mCarving[c];
    for (; carving.Room() >= size; carving.next += size) {
        FreeBlock* b = reinterpret_cast<FreeBlock*>(carving.next);
        b->next = mFree[c];
        b->bytes = size;
        mFree[c] = b;
        mKept += size;
    }
    carving = {chunk + size, chunk + chunkBytes};
    return chunk;
}

void BlockPool::Give(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    const int c = ClassOf(bytes);
    const std::size_t size = ClassBytes(bytes);
    FreeBlock* b = static_cast<FreeBlock*>(block);
    std::unique_lock<std::mutex> hold(mMutex);
    if (c < 0) {
        if (mKept + size > mKeptLimit) {
            mMapped -= size;
            hold.unlock();
            munmap(block, size);
            return;
        }
        b->next = mFreeLarge;
        mFreeLarge = b;
    } else {
        b->next = mFree[c];
        mFree[c] = b;
    }
    b->bytes = size;
    mKept += size;
}

std::size_t BlockPool::MappedBytes() const
{
    const std::lock_guard<std::mutex> hold(mMutex);
    return mMapped;
}

std::size_t BlockPool::KeptBytes() const
{
    const std::lock_guard<std::mutex> hold(mMutex);
    return mKept;
}
