#include "core/Tarnvale.h"

#include <cstring>

#include "core/EditorLink.h"
#include "core/SlotDisplay.h"
#include "core/Module.h"
#include "dsp/SharedRateTables.h"
#include "platform/Text.h"

Tarnvale::Tarnvale(vst::HostCallback host, const ModuleCatalog& modules, const std::string& settingsFile,
                   const EditorFactory& makeEditor)
    : Synth(host, settingsFile), mModules(modules)
{
    // Own parameters 300..303 start neutral; InitMasterParams sets them up.
    for (IParameter& p : mOwnParams)
        p.InitDoubleParam("", 0.0, 0.0, 1.0, 1.0);

    mTempoClock = std::make_unique<TempoClock>(44100.0);
    mMasterOutLeft = &mConstZero;
    mMasterOutRight = &mConstZero;
    text::CopyString(mVersionLabel, kVersionLabel, sizeof(mVersionLabel));

    for (int s = 0; s < kNumSlots; ++s) {
        mPanelOrder[s] = s;
        ModuleDescriptor& d = mDescriptors[s];
        mModules.SetupSlot(d, *this, s, kTypeEmpty);
        mMasterModules[s] = std::make_unique<Module>(&d, nullptr, this);
    }
    for (int i = 0; i < kNumMidiSources; ++i) {
        mMidiSources.controller[i] = -1;
        mMidiSources.value[i] = 0.0;
    }
    for (int v = 0; v < kNumVoices; ++v) {
        mVoices[v].Init(this, v);
        for (int s = 0; s < kNumSlots; ++s)
            mVoices[v].SetOwnModule(s, std::make_unique<Module>(&mDescriptors[s], &mVoices[v], this));
    }
    mRetired.reserve(static_cast<std::size_t>(kNumSlots) * (kNumVoices + 1));

    InitMasterParams();
    // The lists exist even when no bank provides a first program; the master
    // outputs then stand on their defaults, the voice sums.
    RebuildSources();
    for (int idx : {static_cast<int>(kParamMasterOutLeft), static_cast<int>(kParamMasterOutRight)}) {
        GetParamEx(idx)->Set(GetParamEx(idx)->GetDefault());
        OnParamChange(idx);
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
}

Tarnvale::~Tarnvale()
{
    // The editor's controls point into the engine: it goes first.
    SetEditorLink(nullptr);
    mOwnedEditor.reset();
    mTempoClock.reset();
    mAllSources.Reset();
    mVoiceSources.Reset();
    mMasterSources.Reset();
    for (std::unique_ptr<Module>& m : mMasterModules)
        m.reset();
    mActiveMasters.clear();
    for (PolyVoice& v : mVoices)
        v.DeleteModules();
}

IParameter* Tarnvale::GetParamEx(int idx)
{
    if (idx < 0) {
        if (idx >= -kNumExtraParams)
            return &mExtraParams[idx + kNumExtraParams];
        return &mOwnParams[0];
    }
    if (idx < kNumHostParams)
        return GetParam(idx);
    if (idx >= kParamSpare && idx <= kParamMasterOutRight)
        return &mOwnParams[idx - kParamSpare];
    return &mOwnParams[0];
}

void Tarnvale::Reset()
{
    // The shared tables for the rate are built before the lock is taken; a
    // module made at this rate later, on the audio thread, finds its table.
    PrepareRateTables(GetSampleRate());
    IMutexLock lock(mMutex);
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
    for (const std::unique_ptr<Module>& m : mMasterModules) {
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
    AllNotesOff();
    RedrawParamControls();
}

void Tarnvale::ModifyCurrentPreset(const char* name)
{
    IMutexLock lock(mMutex);
    mStateVersion = kStateVersion;
    IPlugBase::ModifyCurrentPreset(name);
}

void Tarnvale::SetPanelOrder(const int order[kNumSlots])
{
    for (int i = 0; i < kNumSlots; ++i)
        mPanelOrder[i] = order[i];
}

void Tarnvale::SetMidiSourceController(int source, int controller)
{
    IMutexLock lock(mMutex);
    if (source >= 0 && source < kNumMidiSources)
        mMidiSources.controller[source] = (controller >= 0 && controller < 120) ? controller : -1;
}

int Tarnvale::NoteToPitch(int note)
{
    if (mCustomTuningOn)
        return (note >= 0 && note < 128) ? mTuning.customTable[note] : 0;
    return Synth::NoteToPitch(note);
}

void Tarnvale::ResetCustomTuning()
{
    IMutexLock lock(mMutex);
    ResetTuning();
    SetParamFromEditor(kParamCustomTuning, 0.0);
    if (mEditor) {
        mEditor->SetControlFromPlug(kParamCustomTuning, 0.0);
        mEditor->RedrawCustomTuning();
    }
}

const double* Tarnvale::ResolveSource(PolyVoice* voice, int position, int kind)
{
    return voice ? voice->ResolveSource(position, kind) : ResolveMasterSource(position, kind);
}

SlotDisplay* Tarnvale::Display(int slot)
{
    SlotDisplay* display = mEditor ? mEditor->Display(slot) : nullptr;
    // Never another type's controls: the panel may not follow a retyped slot yet.
    return display && display->Type() == Descriptor(slot).type ? display : nullptr;
}
