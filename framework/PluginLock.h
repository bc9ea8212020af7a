// The recursive per-instance plug-in lock and its scope guards.
//
// Design (one lock per plug-in object; everything the audio thread reads of
// the engine is guarded by it):
//
// - Who takes it: the process calls and the host's MIDI event call (the audio
//   thread); the host's dispatcher and parameter calls on any thread; the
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
//   a sample-rate change, a slot change from the editor (run by the audio
//   thread itself at the start of a process call).
// - The audio thread never waits longer than a bound (AudioLockBound): it
//   tries the lock, and while another thread holds it, it retries until the
//   bound has passed. A process call that cannot have the lock by then
//   leaves the engine as it is and outputs silence for that call; a MIDI
//   event call hands its events to an inbox that the next process call reads
//   in order. Both are counted (AudioWaits, AudioMisses).
// - Other threads step back while the audio thread waits, so a host thread
//   that takes the lock again and again cannot keep it from the audio thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

class PluginMutex {
public:
    void lock()
    {
        if (OwnedHere()) {
            ++mDepth;
            return;
        }
        while (mAudioWaiting.load(std::memory_order_acquire) > 0)
            std::this_thread::yield();
        Acquire();
    }
    // The audio thread's lock: true once held; false when another thread
    // held it for the whole bound (then nothing is held).
    bool TryLockForAudio(std::chrono::nanoseconds bound)
    {
        if (try_lock())
            return true;
        mAudioWaits.fetch_add(1, std::memory_order_relaxed);
        mAudioWaiting.fetch_add(1, std::memory_order_acq_rel);
        const auto deadline = std::chrono::steady_clock::now() + bound;
        bool held = false;
        while (!(held = try_lock()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        mAudioWaiting.fetch_sub(1, std::memory_order_acq_rel);
        if (!held)
            mAudioMisses.fetch_add(1, std::memory_order_relaxed);
        return held;
    }
    bool try_lock()
    {
        if (OwnedHere()) {
            ++mDepth;
            return true;
        }
        if (!mMutex.try_lock())
            return false;
        mOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        mDepth = 1;
        return true;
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
    void Acquire()
    {
        mMutex.lock();
        mOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        mDepth = 1;
    }

    std::mutex mMutex;
    std::atomic<std::thread::id> mOwner{};
    int mDepth = 0; // written only by the owner
    std::atomic<int> mAudioWaiting{0};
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
    explicit IMutexLock(PluginMutex& m) : mMutex(m) { mMutex.lock(); }
    ~IMutexLock() { mMutex.unlock(); }
    IMutexLock(const IMutexLock&) = delete;
    IMutexLock& operator=(const IMutexLock&) = delete;

private:
    PluginMutex& mMutex;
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
