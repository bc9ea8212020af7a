// A factory program's build as the program-change worker makes it, on a
// thread of its own: shared by the benches that time builds.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "bench/Bench.h"
#include "core/Patch.h"
#include "core/ProgramState.h"

class Tarnvale;

namespace bench {

double Ms(Clock::duration d);

// The calling thread's pages touched first (minor faults) so far.
long ThreadFaults();

// A stored program's state; false when there is none to read.
bool ReadState(Tarnvale& plug, int program, ProgramState& state);

// The worker's build (ProgramWorker::Build) of a stored program.
std::unique_ptr<Patch> BuildProgram(Tarnvale& plug, int program, const PatchSnapshot& snapshot);

struct BuildTimes {
    double ms = 0.0;
    double cpuMs = 0.0; // the building thread's own time, the kernel's for it included
    long faults = 0;    // pages it touched first
};
// BuildProgram, timed on the calling thread.
std::unique_ptr<Patch> TimedBuild(Tarnvale& plug, int program, const PatchSnapshot& snapshot, BuildTimes& times);

// A thread that runs one job at a time, as the program-change worker does.
class JobThread {
public:
    JobThread();
    ~JobThread();
    // Starts a job (null: ends the thread) once the one before is done.
    void Start(std::function<void()> job);
    void Wait();

private:
    void Loop();

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::function<void()> mJob;
    bool mPosted = false;
    std::thread mThread;
};

} // namespace bench
