/*
 * Implements the shared large-block pool. Allocate and Deallocate route each request by size to
 * the heap or to Take and Give, which keep intrusive free lists inside the freed blocks. A free
 * block's header links it into its class's list and into an age list from newest to oldest, and
 * mKept counts the bytes on that age list. Take reuses a listed block, cuts one from the current
 * chunk or maps a new chunk; Give lists the block, then trims the oldest while mKept exceeds
 * mKeptLimit. List and counter changes happen under mMutex, mapping and making memory resident
 * outside it.
 */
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
    // Classes rise 16384, 20480, 28672, 36864 and so on, a quarter up each, rounded to whole
    // pages; the static_assert checks that only the last class reaches half a chunk.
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
    // Allocated and never deleted, so blocks given back during static destruction still find the
    // pool.
    static BlockPool* const pool = new BlockPool;
    return *pool;
}

void* BlockPool::Allocate(std::size_t bytes)
{
    return bytes < kMinBytes || !kPooled ? ::operator new(bytes) : Shared().Take(bytes);
}

void BlockPool::Deallocate(void* block, std::size_t bytes) noexcept
{
    // The same size test as Allocate, so a block returns to its source only when bytes matches the
    // request.
    if (bytes < kMinBytes || !kPooled)
        ::operator delete(block);
    else
        Shared().Give(block, bytes);
}

BlockPool::~BlockPool()
{
    for (const auto& [chunk, bytes] : mChunks)
        munmap(chunk, bytes);
    while (FreeBlock* b = mFreeLarge.head) {
        Unlink(b);
        munmap(b, b->bytes);
    }
}

int BlockPool::ClassOf(std::size_t bytes)
{
    if (bytes > kSharedMax)
        return -1;
    // The smallest class not below bytes: 20000 bytes maps to class 1, 20480 bytes.
    return static_cast<int>(std::lower_bound(kClassBytes.begin(), kClassBytes.end(), bytes) - kClassBytes.begin());
}

std::size_t BlockPool::ClassBytes(std::size_t bytes)
{
    const int c = ClassOf(bytes);
    // Beyond half a chunk a block uses whole chunks: 3 MiB becomes 4 MiB.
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
    // Rounds up to the next 2 MiB boundary; mapping one chunk extra ensures bytes still fit after
    // it, and the unused head and tail are unmapped.
    const std::uintptr_t aligned = (at + kChunkBytes - 1) & ~(std::uintptr_t{kChunkBytes} - 1);
    if (aligned > at)
        munmap(raw, aligned - at);
    if (at + span > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), at + span - (aligned + bytes));
    return reinterpret_cast<void*>(aligned);
}

void BlockPool::Push(FreeList& list, FreeBlock* b)
{
    b->list = &list;
    b->prev = nullptr;
    b->next = list.head;
    if (list.head)
        list.head->prev = b;
    list.head = b;
}

void BlockPool::Unlink(FreeBlock* b)
{
    (b->prev ? b->prev->next : b->list->head) = b->next;
    if (b->next)
        b->next->prev = b->prev;
}

void BlockPool::PushNewest(FreeBlock* b)
{
    b->older = mNewest;
    b->newer = nullptr;
    (mNewest ? mNewest->newer : mOldest) = b;
    mNewest = b;
    mKept += b->bytes;
}

void BlockPool::UnlinkAge(FreeBlock* b)
{
    (b->newer ? b->newer->older : mNewest) = b->older;
    (b->older ? b->older->newer : mOldest) = b->newer;
    mKept -= b->bytes;
}

void* BlockPool::TakeFrom(FreeList& list, std::unique_lock<std::mutex>& hold)
{
    FreeBlock* b = list.head;
    Unlink(b);
    // A resident block is still on the age list; a trimmed one already left it in Give, and its
    // pages after the header are made resident again without the lock.
    if (b->resident) {
        UnlinkAge(b);
        return b;
    }
    hold.unlock();
    resident::MakeResident(reinterpret_cast<char*>(b) + kPage, b->bytes - kPage);
    return b;
}

void* BlockPool::Take(std::size_t bytes)
{
    const int c = ClassOf(bytes);
    if (c < 0) {
        const std::size_t size = WholeChunks(bytes);
        {
            const std::lock_guard<std::mutex> hold(mMutex);
            // Only an exact size match is reused; large free blocks stay resident because Give
            // unmaps them instead of trimming them.
            for (FreeBlock* b = mFreeLarge.head; b; b = b->next)
                if (b->bytes == size) {
                    Unlink(b);
                    UnlinkAge(b);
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
    FreeList& list = mFree[c];
    {
        std::unique_lock<std::mutex> hold(mMutex);
        if (list.head)
            return TakeFrom(list, hold);
        if (mCarving.Room() >= size) {
            char* block = mCarving.next;
            mCarving.next += size;
            return block;
        }
    }
    // A new chunk (mapped and made resident outside the lock); what is left
    // of the one before becomes free blocks of the classes it holds.
    char* chunk = static_cast<char*>(MapChunks(kChunkBytes));
#ifdef MADV_HUGEPAGE
    madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
#endif
    resident::MakeResident(chunk, kChunkBytes);
    const std::lock_guard<std::mutex> hold(mMutex);
    try {
        mChunks.emplace_back(chunk, kChunkBytes);
    } catch (...) {
        munmap(chunk, kChunkBytes);
        throw;
    }
    mMapped += kChunkBytes;
    // The old chunk's remainder is cut greedily into the largest class that fits; a tail below
    // kMinBytes stays unused. Example: 40000 bytes left give one 36864-byte block and 3136 unused.
    while (mCarving.Room() >= kMinBytes) {
        const auto fits = std::upper_bound(kClassBytes.begin(), kClassBytes.end(), mCarving.Room()) - 1;
        FreeBlock* b = reinterpret_cast<FreeBlock*>(mCarving.next);
        b->bytes = *fits;
        b->resident = true;
        Push(mFree[fits - kClassBytes.begin()], b);
        PushNewest(b);
        mCarving.next += *fits;
    }
    // The new chunk's first block is the one returned, and carving resumes after it.
    mCarving = {chunk + size, chunk + kChunkBytes};
    return chunk;
}

void BlockPool::Give(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    const int c = ClassOf(bytes);
    FreeBlock* b = static_cast<FreeBlock*>(block);
    // The header is written into the block itself, its size rounded up to the class or to whole
    // chunks, so later reuse and trimming know its extent.
    b->bytes = ClassBytes(bytes);
    b->resident = true;
    const std::lock_guard<std::mutex> hold(mMutex);
    Push(c < 0 ? mFreeLarge : mFree[c], b);
    PushNewest(b);
    // Beyond the limit the oldest free blocks' memory goes back to the
    // system: a large block's mapping; a shared chunk's block but for its
    // first page, which keeps it listed (it is made resident when taken).
    while (mKept > mKeptLimit) {
        FreeBlock* old = mOldest;
        UnlinkAge(old);
        if (old->list == &mFreeLarge) {
            Unlink(old);
            mMapped -= old->bytes;
            munmap(old, old->bytes);
        } else {
            old->resident = false;
            madvise(reinterpret_cast<char*>(old) + kPage, old->bytes - kPage, MADV_DONTNEED);
        }
    }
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
