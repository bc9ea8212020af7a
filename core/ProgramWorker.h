// The program-change worker: a thread of each plug-in object that builds the
// patches of MIDI program changes, so the audio thread, which receives the
// changes, only installs the results. The audio thread posts requests (a
// bounded lock-free queue), in the order of their changes, and looks for
// results at control-block starts; it gives each result back (holding the
// patch it replaced, or its own patch unused) to be freed here. The worker
// takes no lock to build and builds the requests in the order they came,
// each change's patch before the next one's; of several requests waiting for
// one run of changes (changes with nothing between them, a program knob
// swept) it builds only the newest: it supersedes the others.
//
// The audio thread wakes the worker and waits for it only where the host
// renders, where a change must act at its own sample. Otherwise it never
// wakes the worker, which looks at its queues every kPollPeriod: waking a
// sleeping thread is a system call whose length the caller does not control
// (the woken thread may take the caller's processor before the call returns;
// on a virtual machine the audio thread's wake-up call lasted as long as the
// build it started, 0.4 to 3 ms).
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
        // The first change of this change's run: a later request of the same
        // run supersedes this one.
        int run = 0;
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
    // Requests, and results, each queue holds: changes planned ahead.
    static constexpr int kQueueRoom = 16;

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
    // Rendering only (system calls): wakes the worker for a request just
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
    SpscRing<Request, kQueueRoom> mRequests;
    SpscRing<Result*, kQueueRoom> mResults;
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
