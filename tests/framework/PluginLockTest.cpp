// The plug-in lock after a process call it could not give the audio thread:
// the audio thread has it before any other thread, one already queued for
// the mutex included, so one long hold costs one silent call, not two. And
// the audio thread's wait within its bound while a long hold runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <pthread.h>
#include <sched.h>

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

// A hold marked long whose thread runs the whole time (as a rate change
// gives every module the rate again): the audio thread, at real-time
// priority as hosts run it, gives up at its bound. The kernel's
// priority-inheriting wait would last the whole hold. Before it, no long
// hold, or a short one (a light patch's rate change) whose time the long
// one soon passes.
TEST(PluginLock, TheAudioThreadsWaitEndsAtItsBoundWhileALongHoldRuns)
{
    using Clock = std::chrono::steady_clock;
    for (const bool shortOneBefore : {false, true}) {
        SCOPED_TRACE(shortOneBefore ? "a short long hold before" : "no long hold before");
        PluginMutex mutex;
        if (shortOneBefore) {
            IMutexLock lock(mutex, IMutexLock::kLong);
        }
        std::atomic<bool> holding{false};
        std::thread holder([&] {
            IMutexLock lock(mutex, IMutexLock::kLong);
            holding = true;
            const auto end = Clock::now() + 400ms;
            while (Clock::now() < end) { // running, never sleeping
            }
        });
        while (!holding)
            std::this_thread::yield();
        bool realTime = false, held = false;
        Clock::duration waited{};
        std::thread audio([&] {
            sched_param param{};
            param.sched_priority = 70;
            realTime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
            std::this_thread::sleep_for(20ms);
            const auto start = Clock::now();
            held = mutex.TryLockForAudio(1ms);
            waited = Clock::now() - start;
            if (held)
                mutex.unlock();
        });
        audio.join();
        holder.join();
        if (!realTime)
            GTEST_SKIP() << "real-time priority not permitted here";
        EXPECT_FALSE(held);
        EXPECT_LT(waited, 25ms);
    }
}

} // namespace
