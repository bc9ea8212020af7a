// The recursive per-instance plug-in lock and its scope guards.
//
// Design (one lock per plug-in object; everything the audio thread reads of
// the engine is guarded by it):
//
// - Who takes it: the process calls and the host's MIDI event call (the audio
//   thread); the host's dispatcher and getParameter calls on any thread
//   (setParameter posts its change without it, framework/ParamInbox.h); the
//   editor's thread to copy what it shows and to change the engine (it draws
//   and builds new panels without the lock); the slot and program
//   operations.
// - How long: only to read or exchange engine state. Anything slow happens
//   outside it on the caller's thread and is swapped in: a program, bank or
//   chunk load parses and builds a whole patch (module instances with their
//   delay lines and tables, parameter records, source lists) and holds the
//   lock only to exchange pointers; a save copies the state under the lock
//   and serialises outside it; a MIDI program change is built on a worker
//   thread (core/ProgramWorker.h). A hold is a few to some tens of
//   microseconds. Longer ones remain where the work itself is the engine's:
//   a change of the voice count (every parameter sent to the voices again),
//   a real change of the sample rate or block size (every module given the
//   rate again; the samples are read before), a slot change from the editor
//   (run by the audio thread itself at the start of a process call).
// - The audio thread never waits longer than a bound (AudioLockBound): it
//   tries the lock, and while another thread holds it, it retries for a few
//   microseconds (no system call), then waits until the bound has passed.
//   The lock inherits priority: while the audio thread (at real-time
//   priority, as hosts run it) waits in the kernel, the holder runs at its
//   priority, so a holder preempted on a loaded machine finishes its hold at
//   once, and the lock passes to the audio thread before other waiters. The
//   kernel's wait spins while the holder runs and heeds its timeout only
//   when it sleeps, so it lasts as long as the hold: the audio thread waits
//   there only for short holds. The host's rate, block-size and activation
//   calls mark theirs long (IMutexLock::kLong), and for those it polls
//   unless they are short (PluginMutex::MayWaitInKernel); a voice-count
//   change applied by another thread is not marked. A process call that
//   cannot have the lock by then leaves the engine as it is and outputs
//   silence for that call; a MIDI event call hands its events to an inbox
//   that the next process call reads in order. Both are counted
//   (AudioWaits, AudioMisses).
// - Other threads step back while the audio thread waits, and after a call
//   it gave up on until it has held the lock again (at most kStarvedWait),
//   those already queued for the mutex too: a host thread that takes the
//   lock again and again cannot keep it from the audio thread, and a hold
//   stretched past the bound (its thread preempted on a loaded machine)
//   costs one silent call, not a run of them. A thread that makes this
//   lock's audio calls (hosts may have several take turns) never steps back:
//   its next use of the lock outside them (a host's getParameter or
//   dispatcher call on its audio thread) would wait for itself.
// - Work other threads leave for the lock's next holder (the host's
//   parameter changes, IPlugVST) runs when a thread takes the lock, not when
//   it takes it again: whoever holds it next, the audio thread at its next
//   call or a thread that reads or changes the engine, finds it done.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
#include <thread>

#include <pthread.h>

// A mutex with priority inheritance (a plain one where the system has none).
class PriorityInheritingMutex {
public:
    PriorityInheritingMutex()
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
        if (pthread_mutex_init(&mMutex, &attr) != 0)
            pthread_mutex_init(&mMutex, nullptr);
        pthread_mutexattr_destroy(&attr);
    }
    ~PriorityInheritingMutex() { pthread_mutex_destroy(&mMutex); }
    PriorityInheritingMutex(const PriorityInheritingMutex&) = delete;
    PriorityInheritingMutex& operator=(const PriorityInheritingMutex&) = delete;

    void lock() { pthread_mutex_lock(&mMutex); }
    bool try_lock() { return pthread_mutex_trylock(&mMutex) == 0; }
    // Waits in the kernel for about `wait`, on the system clock, the only
    // clock that wait takes (callers wait in short slices: a step of that
    // clock stretches one slice only). The kernel spins there while the
    // holder runs on a processor and looks at the timeout only when it
    // sleeps: a running holder keeps the caller until its hold ends.
    bool try_lock_in_kernel(std::chrono::nanoseconds wait)
    {
        timespec until{};
        clock_gettime(CLOCK_REALTIME, &until);
        const long long ns = until.tv_nsec + wait.count();
        until.tv_sec += static_cast<time_t>(ns / 1000000000);
        until.tv_nsec = static_cast<long>(ns % 1000000000);
        return pthread_mutex_timedlock(&mMutex, &until) == 0;
    }
    void unlock() { pthread_mutex_unlock(&mMutex); }

private:
    pthread_mutex_t mMutex;
};

class PluginMutex {
public:
    // The longest another thread steps back for an audio thread that gave up
    // on a call: a host that stops processing after such a call holds up
    // nobody for longer.
    static constexpr std::chrono::milliseconds kStarvedWait{50};
    // How long the audio thread retries before it waits in the kernel: most
    // holds end sooner.
    static constexpr std::chrono::microseconds kAudioSpin{20};
    // The audio thread's waits in the kernel, and its retries during a long
    // hold.
    static constexpr std::chrono::microseconds kKernelSlice{250};
    static constexpr std::chrono::microseconds kAudioPoll{50};

    // Work for each thread that takes the lock, run as it takes it: set once
    // before other threads use the lock, stopped before the objects the work
    // touches go.
    using ArrivalWork = void (*)(void* context);
    void SetArrivalWork(ArrivalWork work, void* context)
    {
        mArrivalContext = context;
        mArrivalWork.store(work, std::memory_order_release);
    }
    void StopArrivalWork() { mArrivalWork.store(nullptr, std::memory_order_release); }

    void lock()
    {
        if (OwnedHere()) {
            ++mDepth;
            return;
        }
        if (MakesAudioCalls()) {
            mMutex.lock();
            Took();
            mAudioStarved.store(false, std::memory_order_release); // it holds the lock again
            return;
        }
        for (;;) {
            StepBackForAudio();
            mMutex.lock();
            // Queued before the audio thread gave up on a call or began to
            // wait: it goes first all the same.
            if (!AudioGoesFirst())
                break;
            mMutex.unlock();
        }
        Took();
    }
    // A hold that may last milliseconds (the engine's own work under the
    // lock: a rate or block-size change, an activation), marked from before
    // it is taken until it ends (see MayWaitInKernel).
    void lock_long()
    {
        mLongHolds.fetch_add(1, std::memory_order_acq_rel);
        lock();
        if (++mLongDepth > 1)
            return;
        clockid_t clock;
        if (pthread_getcpuclockid(pthread_self(), &clock) == 0)
            mLongHolder.store(clock, std::memory_order_relaxed);
        mLongHoldStart.store(CpuTime(CLOCK_THREAD_CPUTIME_ID), std::memory_order_relaxed);
    }
    void unlock_long()
    {
        if (--mLongDepth == 0)
            mLastLongHold.store(CpuTime(CLOCK_THREAD_CPUTIME_ID) - mLongHoldStart.load(std::memory_order_relaxed),
                                std::memory_order_relaxed);
        unlock();
        mLongHolds.fetch_sub(1, std::memory_order_acq_rel);
    }
    // The audio thread's lock: true once held; false when another thread
    // held it for the whole bound (then nothing is held).
    bool TryLockForAudio(std::chrono::nanoseconds bound)
    {
        MarkAudioThread();
        bool held = try_lock();
        if (!held) {
            mAudioWaits.fetch_add(1, std::memory_order_relaxed);
            mAudioWaiting.fetch_add(1, std::memory_order_acq_rel);
            const auto start = std::chrono::steady_clock::now();
            const auto spinEnd = start + std::min<std::chrono::nanoseconds>(bound, kAudioSpin);
            while (!(held = try_lock()) && std::chrono::steady_clock::now() < spinEnd)
                std::this_thread::yield();
            for (auto left = start + bound - std::chrono::steady_clock::now();
                 !held && left > std::chrono::nanoseconds::zero();
                 left = start + bound - std::chrono::steady_clock::now()) {
                if (!MayWaitInKernel(bound)) {
                    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(left, kAudioPoll));
                    held = try_lock();
                } else {
                    held = mMutex.try_lock_in_kernel(std::min<std::chrono::nanoseconds>(left, kKernelSlice)) && Took();
                }
            }
            mAudioWaiting.fetch_sub(1, std::memory_order_acq_rel);
        }
        if (!held)
            mAudioMisses.fetch_add(1, std::memory_order_relaxed);
        if (held == mAudioStarved.load(std::memory_order_relaxed))
            mAudioStarved.store(!held, std::memory_order_release);
        return held;
    }
    bool try_lock()
    {
        if (OwnedHere()) {
            ++mDepth;
            return true;
        }
        return mMutex.try_lock() && Took();
    }
    void unlock()
    {
        if (--mDepth > 0)
            return;
        mOwner.store(std::thread::id(), std::memory_order_relaxed);
        mMutex.unlock();
    }
    // True when the calling thread holds the lock.
    bool OwnedHere() const { return mOwner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

    // Times the audio thread found the lock taken, and times it gave up
    // after the bound, since the lock was made.
    long AudioWaits() const { return mAudioWaits.load(std::memory_order_relaxed); }
    long AudioMisses() const { return mAudioMisses.load(std::memory_order_relaxed); }

private:
    // The mutex was just taken by this thread.
    bool Took()
    {
        mOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        mDepth = 1;
        if (ArrivalWork work = mArrivalWork.load(std::memory_order_acquire))
            work(mArrivalContext);
        return true;
    }
    // A clock's processor time in ns; -1 when it cannot be read.
    static long long CpuTime(clockid_t clock)
    {
        timespec t{};
        if (clock_gettime(clock, &t) != 0)
            return -1;
        return t.tv_sec * 1000000000LL + t.tv_nsec;
    }
    // The kernel's wait lasts as long as the holder's processor time left in
    // the hold: short for an unmarked hold. For a long one the audio thread
    // waits there only when the last long hold took less than its bound and
    // this one has not yet run twice as long (holds of one patch take about
    // as long, a heavier patch's far longer); else it polls.
    bool MayWaitInKernel(std::chrono::nanoseconds bound) const
    {
        if (mLongHolds.load(std::memory_order_acquire) == 0)
            return true;
        const long long last = mLastLongHold.load(std::memory_order_relaxed);
        const long long now = CpuTime(mLongHolder.load(std::memory_order_relaxed));
        return last < bound.count() && now >= 0 && now - mLongHoldStart.load(std::memory_order_relaxed) < 2 * last;
    }
    bool AudioGoesFirst() const
    {
        return mAudioWaiting.load(std::memory_order_acquire) > 0 || mAudioStarved.load(std::memory_order_acquire);
    }
    void StepBackForAudio()
    {
        while (mAudioWaiting.load(std::memory_order_acquire) > 0)
            std::this_thread::yield();
        if (!mAudioStarved.load(std::memory_order_acquire))
            return;
        const auto deadline = std::chrono::steady_clock::now() + kStarvedWait;
        while ((mAudioStarved.load(std::memory_order_acquire) || mAudioWaiting.load(std::memory_order_acquire) > 0) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // An audio thread that stopped calling (a suspended plug-in, a host
        // that stopped its transport) makes nobody wait again.
        if (std::chrono::steady_clock::now() >= deadline)
            mAudioStarved.store(false, std::memory_order_release);
    }

    // The threads that made this lock's audio calls of late: a host's threads
    // may take turns at them (one graph thread after another), and none of
    // them steps back, which would have it wait for itself. A thread is
    // forgotten once kRecentAudioCalls calls came without it (a render's
    // thread the host later uses for its window, say).
    static constexpr int kAudioThreads = 16;
    static constexpr unsigned kRecentAudioCalls = 256;
    struct AudioThread {
        std::atomic<std::thread::id> id{};
        std::atomic<unsigned> lastCall{0};
    };
    void MarkAudioThread()
    {
        const unsigned call = mAudioCalls.fetch_add(1, std::memory_order_relaxed) + 1;
        const std::thread::id me = std::this_thread::get_id();
        AudioThread* oldest = &mAudioThreads[0];
        for (AudioThread& t : mAudioThreads) {
            if (t.id.load(std::memory_order_relaxed) == me) {
                t.lastCall.store(call, std::memory_order_relaxed);
                return;
            }
            if (call - t.lastCall.load(std::memory_order_relaxed) >
                call - oldest->lastCall.load(std::memory_order_relaxed))
                oldest = &t;
        }
        oldest->lastCall.store(call, std::memory_order_relaxed);
        oldest->id.store(me, std::memory_order_relaxed);
    }
    bool MakesAudioCalls() const
    {
        const std::thread::id me = std::this_thread::get_id();
        const unsigned now = mAudioCalls.load(std::memory_order_relaxed);
        for (const AudioThread& t : mAudioThreads)
            if (t.id.load(std::memory_order_relaxed) == me)
                return now - t.lastCall.load(std::memory_order_relaxed) < kRecentAudioCalls;
        return false;
    }
    std::array<AudioThread, kAudioThreads> mAudioThreads{};
    std::atomic<unsigned> mAudioCalls{0};

    PriorityInheritingMutex mMutex;
    std::atomic<std::thread::id> mOwner{};
    int mDepth = 0;     // written only by the owner
    int mLongDepth = 0; // of long holds, likewise
    std::atomic<ArrivalWork> mArrivalWork{nullptr};
    void* mArrivalContext = nullptr;
    std::atomic<int> mAudioWaiting{0};
    std::atomic<int> mLongHolds{0}; // long holds held or about to be
    // The long hold's thread's processor-time clock and its time when it
    // began, and the processor time the last long hold took (unknown: long).
    std::atomic<clockid_t> mLongHolder{CLOCK_THREAD_CPUTIME_ID};
    std::atomic<long long> mLongHoldStart{0};
    std::atomic<long long> mLastLongHold{std::numeric_limits<long long>::max()};
    std::atomic<bool> mAudioStarved{false}; // the audio thread gave up on its last call
    std::atomic<long> mAudioWaits{0};
    std::atomic<long> mAudioMisses{0};
};

// The longest the audio thread waits for the lock in a process call of
// `frames` samples at `sampleRate`: a quarter of the call's own duration,
// which leaves the rest of the period for the work.
inline std::chrono::nanoseconds AudioLockBound(int frames, double sampleRate)
{
    const double seconds = sampleRate > 0.0 ? 0.25 * frames / sampleRate : 0.0;
    return std::chrono::nanoseconds(static_cast<long long>(std::min(seconds, 0.01) * 1e9));
}

class IMutexLock {
public:
    enum Hold { kShort, kLong }; // kLong: see PluginMutex::lock_long
    explicit IMutexLock(PluginMutex& m, Hold hold = kShort) : mMutex(m), mLong(hold == kLong)
    {
        if (mLong)
            mMutex.lock_long();
        else
            mMutex.lock();
    }
    ~IMutexLock()
    {
        if (mLong)
            mMutex.unlock_long();
        else
            mMutex.unlock();
    }
    IMutexLock(const IMutexLock&) = delete;
    IMutexLock& operator=(const IMutexLock&) = delete;

private:
    PluginMutex& mMutex;
    bool mLong;
};

// The audio thread's hold of the lock for one call: held when it could be
// had within the bound (see PluginMutex::TryLockForAudio).
class IAudioLock {
public:
    IAudioLock(PluginMutex& m, std::chrono::nanoseconds bound) : mMutex(m), mHeld(m.TryLockForAudio(bound)) {}
    ~IAudioLock()
    {
        if (mHeld)
            mMutex.unlock();
    }
    IAudioLock(const IAudioLock&) = delete;
    IAudioLock& operator=(const IAudioLock&) = delete;
    bool Held() const { return mHeld; }

private:
    PluginMutex& mMutex;
    bool mHeld;
};
