// Large blocks (delay lines, the oscilloscope's history, a wave-table
// oscillator's waveforms) for memory made off the audio thread, shared by
// every plug-in object of the process.
//
// A patch build writes megabytes of such blocks. Fresh from the system, each
// page of them costs a fault when first written (tens of microseconds on a
// virtual machine), which made a program's first build in a process several
// times slower than later ones, whose blocks the heap had freed just before.
// The pool takes its memory from the system in 2 MiB chunks, each made
// resident in one call, on huge pages where the system allows. Blocks up to
// 1 MiB, in size classes a quarter apart, are cut in turn from the newest
// chunk; a larger block has a mapping of its own, in whole chunks. A block
// given back is kept for the next block of its class, so a later build finds
// its pages in place, while the free blocks stay within a limit (kKeptBytes
// for the shared pool: every factory program's blocks at one rate); beyond it
// the memory of those given back longest ago goes back to the system.
//
// Take and Give lock a mutex and may map memory: never on the audio thread.
// Blocks come as they were left (fresh ones zero): the user fills them.
#pragma once

#include <cstddef>
#include <limits>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

class BlockPool {
public:
    static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
    // Smaller requests go to the heap (Allocate).
    static constexpr std::size_t kMinBytes = 16384;
    static constexpr std::size_t kKeptBytes = std::size_t{32} << 20;
    // Size classes of the blocks cut from chunks.
    static constexpr int kClasses = 19;

    // The process's pool (never destroyed: blocks may be given back late).
    static BlockPool& Shared();
    // A block of at least `bytes` from the shared pool, or from the heap
    // below kMinBytes; throws std::bad_alloc.
    static void* Allocate(std::size_t bytes);
    // Gives back what Allocate returned for the same `bytes`.
    static void Deallocate(void* block, std::size_t bytes) noexcept;

    // keptBytes: how much memory a pool keeps in free blocks.
    explicit BlockPool(std::size_t keptBytes = kKeptBytes) : mKeptLimit(keptBytes) {}
    ~BlockPool(); // unmaps every chunk: only when no block is out
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // bytes >= kMinBytes.
    void* Take(std::size_t bytes);
    void Give(void* block, std::size_t bytes) noexcept;

    // The bytes a block of `bytes` occupies: its size class.
    static std::size_t ClassBytes(std::size_t bytes);
    // Memory mapped, and kept resident in free blocks.
    std::size_t MappedBytes() const;
    std::size_t KeptBytes() const;

private:
    struct FreeList;
    // A free block's header: its place in its class's list and, while it
    // holds its memory, in the order the free blocks were given back.
    struct FreeBlock {
        FreeList* list;
        FreeBlock* prev;
        FreeBlock* next;
        FreeBlock* newer;
        FreeBlock* older;
        std::size_t bytes;
        bool resident; // false: its pages but the first went back to the system
    };
    struct FreeList {
        FreeBlock* head = nullptr;
    };
    // Where the next block is cut from the newest chunk.
    struct Carving {
        char* next = nullptr;
        char* end = nullptr;
        std::size_t Room() const { return static_cast<std::size_t>(end - next); }
    };
    static int ClassOf(std::size_t bytes);
    static void* MapChunks(std::size_t bytes);
    static void Push(FreeList& list, FreeBlock* b);
    static void Unlink(FreeBlock* b);
    void PushNewest(FreeBlock* b);
    void UnlinkAge(FreeBlock* b);
    // The head of a list that is not empty; unlocks `hold` to make a block
    // resident again.
    void* TakeFrom(FreeList& list, std::unique_lock<std::mutex>& hold);

    mutable std::mutex mMutex;
    FreeList mFree[kClasses]; // blocks cut from chunks, by class
    Carving mCarving;
    FreeList mFreeLarge; // blocks with mappings of their own
    FreeBlock* mNewest = nullptr;
    FreeBlock* mOldest = nullptr;
    const std::size_t mKeptLimit;
    std::size_t mMapped = 0;
    std::size_t mKept = 0;
    std::vector<std::pair<void*, std::size_t>> mChunks; // shared chunks, for the destructor
};

// A standard allocator drawing large blocks from the shared pool.
template <typename T>
struct PooledAllocator {
    using value_type = T;
    PooledAllocator() = default;
    template <typename U>
    PooledAllocator(const PooledAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(BlockPool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { BlockPool::Deallocate(p, n * sizeof(T)); }
    friend bool operator==(const PooledAllocator&, const PooledAllocator&) { return true; }
};

template <typename T>
using PooledVector = std::vector<T, PooledAllocator<T>>;
