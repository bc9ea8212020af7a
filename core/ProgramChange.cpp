// MIDI program changes, on the audio thread. The program's patch is built by
// the worker (ProgramWorker); the change and every message after it wait in
// the MIDI queue until the patch is installed at a control-block start, so
// notes and controllers after a program change act on the new program, in
// order. The audio thread only posts, looks and swaps: it never allocates,
// builds or waits. A change not ready after a bound lets the messages after
// it go on, and takes effect when its patch is ready.
#include "core/ProgramWorker.h"
#include "core/Tarnvale.h"

bool Tarnvale::RunProgramChange(int program)
{
    if (program >= NPresets())
        return true; // numbers above 63 change nothing
    ProgramChange& pc = mProgramChange;
    if (pc.done) {
        pc.done = false; // installed at this block's start
        return true;
    }
    if (pc.program < 0 || pc.late) {
        // A newer change supersedes one still on its way.
        pc = ProgramChange{};
        pc.program = program;
        pc.serial = ++mProgramChangeSerial;
        pc.since = std::chrono::steady_clock::now();
        PostProgramChange();
        pc.late = mProgramChangeHold <= std::chrono::milliseconds(0);
        return pc.late;
    }
    if (std::chrono::steady_clock::now() - pc.since < mProgramChangeHold)
        return false;
    pc.late = true;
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
    ProgramChange& pc = mProgramChange;
    if (pc.program >= 0 && !pc.posted)
        PostProgramChange();
    while (ProgramWorker::Result* r = mWorker->TakeResult()) {
        if (pc.program >= 0 && r->serial == pc.serial) {
            const bool stale = r->patch && (r->patch->Snapshot().sampleRate != GetSampleRate() ||
                                            r->patch->Snapshot().blockLength != mBlockLength);
            if (stale) {
                // Built for another sample rate: built again.
                pc.serial = ++mProgramChangeSerial;
                PostProgramChange();
            } else {
                if (r->patch) {
                    InstallPatch(r->patch);
                    SetCurrentPresetIdx(r->program);
                    PresetsChangedByHost();
                    RedrawParamControls();
                }
                mProgramChangesDone.fetch_add(1, std::memory_order_relaxed);
                pc.done = !pc.late;
                pc.program = -1;
                pc.late = false;
            }
        }
        mWorker->Retire(r); // with the patch it replaced, if any
    }
}
