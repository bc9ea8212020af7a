// The pool of large blocks: blocks out at the same time never overlap (one
// thread or several), a block given back is the next of its class, the size
// classes and the kept limit, fresh chunks resident before their first write,
// and the allocator's split between the heap and the shared pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "dsp/BlockPool.h"

namespace {

struct Out {
    void* block;
    std::size_t bytes;
    std::uint8_t mark;
};

// Fills every byte of each block with its mark, then checks them all: a
// block that overlaps another loses bytes to it.
void ExpectApart(const std::vector<Out>& out)
{
    for (const Out& o : out)
        std::memset(o.block, o.mark, o.bytes);
    for (const Out& o : out) {
        const auto* p = static_cast<const std::uint8_t*>(o.block);
        ASSERT_TRUE(std::all_of(p, p + o.bytes, [&](std::uint8_t b) { return b == o.mark; }))
            << o.bytes << " bytes marked " << int{o.mark};
    }
}

TEST(BlockPool, BlocksOutTogetherNeverOverlap)
{
    BlockPool pool;
    // Sizes across the classes, at and between their bounds, and mappings of
    // their own; several of each, more than one chunk holds.
    const std::size_t sizes[] = {BlockPool::kMinBytes,       20000,   49656,   65536,  200000,
                                 BlockPool::kChunkBytes / 2, 1048577, 3000000, 6144000};
    std::vector<Out> out;
    std::uint8_t mark = 1;
    for (int round = 0; round < 3; ++round)
        for (std::size_t bytes : sizes) {
            out.push_back({pool.Take(bytes), bytes, mark++});
            EXPECT_GE(BlockPool::ClassBytes(bytes), bytes);
        }
    ExpectApart(out);
    for (const Out& o : out)
        pool.Give(o.block, o.bytes);
}

TEST(BlockPool, AGivenBlockIsTheNextOfItsClass)
{
    BlockPool pool;
    for (std::size_t bytes : {std::size_t{49656}, std::size_t{3072000}}) {
        void* first = pool.Take(bytes);
        const std::size_t mapped = pool.MappedBytes();
        pool.Give(first, bytes);
        EXPECT_GE(pool.KeptBytes(), BlockPool::ClassBytes(bytes));
        // Any size of the same class takes it back, and nothing new is mapped.
        const std::size_t sameClass = BlockPool::ClassBytes(bytes) - 8;
        EXPECT_EQ(pool.Take(sameClass), first) << bytes;
        EXPECT_EQ(pool.MappedBytes(), mapped) << bytes;
        pool.Give(first, sameClass);
    }
}

TEST(BlockPool, SizeClasses)
{
    EXPECT_EQ(BlockPool::ClassBytes(1), BlockPool::kMinBytes);
    EXPECT_EQ(BlockPool::ClassBytes(BlockPool::kMinBytes), BlockPool::kMinBytes);
    EXPECT_EQ(BlockPool::ClassBytes(BlockPool::kMinBytes + 1), 20480u);
    EXPECT_EQ(BlockPool::ClassBytes(BlockPool::kChunkBytes / 2), BlockPool::kChunkBytes / 2);
    EXPECT_EQ(BlockPool::ClassBytes(BlockPool::kChunkBytes / 2 + 1), BlockPool::kChunkBytes);
    EXPECT_EQ(BlockPool::ClassBytes(5 * BlockPool::kChunkBytes + 1), 6 * BlockPool::kChunkBytes);
    // Every class is whole pages, a quarter or less above the one below.
    std::size_t below = BlockPool::ClassBytes(BlockPool::kMinBytes);
    for (std::size_t bytes = BlockPool::kMinBytes + 1; bytes <= BlockPool::kChunkBytes / 2; bytes += 4096) {
        const std::size_t c = BlockPool::ClassBytes(bytes);
        EXPECT_EQ(c % 4096, 0u);
        if (c != below) {
            EXPECT_LE(c, below + below / 4 + 4096) << bytes;
            below = c;
        }
    }
}

// Beyond the kept limit, memory given back returns to the system: a large
// block's mapping, a shared chunk's block but for its first page (it stays
// listed and is made resident again when taken).
TEST(BlockPool, KeepsFreeBlocksUpToTheLimit)
{
    const std::size_t large = 3 * BlockPool::kChunkBytes / 2; // two chunks
    BlockPool pool(5 * BlockPool::kChunkBytes);
    std::vector<void*> out;
    for (int i = 0; i < 4; ++i)
        out.push_back(pool.Take(large));
    EXPECT_EQ(pool.MappedBytes(), 8 * BlockPool::kChunkBytes);
    for (void* b : out)
        pool.Give(b, large);
    EXPECT_EQ(pool.KeptBytes(), 4 * BlockPool::kChunkBytes);
    EXPECT_EQ(pool.MappedBytes(), pool.KeptBytes());
    // The kept ones come back before anything is mapped.
    for (int i = 0; i < 2; ++i)
        out[static_cast<std::size_t>(i)] = pool.Take(large);
    EXPECT_EQ(pool.MappedBytes(), 4 * BlockPool::kChunkBytes);
    EXPECT_EQ(pool.KeptBytes(), 0u);
    for (int i = 0; i < 2; ++i)
        pool.Give(out[static_cast<std::size_t>(i)], large);

    // Blocks of 600000 bytes (their class 606208) given back to a pool that
    // keeps 4 MiB: the oldest beyond it released, yet all taken again.
    const std::size_t small = 600000;
    BlockPool limited(4 << 20);
    std::vector<Out> blocks;
    for (int i = 0; i < 10; ++i)
        blocks.push_back({limited.Take(small), small, static_cast<std::uint8_t>(i + 1)});
    for (const Out& o : blocks)
        limited.Give(o.block, o.bytes);
    EXPECT_LE(limited.KeptBytes(), std::size_t{4} << 20);
    EXPECT_GE(limited.KeptBytes(), (std::size_t{4} << 20) - BlockPool::ClassBytes(small));
    const std::size_t mapped = limited.MappedBytes();
    std::vector<void*> before;
    for (const Out& o : blocks)
        before.push_back(o.block);
    for (Out& o : blocks)
        o.block = limited.Take(small);
    EXPECT_EQ(limited.MappedBytes(), mapped) << "every block taken again, none mapped anew";
    std::vector<void*> after;
    for (const Out& o : blocks)
        after.push_back(o.block);
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
    ExpectApart(blocks);
    for (const Out& o : blocks)
        limited.Give(o.block, o.bytes);
}

TEST(BlockPool, ThreadsTakingAndGivingGetBlocksApart)
{
    BlockPool pool;
    constexpr int kThreads = 4;
    std::vector<std::vector<Out>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&pool, &kept, t] {
            for (int i = 0; i < 200; ++i) {
                const std::size_t bytes = 16384 + static_cast<std::size_t>((i * 7919 + t * 104729) % 200000);
                void* b = pool.Take(bytes);
                std::memset(b, t + 1, bytes);
                if (i % 3 == 0)
                    kept[static_cast<std::size_t>(t)].push_back({b, bytes, static_cast<std::uint8_t>(t + 1)});
                else
                    pool.Give(b, bytes);
            }
        });
    for (std::thread& th : threads)
        th.join();
    std::vector<Out> all;
    for (auto& k : kept)
        all.insert(all.end(), k.begin(), k.end());
    for (Out& o : all)
        o.mark = static_cast<std::uint8_t>(&o - all.data() + 1);
    ExpectApart(all);
    for (const Out& o : all)
        pool.Give(o.block, o.bytes);
}

// A fresh chunk is resident before anything writes it, so the build that
// takes it, not the audio thread, pays for its pages.
TEST(BlockPool, FreshChunksAreResident)
{
    const long page = sysconf(_SC_PAGESIZE);
    BlockPool pool;
    for (std::size_t bytes : {std::size_t{49656}, std::size_t{3072000}}) {
        void* b = pool.Take(bytes);
        const std::size_t pages = (bytes + static_cast<std::size_t>(page) - 1) / static_cast<std::size_t>(page);
        std::vector<unsigned char> in(pages);
        ASSERT_EQ(mincore(b, pages * static_cast<std::size_t>(page), in.data()), 0);
        EXPECT_EQ(std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; }),
                  static_cast<long>(pages))
            << bytes;
        pool.Give(b, bytes);
    }
}

// Small requests stay on the heap; the rest come from the shared pool (but
// under the address sanitizer, which checks the heap's blocks).
TEST(BlockPool, AllocatorSplitsByTheLeastPooledSize)
{
    const std::size_t mapped = BlockPool::Shared().MappedBytes();
    {
        PooledVector<double> small(BlockPool::kMinBytes / sizeof(double) - 1, 1.0);
        EXPECT_EQ(BlockPool::Shared().MappedBytes(), mapped);
    }
    PooledVector<double> large(1 << 20, 2.0);
    PooledVector<double> copy = large;
    EXPECT_EQ(copy[12345], 2.0);
#ifdef __SANITIZE_ADDRESS__
    EXPECT_EQ(BlockPool::Shared().MappedBytes(), mapped);
#else
    EXPECT_GT(BlockPool::Shared().MappedBytes(), mapped);
#endif
}

} // namespace
