// MIDI program changes, on the audio thread. Each change's patch is built by
// the worker (ProgramWorker) and installed at a control-block start; the
// audio thread only posts, looks and swaps, and never allocates or builds.
// When the messages run and whether the audio thread waits is the
// schedule's rule (ProgramChangeSchedule).
//
// A change acts in its place in the MIDI stream: the messages after it wait
// for its patch, and when it is installed they run on it, in order and at
// their spacing. Every note plays on the program current at its sample:
// changes are built and installed in their order; only of changes with
// nothing but changes between them (a program knob swept) is the last one
// built alone, installed when the first is reached.
//
// Builds are planned ahead: every change still to act in the queue is posted
// to the worker as soon as a block start finds it, so its patch is often
// ready when it is reached.
#include <algorithm>

#include "core/Tarnvale.h"

long Tarnvale::ProgramBuilds() const
{
    return mWorker ? mWorker->Builds() : 0;
}

bool Tarnvale::IsPendingChange(const MidiMessage& m) const
{
    return ProgramChangeSchedule::PendingChange(m, NPresets());
}

int Tarnvale::RunEnd(int at, int& last) const
{
    const MidiQueue& queue = mSchedule.Messages();
    last = at;
    int i = at + 1;
    for (; i < queue.Size(); ++i) {
        const MidiMessage& m = queue.At(i);
        if (IsPendingChange(m))
            last = i;
        else if (m.StatusType() != 0xC) // a change acted on stands for nothing
            break;
    }
    return i;
}

int Tarnvale::QueuedChange(std::uint32_t serial) const
{
    const MidiQueue& queue = mSchedule.Messages();
    for (int i = 0; i < queue.Size(); ++i)
        if (queue.At(i).serial == serial)
            return IsPendingChange(queue.At(i)) ? i : -1;
    return -1;
}

bool Tarnvale::RunMidiProgramChange(const MidiMessage& msg)
{
    if (!IsPendingChange(msg))
        return true; // acted on with an earlier one, or a number that changes nothing
    PlanBuilds();
    if (InstallReadyForHead())
        return true;
    mSchedule.Reach(msg.serial, std::chrono::steady_clock::now());
    AwaitBuild();
    return !mSchedule.Waiting();
}

void Tarnvale::PrepareProgramChanges()
{
    if (!mWorker)
        return;
    while (ProgramWorker::Result* r = mWorker->TakeResult())
        TakeResult(r);
    if (mSchedule.Waiting()) {
        // The waited change is the head of the queue, and leaves it here.
        if (InstallReadyForHead()) {
            mSchedule.Pop();
        } else if (mSchedule.GivesUp(std::chrono::steady_clock::now())) {
            mSchedule.Pop(); // the messages go on without it
            mPlanBuilds = true;
        } else {
            AwaitBuild();
            if (!mSchedule.Waiting())
                mSchedule.Pop();
        }
    }
    PlanBuilds();
}

void Tarnvale::PlanBuilds()
{
    if (!mWorker || (!mPlanBuilds && mSchedule.LastSerial() == mPlannedSerial))
        return;
    mPlannedSerial = mSchedule.LastSerial();
    mPlanBuilds = false;
    const MidiQueue& queue = mSchedule.Messages();
    for (int i = 0; i < queue.Size();) {
        if (!IsPendingChange(queue.At(i))) {
            ++i;
            continue;
        }
        int last;
        const int end = RunEnd(i, last);
        const MidiMessage& target = queue.At(last);
        if (!Posted(target.serial)) {
            if (mInFlightCount + mReadyCount >= ProgramWorker::kQueueRoom) {
                mPlanBuilds = true; // room comes with the results
                return;
            }
            const PresetSlot* preset = GetPreset(target.data1);
            ProgramWorker::Request r;
            r.serial = static_cast<int>(target.serial);
            r.run = static_cast<int>(queue.At(i).serial); // the run's first change
            r.program = target.data1;
            r.initialized = preset && preset->initialized;
            if (preset)
                r.state = preset->chunk; // shared, not copied; the program keeps its own reference
            r.snapshot = Snapshot();
            if (!mWorker->Post(r)) {
                mPlanBuilds = true;
                return;
            }
            // An earlier request of the run is superseded: the worker skips
            // it unless it began it, and then its build is as good.
            const std::uint32_t run = queue.At(i).serial;
            for (int k = 0; k < mInFlightCount;)
                if (mInFlight[static_cast<std::size_t>(k)].run == run)
                    mInFlight[static_cast<std::size_t>(k)] = mInFlight[static_cast<std::size_t>(--mInFlightCount)];
                else
                    ++k;
            mInFlight[static_cast<std::size_t>(mInFlightCount++)] = {target.serial, run};
        }
        i = end;
    }
}

bool Tarnvale::Posted(std::uint32_t serial) const
{
    for (int k = 0; k < mInFlightCount; ++k)
        if (mInFlight[static_cast<std::size_t>(k)].serial == serial)
            return true;
    for (int k = 0; k < mReadyCount; ++k)
        if (static_cast<std::uint32_t>(mReady[static_cast<std::size_t>(k)]->serial) == serial)
            return true;
    return false;
}

bool Tarnvale::BuiltForThisRate(const ProgramWorker::Result& r) const
{
    return !r.patch ||
           (r.patch->Snapshot().sampleRate == GetSampleRate() && r.patch->Snapshot().blockLength == mBlockLength);
}

void Tarnvale::TakeResult(ProgramWorker::Result* r)
{
    const auto serial = static_cast<std::uint32_t>(r->serial);
    for (int k = 0; k < mInFlightCount; ++k)
        if (mInFlight[static_cast<std::size_t>(k)].serial == serial) {
            mInFlight[static_cast<std::size_t>(k)] = mInFlight[static_cast<std::size_t>(--mInFlightCount)];
            break;
        }
    mPlanBuilds = true;
    // Built for another rate (one the host changed meanwhile): built again.
    if (!BuiltForThisRate(*r) || QueuedChange(serial) < 0 || mReadyCount == static_cast<int>(mReady.size())) {
        mWorker->Retire(r); // its change was passed (or given up)
        return;
    }
    for (int k = 0; k < mReadyCount; ++k)
        if (mReady[static_cast<std::size_t>(k)]->serial == r->serial) { // built again
            mWorker->Retire(mReady[static_cast<std::size_t>(k)]);
            mReady[static_cast<std::size_t>(k)] = r;
            return;
        }
    mReady[static_cast<std::size_t>(mReadyCount++)] = r;
}

bool Tarnvale::InstallReadyForHead()
{
    const MidiQueue& queue = mSchedule.Messages();
    if (queue.Empty() || !IsPendingChange(queue.At(0)))
        return false;
    int last;
    const int end = RunEnd(0, last);
    // The result of the latest change of the head's run that has one.
    int chosen = -1, chosenAt = -1;
    for (int k = 0; k < mReadyCount; ++k) {
        const int at = QueuedChange(static_cast<std::uint32_t>(mReady[static_cast<std::size_t>(k)]->serial));
        if (at >= 0 && at < end && at > chosenAt) {
            chosen = k;
            chosenAt = at;
        }
    }
    if (chosen < 0)
        return false;
    ProgramWorker::Result* r = mReady[static_cast<std::size_t>(chosen)];
    mReady[static_cast<std::size_t>(chosen)] = mReady[static_cast<std::size_t>(--mReadyCount)];
    if (!BuiltForThisRate(*r)) { // the host changed the rate since: built again
        mWorker->Retire(r);
        mPlanBuilds = true;
        return false;
    }
    InstallProgramResult(r);
    // Results of the changes it passed are of no more use.
    for (int k = 0; k < mReadyCount;) {
        ProgramWorker::Result*& other = mReady[static_cast<std::size_t>(k)];
        if (QueuedChange(static_cast<std::uint32_t>(other->serial)) >= 0) {
            ++k;
            continue;
        }
        mWorker->Retire(other);
        other = mReady[static_cast<std::size_t>(--mReadyCount)];
    }
    return true;
}

void Tarnvale::AwaitBuild()
{
    if (!mSchedule.Waiting())
        return;
    if (mSchedule.AsksHost())
        mSchedule.HostAnswered(HostProcessLevel());
    std::chrono::steady_clock::time_point until;
    if (!mSchedule.MayWait(until))
        return; // live: the messages wait, not the audio thread
    // A program never stored is applied by the worker under the plug-in
    // lock, which this thread holds: it cannot be waited for.
    int last;
    RunEnd(0, last);
    const PresetSlot* preset = GetPreset(mSchedule.Messages().At(last).data1);
    if (!preset || !preset->initialized)
        return;
    while (mSchedule.Waiting() && std::chrono::steady_clock::now() < until) {
        PlanBuilds();
        mWorker->Wake();
        if (ProgramWorker::Result* r = mWorker->WaitResult(until)) {
            TakeResult(r);
            InstallReadyForHead();
        }
    }
}

void Tarnvale::InstallProgramResult(ProgramWorker::Result* r)
{
    if (r->patch) {
        InstallPatch(r->patch);
        SetCurrentPresetIdx(r->program);
        PresetsChangedByHost();
        RedrawParamControls();
    }
    mProgramChangesDone.fetch_add(1, std::memory_order_relaxed);
    // The changes up to this one have acted: the messages between them run
    // on its patch.
    mSchedule.MarkActedOn(static_cast<std::uint32_t>(r->serial));
    mSchedule.Installed();
    mPlanBuilds = true;
    mWorker->Retire(r); // with the patch it replaced, or its own unused
}
