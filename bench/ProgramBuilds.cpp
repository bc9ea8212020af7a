/*
 * Builds stored programs as patches, times those builds, and runs jobs on a worker thread one at a
 * time. BuildProgram reads a program's state and builds a Patch from it; TimedBuild wraps it with
 * wall time, the thread's CPU time and its minor faults, all taken on the calling thread.
 * JobThread shares one posted flag and job under a mutex: Start waits out the job before, and a
 * null job ends the thread.
 */
#include "bench/ProgramBuilds.h"

#include <ctime>

#include <sys/resource.h>

#include "core/Tarnvale.h"

namespace bench {

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

long ThreadFaults()
{
    struct rusage u {};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

bool ReadState(Tarnvale& plug, int program, ProgramState& state)
{
    const PresetSlot* preset = plug.GetPreset(program);
    // A read that returns zero or less counts as no state, like a missing or uninitialized preset.
    return preset && preset->initialized && preset->chunk &&
           ReadProgramState(*preset->chunk, 0, plug.Modules(), state) > 0;
}

std::unique_ptr<Patch> BuildProgram(Tarnvale& plug, int program, const PatchSnapshot& snapshot)
{
    ProgramState state;
    if (!ReadState(plug, program, state))
        return nullptr;
    auto patch = std::make_unique<Patch>(plug, snapshot);
    patch->Build(std::move(state));
    return patch;
}

namespace {

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

} // namespace

std::unique_ptr<Patch> TimedBuild(Tarnvale& plug, int program, const PatchSnapshot& snapshot, BuildTimes& times)
{
    const long faults = ThreadFaults();
    const double cpu = ThreadCpuMs();
    const Clock::time_point start = Clock::now();
    std::unique_ptr<Patch> patch = BuildProgram(plug, program, snapshot);
    times.ms = Ms(Clock::now() - start);
    times.cpuMs = ThreadCpuMs() - cpu;
    times.faults = ThreadFaults() - faults;
    return patch;
}

JobThread::JobThread() : mThread([this] { Loop(); }) {}

JobThread::~JobThread()
{
    // A null job makes Loop return after clearing the flag, so the join below returns.
    Start(nullptr);
    mThread.join();
}

void JobThread::Start(std::function<void()> job)
{
    Wait();
    const std::lock_guard<std::mutex> hold(mMutex);
    mJob = std::move(job);
    mPosted = true;
    mChanged.notify_all();
}

void JobThread::Wait()
{
    std::unique_lock<std::mutex> hold(mMutex);
    mChanged.wait(hold, [this] { return !mPosted; });
}

void JobThread::Loop()
{
    for (;;) {
        std::unique_lock<std::mutex> hold(mMutex);
        mChanged.wait(hold, [this] { return mPosted; });
        std::function<void()> job = std::move(mJob);
        // Unlocked while the job runs, so Wait and Start block on the condition rather than the
        // mutex.
        hold.unlock();
        if (job)
            job();
        hold.lock();
        // Cleared only once the job has run, so Wait returns only after it ends.
        mPosted = false;
        mChanged.notify_all();
        if (!job)
            return;
    }
}

} // namespace bench
