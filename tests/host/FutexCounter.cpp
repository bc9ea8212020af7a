/*
 * Counts the futex system calls a piece of work makes on x86-64 Linux by running it on a thread of
 * its own under a seccomp filter that traps every futex call not made from one fixed instruction
 * address. The SIGSYS handler adds to a shared atomic counter while the trapping thread has
 * counting switched on. It then makes the same call again through the assembly gate, which the
 * filter lets through, and stores the result in RAX so the interrupted code resumes as if its call
 * had gone straight through. CountFutexCalls installs the handler before the filter goes on and
 * puts the previous one back after the worker has finished; on other targets it only returns
 * kFutexCountUnavailable.
 */
#include "tests/host/FutexCounter.h"

#include <atomic>
#include <thread>

#if defined(__x86_64__) && defined(__linux__)
#include <csignal>
#include <cstddef>
#include <cstdint>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>

// The one place whose futex calls the filter lets through: the signal handler
// makes the trapped call again from here (a copy of the C library's syscall()).
extern "C" long tv_futex_gate(long nr, long a0, long a1, long a2, long a3, long a4, long a5);
extern "C" char tv_futex_gate_return[];
// The gate moves the C arguments into the kernel's order: the call number into RAX, the fourth
// argument into R10 rather than RCX, and the seventh argument, passed on the stack above the
// return address, into R9.
asm(".text\n"
    ".globl tv_futex_gate\n"
    ".type tv_futex_gate, @function\n"
    "tv_futex_gate:\n"
    "    movq %rdi, %rax\n"
    "    movq %rsi, %rdi\n"
    "    movq %rdx, %rsi\n"
    "    movq %rcx, %rdx\n"
    "    movq %r8, %r10\n"
    "    movq %r9, %r8\n"
    "    movq 8(%rsp), %r9\n"
    "    syscall\n"
    ".globl tv_futex_gate_return\n"
    "tv_futex_gate_return:\n"
    "    ret\n"
    ".size tv_futex_gate, . - tv_futex_gate\n");

namespace {

std::atomic<std::size_t> gCalls{0};
// Per thread: threads that the work starts inherit the filter and are still trapped and made
// again, but they begin with false, so only the worker thread's own calls are counted.
thread_local bool gCounting = false;

void OnTrappedCall(int, siginfo_t* info, void* context)
{
    if (gCounting)
        gCalls.fetch_add(1, std::memory_order_relaxed);
    greg_t* r = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    r[REG_RAX] = tv_futex_gate(info->si_syscall, r[REG_RDI], r[REG_RSI], r[REG_RDX], r[REG_R10], r[REG_R8], r[REG_R9]);
}

// Traps the futex calls of the calling thread (and of threads it starts
// later) but those made at the gate.
bool TrapFutexCalls()
{
    const auto gate = reinterpret_cast<std::uintptr_t>(tv_futex_gate_return);
    const auto low = static_cast<std::uint32_t>(gate);
    const auto high = static_cast<std::uint32_t>(gate >> 32);
    // Calls from another ABI and calls other than futex are allowed. For futex, the reported
    // instruction pointer is compared in two 32-bit halves with the address just after the gate's
    // syscall: a mismatch in the low half jumps two ahead to the trap, and a match in both halves
    // skips to the allow.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_futex, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, instruction_pointer)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, low, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, instruction_pointer) + 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, high, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // An unprivileged process may install a filter only after setting no-new-privileges; failure
    // of either step gives false.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

namespace tv::test {

std::size_t CountFutexCalls(const std::function<void()>& work)
{
    // The handler goes in before any filter exists, because a trapped call with SIGSYS at its
    // default action would end the process.
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_sigaction = OnTrappedCall;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGSYS, &action, &previous) != 0)
        return kFutexCountUnavailable;
    gCalls = 0;
    bool trapped = false;
    // A thread of its own: the filter cannot be taken off again.
    std::thread worker([&] {
        trapped = TrapFutexCalls();
        if (!trapped)
            return;
        gCounting = true;
        work();
        gCounting = false;
    });
    worker.join();
    sigaction(SIGSYS, &previous, nullptr);
    return trapped ? gCalls.load() : kFutexCountUnavailable;
}

} // namespace tv::test

#else

namespace tv::test {

std::size_t CountFutexCalls(const std::function<void()>&)
{
    return kFutexCountUnavailable;
}

} // namespace tv::test

#endif
