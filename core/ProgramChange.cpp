// MIDI program changes, on the audio thread. The program's patch is built by
// the worker (ProgramWorker) and installed at a control-block start; the
// audio thread only posts, looks and swaps, and never allocates or builds.
//
// Offline (the host says it renders, or its calls come clearly faster than
// real time) a change acts at its own block, as every MIDI message does: the
// messages after it run on the new program and two renders are identical.
// The audio thread waits for the build there.
//
// Live, waiting would stall the audio. A change is installed as soon as it is
// built, and the messages after it wait for it only within a bound (20 ms, in
// real time and in audio); past it they run, in order, on the program they
// find. Of several changes on their way only the newest is built: a change
// with another already due behind it is dropped (a knob swept through the
// programs), its build, if begun, freed unused.
#include "core/ProgramWorker.h"
#include "core/Tarnvale.h"

namespace {

// The longest an offline change waits for its build; past it, it goes on as
// a live change that the messages after it no longer wait for.
constexpr std::chrono::seconds kOfflineBuildBound{10};

} // namespace

void Tarnvale::ReceiveProgramChange(const MidiMessage& msg)
{
    const int program = msg.data1;
    if (program >= NPresets())
        return; // numbers above 63 change nothing
    if (mDueScanTick == mControlTicks && mDueChangesAhead > 0)
        --mDueChangesAhead;
    ProgramChange& pc = mProgramChange;
    pc = ProgramChange{}; // supersedes the one on its way, if any
    pc.program = program;
    pc.serial = ++mProgramChangeSerial;
    // A program never stored is applied by the worker under the plug-in
    // lock, which this thread holds: it cannot be waited for.
    const PresetSlot* preset = GetPreset(program);
    pc.offline = preset && preset->initialized && RenderingOffline();
    pc.holds = true;
    // The messages after it wait from now, unless they already waited for
    // an earlier change at the last block start: then from when that began.
    if (mLastHoldTick != mControlTicks - 1) {
        mHoldTick = mControlTicks;
        mHoldSince = mCallStart;
    }
}

bool Tarnvale::ProgramChangeHolds()
{
    ProgramChange& pc = mProgramChange;
    if (pc.program < 0)
        return false;
    if (pc.offline) {
        AwaitProgramChange();
        return false;
    }
    if (!pc.holds)
        return false;
    if (!pc.posted)
        PostProgramChange();
    // Another change already due behind this message supersedes this one:
    // nothing waits for it.
    if (mDueScanTick != mControlTicks) {
        mDueScanTick = mControlTicks;
        mDueChangesAhead = 0;
        const int programs = NPresets();
        mMidiQueue.ForEach([&](const MidiMessage& m) {
            if (m.StatusType() == 0xC && m.offset + m.lag <= 0 && m.data1 < programs)
                ++mDueChangesAhead;
        });
    }
    if (mDueChangesAhead > 0)
        return false;
    // A control block lasts a millisecond.
    if (mControlTicks - mHoldTick >= mProgramChangeHold.count() || mCallStart - mHoldSince >= mProgramChangeHold) {
        pc.holds = false; // past the bound: the messages go on without it
        return false;
    }
    mLastHoldTick = mControlTicks;
    return true;
}

void Tarnvale::PostProgramChange()
{
    ProgramChange& pc = mProgramChange;
    const PresetSlot* preset = GetPreset(pc.program);
    ProgramWorker::Request r;
    r.serial = pc.serial;
    r.program = pc.program;
    r.initialized = preset && preset->initialized;
    if (preset)
        r.state = preset->chunk; // shared, not copied; the program keeps its own reference
    r.snapshot = Snapshot();
    pc.posted = mWorker && mWorker->Post(r);
}

void Tarnvale::PollProgramChange()
{
    if (!mWorker)
        return;
    if (mProgramChange.program >= 0 && !mProgramChange.posted)
        PostProgramChange(); // the queue was full
    while (ProgramWorker::Result* r = mWorker->TakeResult()) {
        TakeProgramResult(r->serial, r->program, r->patch);
        mWorker->Retire(r); // with the patch it replaced, or its own unused
    }
}

void Tarnvale::SettleProgramChange()
{
    ProgramChange& pc = mProgramChange;
    if (pc.offline)
        AwaitProgramChange();
    else if (pc.program >= 0 && !pc.posted)
        PostProgramChange();
}

void Tarnvale::AwaitProgramChange()
{
    ProgramChange& pc = mProgramChange;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + kOfflineBuildBound;
    while (pc.program >= 0 && pc.offline) {
        const auto now = std::chrono::steady_clock::now();
        if (!mWorker || now >= deadline) {
            pc.offline = false;
            pc.holds = false;
            break;
        }
        if (!pc.posted)
            PostProgramChange();
        mWorker->Wake();
        // Not posted (the queue was full): the worker empties it meanwhile.
        ProgramWorker::Result* r = mWorker->WaitResult(pc.posted ? deadline : now + ProgramWorker::kPollPeriod);
        if (r) {
            TakeProgramResult(r->serial, r->program, r->patch);
            mWorker->Retire(r);
        }
    }
    mBuildWait += std::chrono::steady_clock::now() - start; // not the host's pace
}

void Tarnvale::TakeProgramResult(int serial, int program, std::unique_ptr<Patch>& patch)
{
    ProgramChange& pc = mProgramChange;
    if (pc.program < 0 || serial != pc.serial)
        return; // superseded
    if (patch && (patch->Snapshot().sampleRate != GetSampleRate() || patch->Snapshot().blockLength != mBlockLength)) {
        // Built for another sample rate: built again.
        pc.serial = ++mProgramChangeSerial;
        PostProgramChange();
        return;
    }
    if (patch) {
        InstallPatch(patch);
        SetCurrentPresetIdx(program);
        PresetsChangedByHost();
        RedrawParamControls();
    }
    mProgramChangesDone.fetch_add(1, std::memory_order_relaxed);
    pc = ProgramChange{};
}

bool Tarnvale::RenderingOffline()
{
    if (mRenderMode != RenderMode::kDetect)
        return mRenderMode == RenderMode::kOffline;
    if (mPace.Unpaced())
        return true;
    if (mLevelAskedAt != mCalls) { // once a call at most
        mLevelAskedAt = mCalls;
        mHostOffline = HostProcessLevel() == vst::kProcessLevelOffline;
    }
    return mHostOffline;
}
