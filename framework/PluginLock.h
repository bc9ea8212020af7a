// The recursive per-instance lock and its scope guard.
#pragma once

#include <mutex>

using PluginMutex = std::recursive_mutex;

class IMutexLock {
public:
    explicit IMutexLock(PluginMutex& m) : mMutex(m) { mMutex.lock(); }
    ~IMutexLock() { mMutex.unlock(); }
    IMutexLock(const IMutexLock&) = delete;
    IMutexLock& operator=(const IMutexLock&) = delete;

private:
    PluginMutex& mMutex;
};
