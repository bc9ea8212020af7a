// Delay buffer: the delay heard by users that read first and by users that
// write first, the whole-size delay of a fresh ring, empty rings, clearing,
// and no allocation outside SetSize.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "dsp/DelayBuffer.h"

// Counts every allocation of this test program.
static std::atomic<long> gAllocations{0};

void* operator new(std::size_t n)
{
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// The value fed at step n: never 0, so a sample of silence is told apart.
double Fed(long n)
{
    return static_cast<double>(n + 1);
}

// Runs steps from..to-1 and returns what was read; readFirst chooses the order.
std::vector<double> Steps(DelayBuffer& b, long from, long to, bool readFirst)
{
    std::vector<double> out;
    for (long n = from; n < to; ++n) {
        if (readFirst) {
            out.push_back(b.Read());
            b.Write(Fed(n));
        } else {
            b.Write(Fed(n));
            out.push_back(b.Read());
        }
        b.Step();
    }
    return out;
}

struct DelayCase {
    int size;
    std::int32_t set;  // argument of SetDelay
    std::int32_t kept; // Delay() after it
    bool readFirst;
    long heard; // delay in steps that the user hears
};

// Delays are set after 0 or 250 steps, the latter so that the read position
// is computed from a write position that has wrapped.
TEST(DelayBuffer, DelayHeardByReadersAndWriters)
{
    const DelayCase cases[] = {
        {100, 1, 1, true, 1},      {100, 37, 37, true, 37},  {100, 99, 99, true, 99}, {100, 100, 99, true, 99},
        {100, 5000, 99, true, 99}, {100, 0, 0, true, 100},   {100, -5, 0, true, 100}, {100, 0, 0, false, 0},
        {100, 1, 1, false, 1},     {100, 99, 99, false, 99}, {100, -1, 0, false, 0},  {1, 7, 0, true, 1},
        {1, 0, 0, false, 0},
    };
    for (long before : {0L, 250L}) {
        for (const DelayCase& c : cases) {
            DelayBuffer b;
            b.SetSize(c.size);
            Steps(b, 0, before, c.readFirst);
            b.SetDelay(c.set);
            EXPECT_EQ(b.Delay(), c.kept) << c.size << " " << c.set;
            // The ring is fed at every step, so from step `heard` on it answers
            // what was fed `heard` steps earlier, whether before or after SetDelay.
            const long settled = std::max(before, c.heard);
            const std::vector<double> out = Steps(b, before, before + 3 * c.size + 10, c.readFirst);
            for (long n = settled; n < before + static_cast<long>(out.size()); ++n)
                ASSERT_EQ(out[static_cast<std::size_t>(n - before)], Fed(n - c.heard))
                    << "size " << c.size << ", delay " << c.set << (c.readFirst ? ", read first" : ", write first")
                    << ", step " << n << " after " << before;
        }
    }
}

// A fresh or resized ring is empty and delays a reader by its whole size
// until the delay is set; the length is truncated toward zero.
TEST(DelayBuffer, FreshRingDelaysByItsWholeSize)
{
    DelayBuffer b;
    b.SetSize(300.9);
    Steps(b, 0, 1000, true);
    for (double length : {300.9, 22050.0}) {
        b.SetSize(length);
        const long size = static_cast<long>(length);
        EXPECT_EQ(b.Size(), size);
        EXPECT_EQ(b.Delay(), size - 1);
        EXPECT_EQ(b.ReadPosition(), 0);
        EXPECT_EQ(b.WritePosition(), 0);
        const std::vector<double> out = Steps(b, 0, size + 5, true);
        for (long n = 0; n < size; ++n)
            ASSERT_EQ(out[static_cast<std::size_t>(n)], 0.0) << length << " at " << n;
        for (long n = size; n < size + 5; ++n)
            EXPECT_EQ(out[static_cast<std::size_t>(n)], Fed(n - size)) << length << " at " << n;
    }
    // A ring made in the memory of one just freed (the large blocks are
    // kept for reuse) starts silent too.
    b.Free();
    DelayBuffer again;
    again.SetSize(22050.0);
    for (double x : Steps(again, 0, 22050, true))
        ASSERT_EQ(x, 0.0);
}

TEST(DelayBuffer, EmptyRingReadsZero)
{
    const double lengths[] = {0.0, 0.7, -3.0, std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::infinity()};
    for (double length : lengths) {
        DelayBuffer b;
        b.SetSize(length);
        b.SetDelay(10);
        EXPECT_EQ(b.Size(), 0);
        EXPECT_EQ(b.Delay(), 0);
        for (double x : Steps(b, 0, 10, false))
            ASSERT_EQ(x, 0.0) << length;
    }
    DelayBuffer freed;
    freed.SetSize(64);
    Steps(freed, 0, 100, true);
    freed.Free();
    freed.SetDelay(3);
    EXPECT_EQ(freed.Size(), 0);
    for (double x : Steps(freed, 0, 10, true))
        ASSERT_EQ(x, 0.0);
}

TEST(DelayBuffer, ClearEmptiesTheRingAndKeepsTheDelay)
{
    DelayBuffer b;
    b.SetSize(50);
    b.SetDelay(20);
    Steps(b, 0, 77, true);
    const std::int32_t read = b.ReadPosition(), write = b.WritePosition();
    b.Clear();
    EXPECT_EQ(b.ReadPosition(), read);
    EXPECT_EQ(b.WritePosition(), write);
    EXPECT_EQ(b.Delay(), 20);
    const std::vector<double> out = Steps(b, 77, 120, true);
    for (long n = 77; n < 120; ++n)
        ASSERT_EQ(out[static_cast<std::size_t>(n - 77)], n < 97 ? 0.0 : Fed(n - 20)) << n;
}

// Only SetSize allocates; the per-sample calls, SetDelay and Clear do not.
TEST(DelayBuffer, NoAllocationOutsideSetSize)
{
    DelayBuffer b;
    b.SetSize(4800);
    const long before = gAllocations.load();
    double sum = 0.0;
    for (int n = 0; n < 20000; ++n) {
        sum += b.Read();
        b.Write(n * 1e-3);
        b.Step();
        if (n % 1000 == 0)
            b.SetDelay(n % 4800);
        if (n % 5000 == 0)
            b.Clear();
    }
    EXPECT_EQ(gAllocations.load(), before);
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
