#include "core/Synth.h"

#include <cmath>
#include <cstdint>

#include "core/EditorLink.h"
#include "framework/Text.h"

namespace {

PluginIdentity SynthIdentity()
{
    PluginIdentity id{};
    id.effectName = kEffectName;
    id.productName = "";
    id.vendorName = kVendorName;
    id.vendorVersion = kVendorVersionPacked;
    id.uniqueId = kUniqueId;
    id.manufacturerId = kManufacturerId;
    id.nParams = kNumHostParams;
    id.nPresets = kNumPrograms;
    id.maxInputs = 2;
    id.maxOutputs = 2;
    id.isSynth = true;
    id.programsAsChunks = true;
    return id;
}

} // namespace

Synth::Synth(vst::HostCallback host, const std::string& settingsFile) : IPlugVST(host, SynthIdentity())
{
    for (int ch = 0; ch < 2; ++ch) {
        SetInputLabel(ch, "Tarnvale ");
        SetOutputLabel(ch, "Tarnvale ");
    }
    ResetTuning();
    for (int& p : mMidiLearnMap)
        p = -1;
    mSettings.Init(settingsFile);
}

Synth::~Synth() = default;

void Synth::Reset()
{
    IMutexLock lock(mMutex);
    mMidiQueue.Resize(GetBlockSize());
    mHeldKeys.Clear();
    mLearning = false;
    mSamplesLeft = 0;
    const double sr = GetSampleRate();
    mBlockLength = (sr >= 1.0 && sr < 2147483647.0) ? static_cast<int>(std::floor(sr)) / 1000 : 0;
}

void Synth::OnActivate(bool active)
{
    IMutexLock lock(mMutex);
    if (active)
        for (int i = 0; i < kNumHostParams; ++i)
            OnParamChange(i);
}

void Synth::OnParamChange(int paramIdx)
{
    if (mLearning) {
        mLearnedParam = paramIdx;
        CompleteMidiLearn();
    }
}

void Synth::InitHostEnumParam(int hostIdx, const char* name, int defaultIdx, int count, const char* const* texts)
{
    if (IParameter* p = GetParam(hostIdx))
        p->InitHostEnumParam(name, defaultIdx, count, texts);
}

void Synth::ReportAllParamsToHost()
{
    IMutexLock lock(mMutex);
    for (int i = 0; i < kNumHostParams; ++i)
        InformHostOfParamChange(i, GetParam(i)->GetNormalized());
}

// MIDI input

void Synth::ProcessMidiMsg(const MidiMessage& in)
{
    IMutexLock lock(mMutex);
    if (mSettings.MidiThru())
        SendMidiMsg(in);
    if (in.status < 0x80 || in.status > 0xEF)
        return;
    MidiMessage msg = in;
    switch (msg.StatusType()) {
    case 0xB: {
        const int c = msg.data1;
        if (c < 120) {
            if (mLearning) {
                mLearnedController = c;
                CompleteMidiLearn();
                return;
            }
            break;
        }
        if (c == 120 || c == 123)
            AllNotesOff();
        return;
    }
    case 0xC:
        if (!mSettings.IgnoreProgramChange())
            ApplyPreset(msg.data1);
        return;
    default:
        break;
    }
    // A negative offset runs at the next block start like offset 0; clamping
    // it keeps the per-block countdown from wrapping. Far offsets saturate.
    if (msg.offset < 0)
        msg.offset = 0;
    if (msg.offset > mBlockLength) {
        const int half = mBlockLength / 2;
        msg.offset = msg.offset > INT32_MAX - half ? INT32_MAX : msg.offset + half;
    }
    mMidiQueue.Add(msg);
}

void Synth::DispatchMidiEvents()
{
    const int L = mBlockLength;
    mMidiQueue.ForEach([L](MidiMessage& m) { m.offset -= L; });
    while (!mMidiQueue.Empty() && mMidiQueue.Peek().offset <= 0) {
        const MidiMessage msg = mMidiQueue.Peek();
        mMidiQueue.Remove();
        RunMidiMessage(msg);
    }
}

void Synth::ArmMidiLearn(bool on, bool unlearn)
{
    IMutexLock lock(mMutex);
    mLearnedController = -1;
    mLearnedParam = -1;
    mUnlearnMode = unlearn;
    mLearning = on;
}

void Synth::CompleteMidiLearn()
{
    if (mLearning) {
        if (!mUnlearnMode) {
            if (mLearnedController >= 0 && mLearnedParam != -1) {
                for (int& p : mMidiLearnMap)
                    if (p == mLearnedParam)
                        p = -1;
                if (mLearnedController < kNumLearnControllers)
                    mMidiLearnMap[mLearnedController] = mLearnedParam;
                mLearning = false;
            }
        } else {
            if (mLearnedController >= 0) {
                if (mLearnedController < kNumLearnControllers)
                    mMidiLearnMap[mLearnedController] = -1;
                mLearning = false;
            } else if (mLearnedParam != -1) {
                for (int& p : mMidiLearnMap)
                    if (p == mLearnedParam)
                        p = -1;
                mLearning = false;
            }
        }
    }
    if (!mLearning && mEditor)
        mEditor->SetLearnButtonOff();
}

// Tuning

int Synth::LoadTuningFile(const char* path, bool exact)
{
    // The file is read before the lock is taken; only the swap is locked.
    TuningLoad load = mTuning.Read(path, exact);
    IMutexLock lock(mMutex);
    mTuning.Apply(load);
    return load.ok ? 0 : 8;
}

void Synth::ResetTuning()
{
    IMutexLock lock(mMutex);
    mTuning.Reset();
}

std::string Synth::TuningName()
{
    return mTuning.DisplayName();
}

bool Synth::MtsShouldFilterNote(int note)
{
    return mTuning.MtsShouldFilterNote(note);
}

int Synth::NoteToPitch(int note)
{
    return mTuning.NoteToPitch(note);
}

// Programs

void Synth::SelectProgram(int idx)
{
    // Each step takes the lock itself, so the program is read outside it.
    ModifyCurrentPreset(nullptr);
    ApplyPreset(idx);
    InformHostOfProgramChange();
    ReportAllParamsToHost();
}

void Synth::InitProgram()
{
    IMutexLock lock(mMutex);
    for (int i = 0; i < kNumHostParams; ++i)
        SetParamFromEditor(i, GetParam(i)->GetDefaultNormalized());
    ModifyCurrentPreset("Init");
    RedrawParamControls();
    ReportAllParamsToHost();
}
