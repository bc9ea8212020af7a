// The plug-in lock after a process call it could not give the audio thread:
// the audio thread has it before any other thread, one already queued for
// the mutex included, so one long hold costs one silent call, not two. And
// the audio thread's wait within its bound while a long hold runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <sched.h>

#include "framework/PluginLock.h"

namespace {

using namespace std::chrono_literals;

// Holds the lock on a thread of its own until released.
class Holder {
public:
    explicit Holder(PluginMutex& mutex)
        : mThread([this, &mutex] {
              IMutexLock lock(mutex);
              mHolding = true;
              while (!mRelease)
                  std::this_thread::sleep_for(1ms);
          })
    {
        while (!mHolding)
            std::this_thread::yield();
    }
    ~Holder() { Release(); }
    void Release()
    {
        mRelease = true;
        if (mThread.joinable())
            mThread.join();
    }

private:
    std::atomic<bool> mHolding{false}, mRelease{false};
    std::thread mThread;
};

TEST(PluginLock, AThreadQueuedBeforeASilentCallLetsTheAudioThreadGoFirst)
{
    PluginMutex mutex;
    std::atomic<bool> queued{false}, waiterHeld{false}, audioDone{false};
    Holder holder(mutex);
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
    holder.Release();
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

// A thread of the host's that runs what it is given, one thing at a time, and
// keeps its identity throughout (as a host's graph threads do).
class HostThread {
public:
    HostThread() : mThread([this] { Loop(); }) {}
    ~HostThread()
    {
        Start([this] { mQuit = true; });
        mThread.join();
    }
    void Start(std::function<void()> work)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mWork = std::move(work);
        mDone = false;
        mWake.notify_all();
    }
    void Finish()
    {
        std::unique_lock<std::mutex> hold(mMutex);
        mWake.wait(hold, [this] { return mDone; });
    }
    void Run(std::function<void()> work)
    {
        Start(std::move(work));
        Finish();
    }

private:
    void Loop()
    {
        while (!mQuit) {
            std::function<void()> work;
            {
                std::unique_lock<std::mutex> hold(mMutex);
                mWake.wait(hold, [this] { return static_cast<bool>(mWork); });
                work = std::move(mWork);
                mWork = nullptr;
            }
            work();
            std::lock_guard<std::mutex> hold(mMutex);
            mDone = true;
            mWake.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::function<void()> mWork;
    bool mDone = true;
    bool mQuit = false;
    std::thread mThread;
};

// After a call the audio thread gave up on, the threads that make this
// lock's audio calls (two taking turns) never step back for it, or they would
// wait for themselves; a thread that made only another lock's audio calls is
// one of the host's other threads here and steps back until the audio thread
// held the lock again.
TEST(PluginLock, OnlyThisLocksAudioThreadsSkipSteppingBack)
{
    PluginMutex mutex, other;
    HostThread first, second, elsewhere;
    const auto audioCall = [](PluginMutex& m, std::chrono::nanoseconds bound) {
        const bool held = m.TryLockForAudio(bound);
        if (held)
            m.unlock();
        return held;
    };
    first.Run([&] { audioCall(mutex, 1ms); });
    second.Run([&] { audioCall(mutex, 1ms); });
    elsewhere.Run([&] { audioCall(other, 1ms); });

    const auto starve = [&] {
        Holder holder(mutex);
        bool held = true;
        first.Run([&] { held = audioCall(mutex, 1ms); });
        return !held;
    };

    ASSERT_TRUE(starve());
    std::chrono::steady_clock::duration took{};
    second.Run([&] {
        const auto start = std::chrono::steady_clock::now();
        IMutexLock lock(mutex);
        took = std::chrono::steady_clock::now() - start;
    });
    EXPECT_LT(took, PluginMutex::kStarvedWait / 2) << "the audio thread taking turns stepped back for itself";

    ASSERT_TRUE(starve());
    std::atomic<bool> elsewhereHeld{false};
    elsewhere.Start([&] {
        IMutexLock lock(mutex);
        elsewhereHeld = true;
    });
    std::this_thread::sleep_for(PluginMutex::kStarvedWait / 5);
    EXPECT_FALSE(elsewhereHeld) << "another lock's audio thread did not step back";
    second.Run([&] { EXPECT_TRUE(audioCall(mutex, 1s)); });
    elsewhere.Finish();
    EXPECT_TRUE(elsewhereHeld);
}

} // namespace
