// The plug-in lock after a process call it could not give the audio thread:
// the audio thread has it before any other thread, one already queued for
// the mutex included, so one long hold costs one silent call, not two.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/PluginLock.h"

namespace {

using namespace std::chrono_literals;

TEST(PluginLock, AThreadQueuedBeforeASilentCallLetsTheAudioThreadGoFirst)
{
    PluginMutex mutex;
    std::atomic<bool> holding{false}, release{false}, queued{false}, waiterHeld{false}, audioDone{false};
    std::thread holder([&] {
        IMutexLock lock(mutex);
        holding = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    while (!holding)
        std::this_thread::yield();
    std::thread waiter([&] {
        queued = true;
        IMutexLock lock(mutex);
        waiterHeld = true;
        while (!audioDone) // a hold as long as the audio thread's next call
            std::this_thread::sleep_for(1ms);
    });
    while (!queued)
        std::this_thread::yield();
    std::this_thread::sleep_for(50ms); // the waiter is in the mutex's queue

    EXPECT_FALSE(mutex.TryLockForAudio(1ms)); // the holder keeps it: a silent call
    release = true;
    holder.join();
    // A generous bound: the queued waiter only has to step back.
    const bool held = mutex.TryLockForAudio(2s);
    EXPECT_TRUE(held) << "the thread queued before the silent call held the lock through the next one";
    EXPECT_FALSE(waiterHeld && held);
    if (held)
        mutex.unlock();
    audioDone = true;
    waiter.join();
    EXPECT_TRUE(waiterHeld); // then it has its turn
    EXPECT_EQ(mutex.AudioMisses(), held ? 1 : 2);
}

} // namespace
