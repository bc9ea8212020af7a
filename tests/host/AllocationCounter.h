// Counts heap allocations made by the current thread while counting is on.
// Linking tv_alloccount replaces the global operator new of the test program.
//
//   tv::test::AllocationCounter count;   // counting from here
//   engine.Process(512);
//   EXPECT_EQ(count.Allocations(), 0);
#pragma once

#include <cstddef>

namespace tv::test {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t Allocations() const;
};

// While one is alive, allocations on this thread throw std::bad_alloc after
// the given number of successful ones (fault injection).
class FailAllocations {
public:
    explicit FailAllocations(std::size_t after = 0);
    ~FailAllocations();
    FailAllocations(const FailAllocations&) = delete;
    FailAllocations& operator=(const FailAllocations&) = delete;
};

} // namespace tv::test
