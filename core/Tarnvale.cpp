#include "core/Tarnvale.h"

#include <cstring>

#include "core/EditorLink.h"
#include "core/SlotDisplay.h"
#include "core/Module.h"
#include "core/ProgramWorker.h"
#include "dsp/SharedRateTables.h"
#include "platform/Text.h"

Tarnvale::Tarnvale(vst::HostCallback host, const ModuleCatalog& modules, const std::string& settingsFile,
                   const EditorFactory& makeEditor)
    : Synth(host, settingsFile), mModules(modules)
{
    mTempoClock = std::make_unique<TempoClock>(44100.0);
    text::CopyString(mVersionLabel, kVersionLabel, sizeof(mVersionLabel));
    for (int i = 0; i < kNumMidiSources; ++i) {
        mMidiSources.controller[i] = -1;
        mMidiSources.value[i] = 0.0;
    }
    for (int v = 0; v < kNumVoices; ++v)
        mVoices[v].Init(this, v);
    mRetired.reserve(kRetiredRoom);

    // Every slot Empty, the master parameters set up, the sources listed.
    {
        auto first = std::make_unique<Patch>(*this, Snapshot());
        first->BuildEmpty();
        InstallPatch(first);
    }

    if (makeEditor) {
        mOwnedEditor = makeEditor(*this);
        SetEditorLink(mOwnedEditor.get());
    }

    mBulkLoad = true;
    LoadStartupBank();
    mBulkLoad = false;
    ApplyPreset(0);
    mPanelRebuild = true;
    mWorker = std::make_unique<ProgramWorker>(*this);
}

Tarnvale::~Tarnvale()
{
    // Host parameters left in the inbox are dropped: nothing hears them now.
    StopTakingHostParams();
    // The worker builds with this object: it stops first (freeing a patch
    // built ahead too). The editor's controls point into the engine: it goes
    // next.
    for (int k = 0; k < mReadyCount; ++k)
        mWorker->Retire(mReady[static_cast<std::size_t>(k)]);
    mWorker.reset();
    SetEditorLink(nullptr);
    mOwnedEditor.reset();
    mPatch.reset();
    mTempoClock.reset();
}

IParameter* Tarnvale::GetParamEx(int idx)
{
    return mPatch->Param(idx);
}

void Tarnvale::PrepareForRate(double sampleRate)
{
    // A module made at this rate later, on the audio thread, finds its table.
    PrepareRateTables(sampleRate);
    ReadSlotSamplesAt(sampleRate);
}

void Tarnvale::Reset()
{
    // Found built when the host's rate change prepared them outside the lock.
    PrepareRateTables(GetSampleRate());
    IMutexLock lock(mMutex, IMutexLock::kLong);
    // The samples read for this rate before the lock: the modules find them.
    if (mRereadRate == GetSampleRate()) {
        TakeRereads(mRereads);
        mRereadRate = 0.0;
    }
    Synth::Reset();
    mTempoClock->SetSampleRate(GetSampleRate());
    if (mBlockLength != mRememberedBlockLength) {
        mRememberedBlockLength = mBlockLength;
        const std::size_t n = static_cast<std::size_t>(mBlockLength > 0 ? mBlockLength : 1);
        mSumLeft.assign(n, 0.0);
        mSumRight.assign(n, 0.0);
    }
    mActiveVoices = 1;
    for (PolyVoice& v : mVoices)
        v.SetSampleRate(GetSampleRate());
    FreeRetiredModules();
    for (const std::unique_ptr<Module>& m : mPatch->masters) {
        m->SetSampleRate(GetSampleRate());
        m->SetKeySource(&mLastKey);
        m->SetPitchSource(&mEnginePitch);
    }
    if (mEditor && mEditor->IsOpen())
        mEditor->SetDroneNoKey();
    text::CopyString(mVersionLabel, IsSynth() ? kVersionLabel : kVersionLabelFx, sizeof(mVersionLabel));
    if (mEditor)
        mEditor->SetVersionLabel(mVersionLabel);
    mNoteOnCounter = 0;
    mMultiAtLastTick = 0.0;
    // A rate or block-size change while active gets no new activation: the
    // voice count is applied again here, not only when the host activates.
    OnParamChange(kParamVoices);
}

void Tarnvale::RedrawParamControls()
{
    mPanelRebuild = true;
}

void Tarnvale::PresetsChangedByHost()
{
    EndProgramNotes();
    RedrawParamControls();
}

void Tarnvale::ModifyCurrentPreset(const char* name)
{
    {
        IMutexLock lock(mMutex);
        mStateVersion = kStateVersion;
    }
    IPlugBase::ModifyCurrentPreset(name);
}

void Tarnvale::SetMidiSourceController(int source, int controller)
{
    IMutexLock lock(mMutex);
    if (!StillOnAskedProgram())
        return;
    if (source >= 0 && source < kNumMidiSources)
        mMidiSources.controller[source] = (controller >= 0 && controller < 120) ? controller : -1;
}

int Tarnvale::NoteToPitch(int note)
{
    if (mPatch->customTuningOn)
        return mTuning.CustomNoteToPitch(note);
    return Synth::NoteToPitch(note);
}

void Tarnvale::ResetCustomTuning()
{
    IMutexLock lock(mMutex);
    if (!StillOnAskedProgram())
        return;
    ResetTuning();
    SetParamFromEditor(kParamCustomTuning, 0.0);
    if (mEditor) {
        mEditor->SetControlFromPlug(kParamCustomTuning, 0.0);
        mEditor->RedrawCustomTuning();
    }
}

const double* Tarnvale::ResolveSource(PolyVoice* voice, int position, int kind)
{
    return mPatch->ResolveSource(voice, position, kind);
}

const double* Tarnvale::ResolveMasterSource(int position, int kind)
{
    return mPatch->ResolveMasterSource(position, kind);
}

void Tarnvale::RebuildSources()
{
    IMutexLock lock(mMutex);
    mPatch->RebuildSources();
}

void Tarnvale::InitSourceParam(int paramIdx, int kind, bool master)
{
    IMutexLock lock(mMutex);
    mPatch->InitSourceParam(paramIdx, kind, master);
}

SlotDisplay* Tarnvale::Display(int slot)
{
    SlotDisplay* display = mEditor ? mEditor->Display(slot) : nullptr;
    // Never another type's controls: the panel may not follow a retyped slot yet.
    return display && display->Type() == Descriptor(slot).type ? display : nullptr;
}
