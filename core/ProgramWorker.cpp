#include "core/ProgramWorker.h"

#include "core/ProgramState.h"
#include "core/Tarnvale.h"

ProgramWorker::ProgramWorker(Tarnvale& plug) : mPlug(plug), mThread([this] { Run(); }) {}

ProgramWorker::~ProgramWorker()
{
    {
        const std::lock_guard<std::mutex> hold(mSignalMutex);
        mStop = true;
    }
    mWoken.notify_one();
    mThread.join();
    Result* r = nullptr;
    while (mResults.Pop(r))
        delete r;
    FreeRetired();
}

bool ProgramWorker::Post(Request& request)
{
    Request moved = std::move(request);
    if (!mRequests.Push(std::move(moved))) {
        request = std::move(moved);
        return false;
    }
    return true;
}

ProgramWorker::Result* ProgramWorker::TakeResult()
{
    Result* r = nullptr;
    return mResults.Pop(r) ? r : nullptr;
}

void ProgramWorker::Retire(Result* result)
{
    if (!result)
        return;
    Result* head = mRetired.load(std::memory_order_relaxed);
    do
        result->next = head;
    while (!mRetired.compare_exchange_weak(head, result, std::memory_order_release, std::memory_order_relaxed));
}

void ProgramWorker::Wake()
{
    {
        const std::lock_guard<std::mutex> hold(mSignalMutex);
        mWakeUp = true;
    }
    mWoken.notify_one();
}

ProgramWorker::Result* ProgramWorker::WaitResult(Clock::time_point deadline)
{
    if (Result* r = TakeResult())
        return r;
    std::unique_lock<std::mutex> hold(mSignalMutex);
    mResultReady.wait_until(hold, deadline, [this] { return !mResults.Empty(); });
    hold.unlock();
    return TakeResult();
}

void ProgramWorker::FreeRetired()
{
    Result* r = mRetired.exchange(nullptr, std::memory_order_acquire);
    while (r) {
        Result* next = r->next;
        delete r;
        r = next;
    }
}

void ProgramWorker::Run()
{
    for (;;) {
        FreeRetired();
        if (mStop.load())
            return;
        // The next request, unless a later one of its run waits behind it
        // (superseded: its state is let go here, not on the audio thread).
        Request request;
        bool any = mRequests.Pop(request);
        while (any && mRequests.Front() && mRequests.Front()->run == request.run)
            any = mRequests.Pop(request);
        if (!any) {
            std::unique_lock<std::mutex> hold(mSignalMutex);
            mWoken.wait_for(hold, kPollPeriod, [this] { return mWakeUp || mStop.load(); });
            mWakeUp = false;
            continue;
        }
        auto result = std::make_unique<Result>();
        result->serial = request.serial;
        result->program = request.program;
        const Clock::time_point start = Clock::now();
        try {
            Build(request, *result);
        } catch (...) {
            result->patch.reset(); // out of memory: the change changes nothing
        }
        result->took = Clock::now() - start;
        if (result->patch)
            mBuilds.fetch_add(1, std::memory_order_relaxed);
        request = Request{};
        Result* raw = result.release();
        // The audio thread takes results at every block start; a full queue
        // means it is not processing: wait for room.
        while (!mResults.Push(std::move(raw))) {
            if (mStop.load()) {
                delete raw;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        {
            const std::lock_guard<std::mutex> hold(mSignalMutex);
        }
        mResultReady.notify_one();
    }
}

void ProgramWorker::Build(Request& request, Result& result)
{
    if (!request.initialized) {
        // A program never stored takes the live state and a name: the
        // ordinary program operation, under the lock (rare: the entry point
        // stores every program, a bank chunk may leave some unstored).
        mPlug.ApplyPreset(request.program);
        return;
    }
    ProgramState state;
    const StateChunk empty;
    if (ReadProgramState(request.state ? *request.state : empty, 0, mPlug.Modules(), state) <= 0)
        return;
    result.patch = std::make_unique<Patch>(mPlug, request.snapshot);
    result.patch->Build(std::move(state));
}
