/*
 * Replaces every global operator new and delete for the test program, so heap use can be counted
 * and made to fail on purpose. Each throwing and nothrow form goes through Allocate or
 * AllocateAligned, and each delete form calls free. The state lives in thread_local variables, so
 * counting and failing only affect the thread that set them up. AllocationCounter and
 * FailAllocations only switch that state on and off for as long as they are alive.
 */
#include "tests/host/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int gCounting = 0;
thread_local std::size_t gCount = 0;
thread_local bool gFailing = false;
thread_local std::size_t gFailAfter = 0;

// A call is counted before the failure check, so an allocation that is made to fail still adds to
// the count.
void* Allocate(std::size_t size)
{
    if (gCounting > 0)
        ++gCount;
    if (gFailing) {
        // When gFailAfter reaches zero it stays there, so every later allocation on this thread
        // throws until the FailAllocations is destroyed.
        if (gFailAfter == 0)
            throw std::bad_alloc();
        --gFailAfter;
    }
    // A request for zero bytes allocates one byte, so new(0) still returns a distinct pointer that
    // is not null.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align)
{
    if (gCounting > 0)
        ++gCount;
    if (gFailing) {
        if (gFailAfter == 0)
            throw std::bad_alloc();
        --gFailAfter;
    }
    const std::size_t a = static_cast<std::size_t>(align);
    // The size is rounded up to a whole number of alignments, because aligned_alloc needs that.
    // For example, 10 bytes at alignment 64 become 64.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align)
{
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    return AllocateAligned(size, align);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn both injected failures and real ones into nullptr.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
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
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace tv::test {

AllocationCounter::AllocationCounter()
{
    // Counters can nest. Only the outermost one resets the count, and inner ones read the same
    // running total.
    if (gCounting++ == 0)
        gCount = 0;
}

AllocationCounter::~AllocationCounter()
{
    --gCounting;
}

std::size_t AllocationCounter::Allocations() const
{
    return gCount;
}

FailAllocations::FailAllocations(std::size_t after)
{
    gFailing = true;
    gFailAfter = after;
}

FailAllocations::~FailAllocations()
{
    gFailing = false;
}

} // namespace tv::test
