// Counts the futex system calls of a piece of work: how a thread waits for
// another (a contended lock, a condition, a semaphore) or wakes one. The work
// runs on a thread of its own, whose every futex call is trapped (seccomp),
// counted and then made as asked, so the work behaves as without the count.
//
//   const std::size_t calls = tv::test::CountFutexCalls([&] { engine.Process(256); });
//   EXPECT_EQ(calls, 0u);
//
// x86-64 only; elsewhere (or where the kernel refuses the filter) it returns
// kFutexCountUnavailable.
#pragma once

#include <cstddef>
#include <functional>

namespace tv::test {

inline constexpr std::size_t kFutexCountUnavailable = static_cast<std::size_t>(-1);

std::size_t CountFutexCalls(const std::function<void()>& work);

} // namespace tv::test
