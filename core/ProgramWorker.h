// The program-change worker: a thread of each plug-in object that builds the
// patch of a MIDI program change, so the audio thread, which receives the
// change, only installs the result. The audio thread posts a request (a
// bounded lock-free queue) and looks for results at control-block starts,
// and gives each result back (holding the patch it replaced, or its own
// patch unused) to be freed here. The worker takes no lock to build, and of
// several requests waiting it builds only the newest: the others were
// superseded while it was busy.
//
// The audio thread waits for the worker (and wakes it: a system call) only
// where the wait pays: offline (an export), where a change must act at its
// own sample, and live within a quarter of a call long enough for it.
// Otherwise it never wakes the worker, which looks at its queues every
// kPollPeriod: waking a sleeping thread is a system call whose length the
// caller does not control (the woken thread may take the caller's processor
// before the call returns; on a virtual machine the audio thread's wake-up
// call lasted as long as the build it started, 0.4 to 3 ms).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/Patch.h"
#include "framework/SpscRing.h"
#include "framework/StateChunk.h"

class Tarnvale;

class ProgramWorker {
public:
    using Clock = std::chrono::steady_clock;

    struct Request {
        int serial = 0;
        int program = -1;
        bool initialized = false;
        std::shared_ptr<const StateChunk> state; // the program's stored state
        PatchSnapshot snapshot;
    };
    struct Result {
        int serial = 0;
        int program = -1;
        // The built patch; null when there is nothing to install (a stored
        // state that cannot be read, or a program the worker applied itself).
        std::unique_ptr<Patch> patch;
        Clock::duration took{}; // the build's time
        Result* next = nullptr; // in the list of results given back
    };

    // How often the worker looks for requests and results given back: short
    // against the build it starts.
    static constexpr std::chrono::milliseconds kPollPeriod{2};

    explicit ProgramWorker(Tarnvale& plug);
    ~ProgramWorker(); // finishes the build under way, then stops
    ProgramWorker(const ProgramWorker&) = delete;
    ProgramWorker& operator=(const ProgramWorker&) = delete;

    // The audio thread's side. Post, TakeResult and Retire never allocate,
    // free, wait or make a system call.
    // False when the queue is full (the request stays with the caller).
    bool Post(Request& request);
    // A finished result, or null.
    Result* TakeResult();
    // Gives a taken result back to be freed; never fails, never drops one.
    void Retire(Result* result);
    // Offline only (system calls): wakes the worker for a request just
    // posted, and waits for a result until the deadline (null past it).
    void Wake();
    Result* WaitResult(Clock::time_point deadline);
    // Patches built so far.
    long Builds() const { return mBuilds.load(std::memory_order_relaxed); }

private:
    void Run();
    void Build(Request& request, Result& result);
    void FreeRetired();

    Tarnvale& mPlug;
    SpscRing<Request, 4> mRequests;
    SpscRing<Result*, 8> mResults;
    // Results given back, a list the audio thread pushes onto (lock-free)
    // and the worker takes whole.
    std::atomic<Result*> mRetired{nullptr};
    std::mutex mSignalMutex; // for the two conditions below only
    std::condition_variable mWoken, mResultReady;
    bool mWakeUp = false;
    std::atomic<bool> mStop{false};
    std::atomic<long> mBuilds{0};
    std::thread mThread;
};
