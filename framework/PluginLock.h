// The recursive per-instance lock and its scope guards.
//
// The process call announces that it waits (IAudioLock): other threads that
// do not already hold the lock step back until it has been served, so a host
// thread that takes the lock again and again (loading programs or chunks in a
// row) cannot keep the audio thread waiting for longer than one hold.
#pragma once

#include <atomic>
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
    // The process call's lock: served before the other threads' next turn.
    void lockForAudio()
    {
        if (OwnedHere()) {
            ++mDepth;
            return;
        }
        mAudioWaiting.fetch_add(1, std::memory_order_acq_rel);
        Acquire();
        mAudioWaiting.fetch_sub(1, std::memory_order_acq_rel);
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
};

class IMutexLock {
public:
    explicit IMutexLock(PluginMutex& m) : mMutex(m) { mMutex.lock(); }
    ~IMutexLock() { mMutex.unlock(); }
    IMutexLock(const IMutexLock&) = delete;
    IMutexLock& operator=(const IMutexLock&) = delete;

private:
    PluginMutex& mMutex;
};

// The lock of the process call (see PluginMutex).
class IAudioLock {
public:
    explicit IAudioLock(PluginMutex& m) : mMutex(m) { mMutex.lockForAudio(); }
    ~IAudioLock() { mMutex.unlock(); }
    IAudioLock(const IAudioLock&) = delete;
    IAudioLock& operator=(const IAudioLock&) = delete;

private:
    PluginMutex& mMutex;
};
