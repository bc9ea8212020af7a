// Control blocks and steady-state processing of the engine.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "tests/core/EngineFixture.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
// gAllocations counts the allocations made while gCounting is set. Only the test's own thread
// reads it, after counting is switched off, so relaxed ordering is enough.
std::atomic<long> gAllocations{0};
std::atomic<bool> gCounting{false};
} // namespace

namespace {
// Counts a request only while gCounting is set. A zero-byte request asks malloc for 1 byte,
// because malloc(0) may return null, and operator new would then throw bad_alloc for a valid
// request.
void* CountedAlloc(std::size_t n)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
} // namespace

// Replacing the global operator new sends every allocation in the test binary through the counter,
// the engine's included. A null from malloc is turned into bad_alloc, as throwing new requires.
void* operator new(std::size_t n)
{
    if (void* p = CountedAlloc(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    if (void* p = CountedAlloc(n))
        return p;
    throw std::bad_alloc();
}
// The nothrow forms pass a failed allocation on as null instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return CountedAlloc(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return CountedAlloc(n);
}
// Every new form gets its memory from malloc, so each delete form frees with std::free. The sized
// and nothrow overloads ignore their extra argument.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

using tv::test::Engine;

// The control block is the whole number of samples in a millisecond, truncated: 22050 gives 22 and
// 44100.9 gives 44.
TEST(ProcessLoop, BlockLengthFollowsTheSampleRate)
{
    struct Case {
        double rate;
        int length;
    };
    for (Case c : {Case{44100, 44}, Case{48000, 48}, Case{96000, 96}, Case{22050, 22}, Case{44100.9, 44}}) {
        Engine e(c.rate);
        EXPECT_EQ(e->ControlBlockLength(), c.length) << c.rate;
    }
}

// A tick is counted when a control block begins. 512 samples at 44 each make 11 full blocks (484
// samples), and the remaining 28 begin a 12th, leaving 16. The next 512 spend 16 finishing that
// block, then 11 blocks and 12 samples (32 left).
TEST(ProcessLoop, HostBlocksSplitIntoControlBlocks)
{
    Engine e(44100.0);
    const long long start = e->ControlTickCount();
    e.Process(512); // 11 full blocks, then a 12th begun with 28 samples
    EXPECT_EQ(e->ControlTickCount() - start, 12);
    EXPECT_EQ(e->SamplesLeftInBlock(), 16);
    e.Process(512); // 16 samples finish it without a tick, then 11 blocks and 12 samples
    EXPECT_EQ(e->ControlTickCount() - start, 24);
    EXPECT_EQ(e->SamplesLeftInBlock(), 32);
    e.Process(32); // exactly the rest of the block: no tick
    EXPECT_EQ(e->ControlTickCount() - start, 24);
    EXPECT_EQ(e->SamplesLeftInBlock(), 0);
}

// Blocks of 48 samples against calls of 16: the first call begins a block, and each later block
// begins every third call, at calls 1 and 4.
TEST(ProcessLoop, ShortHostBlocksTickEveryThirdCall)
{
    Engine e(48000.0, 16);
    const long long start = e->ControlTickCount();
    std::vector<long long> ticks;
    for (int call = 0; call < 6; ++call) {
        e.Process(16);
        ticks.push_back(e->ControlTickCount() - start);
    }
    EXPECT_EQ(ticks, (std::vector<long long>{1, 1, 1, 2, 2, 2}));
}

// Resetting at the same rate keeps the buffer pointer and the remembered block length.
TEST(ProcessLoop, ResetKeepsBuffersForTheSameRate)
{
    Engine e(44100.0);
    const double* before = e->VoicesSumBuffer(0);
    e.Dispatch(vst::kSetSampleRate, 0, 0, nullptr, 44100.0f);
    EXPECT_EQ(e->VoicesSumBuffer(0), before);
    EXPECT_EQ(e->RememberedBlockLength(), 44);
}

// Counting starts after the warm-up call, so allocations made on first use are not counted. Each
// note-off releases the key struck five calls earlier. Calls alternate 333 and 512 frames so they
// do not line up with the 48-sample control blocks.
TEST(ProcessLoop, EmptyPatchIsSilentAndNeverAllocatesWhileProcessing)
{
    Engine e(48000.0, 512);
    e.Midi(0, 0x90, 60, 100);
    e.Process(512); // warm up
    gAllocations = 0;
    gCounting = true;
    for (int call = 0; call < 200; ++call) {
        if (call % 10 == 0) {
            e.Midi(call % 500, 0x90, 40 + call % 40, 90);
            e.Midi(100, 0xB0, 1, call % 128);
            e.Midi(200, 0xE0, 0, 64 + call % 60);
        }
        if (call % 10 == 5)
            e.Midi(7, 0x80, 40 + (call - 5) % 40, 0);
        e.Process(call % 2 ? 512 : 333);
        for (int ch = 0; ch < 2; ++ch)
            for (double v : e.Out(ch))
                ASSERT_TRUE(std::isfinite(v) && v == 0.0);
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

} // namespace
