#include "core/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/EditorLink.h"
#include "platform/Text.h"

namespace {

// MIDI events the queue has room for: four per sample of a block, bounded.
constexpr std::int64_t kMinMidiQueueRoom = 1024;
constexpr std::int64_t kMaxMidiQueueRoom = 16384;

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
    // Room for a dense call of events and those still waiting from the last,
    // within bounds whatever block size the host announces.
    mSchedule.Resize(static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{4} * GetBlockSize(), kMinMidiQueueRoom, kMaxMidiQueueRoom)));
    mHeldKeys.Clear();
    mSustainDown = false; // forgotten with the keys: no late message waits for them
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
    if (mLearning && mOwnChanges == 0) {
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
    // The values are copied under the lock; the host is told outside it.
    double values[kNumHostParams];
    {
        IMutexLock lock(mMutex);
        for (int i = 0; i < kNumHostParams; ++i)
            values[i] = GetParam(i)->GetNormalized();
    }
    for (int i = 0; i < kNumHostParams; ++i)
        InformHostOfParamChange(i, values[i]);
}

// MIDI input

void Synth::ProcessMidiMsg(const MidiMessage& msg)
{
    IMutexLock lock(mMutex);
    if (mSettings.MidiThru())
        SendMidiMsg(msg);
    if (msg.status < 0x80 || msg.status > 0xEF)
        return;
    switch (msg.StatusType()) {
    case 0xB: {
        const int c = msg.data1;
        if (c < 120 && mLearning) {
            mLearnedController = c;
            CompleteMidiLearn();
            return;
        }
        // All notes off (120, 123) is queued like the notes, so it acts in
        // order with them; the other channel-mode controllers are dropped.
        if (c >= 120 && c != 120 && c != 123)
            return;
        break;
    }
    case 0xC:
        if (mSettings.IgnoreProgramChange())
            return;
        break; // queued: the program changes in order with the notes around it
    default:
        break;
    }
    mSchedule.Queue(msg, mBlockLength, mSamplesLeft, GetBlockSize());
}

void Synth::RunDueMidiMessages()
{
    while (const MidiMessage* due = mSchedule.Due()) {
        const MidiMessage msg = *due;
        if (!RunMidiMessage(msg))
            break;
        mSchedule.Pop();
    }
    mSchedule.AfterMessages(mHeldKeys.keysDown > 0 || mSustainDown);
}

void Synth::ArmMidiLearn(bool on, bool unlearn)
{
    IMutexLock lock(mMutex);
    mLearnProgram = LiveProgram();
    mLearnedController = -1;
    mLearnedParam = -1;
    mUnlearnMode = unlearn;
    mLearning = on;
}

void Synth::CompleteMidiLearn()
{
    // The learn map belongs to the program the learn began on.
    if (mLearning && LiveProgram() != mLearnProgram)
        mLearning = false;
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
    if (!StillOnAskedProgram())
        return 8;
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

// Answers about the current program

bool Synth::OnProgram(const ProgramStamp& asked, const std::function<void()>& answer)
{
    AnswerGuard guard{std::this_thread::get_id(), asked};
    struct Scope {
        Synth& plug;
        Scope(Synth& p, AnswerGuard& g) : plug(p)
        {
            IMutexLock lock(plug.mMutex);
            plug.mAnswer = &g;
        }
        ~Scope()
        {
            IMutexLock lock(plug.mMutex);
            plug.mAnswer = nullptr;
        }
    } scope(*this, guard);
    answer();
    return !guard.refused;
}

bool Synth::StillOnAskedProgram()
{
    return AnswerStands(false);
}

bool Synth::StillHoldsAskedProgram()
{
    return AnswerStands(true);
}

bool Synth::AnswerStands(bool asStored)
{
    if (!mAnswer || mAnswer->thread != std::this_thread::get_id())
        return true;
    const ProgramStamp live = LiveProgram();
    if (!mAnswer->refused && (asStored ? live.loads == mAnswer->asked.loads : live == mAnswer->asked))
        return true;
    mAnswer->refused = true;
    return false;
}

void Synth::ProgramInstalled(bool load)
{
    ++mInstalls;
    if (load)
        ProgramsLoaded();
    // A program the answer made live itself is still the one it asked about.
    if (mAnswer && mAnswer->thread == std::this_thread::get_id())
        mAnswer->asked.installs = mInstalls;
}

void Synth::ProgramsLoaded()
{
    ++mLoads;
    // So is one the answer loaded itself.
    if (mAnswer && mAnswer->thread == std::this_thread::get_id())
        mAnswer->asked.loads = mLoads;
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
    for (int i = 0; i < kNumHostParams; ++i) {
        double normalized;
        {
            IMutexLock lock(mMutex);
            normalized = GetParam(i)->GetDefaultNormalized();
        }
        SetParamFromEditor(i, normalized);
    }
    ModifyCurrentPreset("Init");
    RedrawParamControls();
    ReportAllParamsToHost();
}
